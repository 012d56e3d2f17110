// tessaly-simulate: alignments under a substitution model on a model tree, as data files
// for tessaly. All the work is in tessaly_simulate_lib.
#include "common/Errors.h"
#include "common/Interrupt.h"
#include "simulate/SimulateOptions.h"
#include "simulate/Simulation.h"

#include <exception>
#include <iostream>
#include <new>

int main(int argc, char** argv)
{
    using namespace tessaly;
    try {
        // Ctrl-C ends the run within the data set it works on, and no
        // part-written file stays behind.
        installInterruptHandlers();
        const simulate::CommandLine line = simulate::parseCommandLine({argv + 1, argv + argc}, std::cout);
        if (line.answered)
            return 0;
        simulate::runSimulation(line.options, std::cout, std::cerr);
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "tessaly-simulate: " << error.what() << "; see tessaly-simulate --help\n";
        return error.exitStatus();
    } catch (const UserError& error) {
        std::cerr << "tessaly-simulate: " << error.what() << "\n";
        return error.exitStatus();
    } catch (const std::bad_alloc&) {
        std::cerr << "tessaly-simulate: not enough memory for the data sets asked for\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "tessaly-simulate: " << error.what() << "\n";
        return 1;
    }
}
