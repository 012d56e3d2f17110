#include "common/CommandLine.h"

#include "common/Errors.h"

#include <CLI/CLI.hpp>

namespace tessaly {

bool readCommandLine(CLI::App& app, const std::vector<std::string>& words, std::ostream& out,
                     const std::string& hint)
{
    app.allow_extras();
    try {
        // CLI11 takes the words last first.
        app.parse(std::vector<std::string>(words.rbegin(), words.rend()));
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return false;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return false;
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what() + hint);
    }
    if (!app.remaining().empty())
        throw UsageError(unexpectedArgument(app.remaining().front()) + hint);
    return true;
}

std::string unexpectedArgument(const std::string& word)
{
    if (word.size() > 1 && word[0] == '-')
        return word.substr(0, word.find('=')) + ": unknown option";
    return "'" + word + "': unexpected argument";
}

} // namespace tessaly
