#include "common/Errors.h"
#include "setup/Setup.h"

#include <iostream>

int main()
{
    try {
        tessaly::runSetup(std::cin, std::cout);
    } catch (const tessaly::UserError& error) {
        std::cout.flush();
        std::cerr << "tessaly-setup: " << error.what() << std::endl;
        return error.exitStatus();
    }
    return 0;
}
