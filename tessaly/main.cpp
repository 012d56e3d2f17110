#include "common/Errors.h"
#include "common/Interrupt.h"
#include "tessaly/driver/Tessaly.h"

#include <exception>
#include <iostream>

int main()
{
    try {
        tessaly::installInterruptHandlers();
        tessaly::runTessaly(std::cin, std::cout, std::cerr, tessaly::settingsFromEnvironment());
        return 0;
    } catch (const tessaly::UserError& error) {
        std::cout << std::flush;
        std::cerr << "tessaly: " << error.what() << std::endl;
        return error.exitStatus();
    } catch (const std::exception& error) {
        std::cout << std::flush;
        std::cerr << "tessaly: " << error.what() << std::endl;
        return 1;
    }
}
