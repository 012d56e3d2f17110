#pragma once

// A data file's text read as the programs read a file, for the readers'
// tests.

#include "common/Errors.h"
#include "format/Formats.h"

#include <optional>
#include <sstream>
#include <string>

namespace tessaly {

inline DataFile read(const std::string& text, std::optional<Format> format, Alphabet alphabet = Alphabet::Bytes)
{
    std::istringstream in(text);
    Reading reading;
    reading.format = format;
    reading.alphabet = alphabet;
    reading.choose = "give --format ";
    return readData(in, "data.txt", reading);
}

// The refusal of the text, or empty when it is read.
inline std::string refusal(const std::string& text, std::optional<Format> format,
                           Alphabet alphabet = Alphabet::Bytes)
{
    try {
        read(text, format, alphabet);
    } catch (const DataFileError& error) {
        return error.what();
    }
    return "";
}

} // namespace tessaly
