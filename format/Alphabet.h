#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace tessaly {

// How the characters of a sequence become the sites the analysis compares.
// Bytes: every byte but '-' is a state of its own, as the analysis has
// always read them. Dna: IUPAC DNA, case folded, U read as T, and N ? . and
// every ambiguity code read as '-', missing data; anything else is refused.
enum class Alphabet { Bytes, Dna };

// "bytes" or "dna"; nothing for any other name.
std::optional<Alphabet> alphabetNamed(const std::string& name);

// The name alphabetNamed takes for `alphabet`.
std::string alphabetName(Alphabet alphabet);

// What a data set's sequences hold besides A C G T -, each character
// counted once under the first kind it is of.
struct CharacterCounts {
    unsigned long long lowerCase = 0;
    unsigned long long u = 0;             // U
    unsigned long long missing = 0;       // N ? .
    unsigned long long ambiguity = 0;     // R Y S W K M B D H V
    unsigned long long otherLetters = 0;  // the other upper-case letters
    unsigned long long other = 0;         // digits, punctuation, other bytes
    bool looksLikeProtein = false;
    bool looksLikeBinary = false;  // 0/1 characters

    bool any() const { return lowerCase + u + missing + ambiguity + otherLetters + other > 0; }
};

// Tallies of every byte value over a data set's sequences.
using ByteTally = std::array<unsigned long long, 256>;

CharacterCounts countCharacters(const ByteTally& tally);

// The warning about a data set whose counts are not all zero, after its
// place: "besides A C G T -, ... are states of their own ...".
std::string characterWarning(const CharacterCounts& counts);

// The byte each character becomes under the Dna alphabet, by its code: A
// C G T or '-'; 0 for a character the alphabet does not hold.
const std::array<char, 256>& dnaSites();

} // namespace tessaly
