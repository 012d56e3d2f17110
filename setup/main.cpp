/*
 * Runs the set-up, from a given folder or by dialogue, and turns a UserError into a message on
 * standard error and its exit status.
 */
#include "common/Errors.h"
#include "setup/Setup.h"
#include "setup/SetupOptions.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace tessaly;
    try {
        const SetupCommandLine line = parseSetupCommandLine(argc, argv, std::cout);
        if (line.answered)
            return 0;
        if (line.phylipFolder)
            setUpFromFolder(*line.phylipFolder);
        else
            runSetup(std::cin, std::cout);
    } catch (const UserError& error) {
        // Puts pending dialogue text out ahead of the message.
        std::cout.flush();
        std::cerr << "tessaly-setup: " << error.what() << std::endl;
        return error.exitStatus();
    }
    return 0;
}
