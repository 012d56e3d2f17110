#pragma once

#include <string>
#include <vector>

namespace tessaly {

// The files of the working folder that tessaly-setup writes and the
// analysis program reads: how consense and treedist are started, and the
// answers files that the recorded command lines name as their standard
// input.
constexpr const char* CONSENSE_LOCATION = "consenseLocation.txt";
constexpr const char* TREEDIST_LOCATION = "treedistLocation.txt";
constexpr const char* CONSENSE_ANSWERS = "yes.txt";             // written by set-up
constexpr const char* CONSENSE_ANSWERS_TEXT = "y\n";            // its text: take the settings as they are
constexpr const char* TREEDIST_ANSWERS = "treedistanswers.txt"; // written by the run before each treedist
constexpr const char* SETUP_CHECK_ANSWERS = "check.txt";        // set-up's trial run of consense

// Every file above.
inline std::vector<std::string> setupFiles()
{
    return {CONSENSE_LOCATION, TREEDIST_LOCATION, CONSENSE_ANSWERS, TREEDIST_ANSWERS, SETUP_CHECK_ANSWERS};
}

} // namespace tessaly
