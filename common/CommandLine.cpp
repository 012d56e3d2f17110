/*
 * Words the message by shape: "--dat=x" gives "--dat: unknown option", while a lone "-" counts as
 * an argument.
 */
#include "common/CommandLine.h"

namespace tessaly {

std::string unexpectedArgument(const std::string& word)
{
    if (word.size() > 1 && word[0] == '-')
        return word.substr(0, word.find('=')) + ": unknown option";
    return "'" + word + "': unexpected argument";
}

} // namespace tessaly
