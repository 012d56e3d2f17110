/*
 * Takes the program from its arguments to an exit status: the options become settings, the run
 * works on the standard streams, and an exception derived from std::exception ends as one message
 * on standard error.
 */
#include "common/Errors.h"
#include "common/Interrupt.h"
#include "tessaly/driver/Options.h"
#include "tessaly/driver/RunSettings.h"
#include "tessaly/driver/Tessaly.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    try {
        const std::optional<tessaly::Options> options = tessaly::parseOptions(argc, argv, std::cout);
        if (!options)
            return 0;
        tessaly::installInterruptHandlers();
        tessaly::runTessaly(std::cin, std::cout, std::cerr, tessaly::settingsFor(*options), *options);
        return 0;
    } catch (const tessaly::UserError& error) {
        // Flushed before the message, so that output and error keep their order when both go to
        // one terminal.
        std::cout << std::flush;
        std::cerr << "tessaly: " << error.what() << std::endl;
        return error.exitStatus();
    } catch (const std::exception& error) {
        std::cout << std::flush;
        std::cerr << "tessaly: " << error.what() << std::endl;
        return 1;
    }
}
