/*
 * Sorts byte values for both alphabets. dnaTable folds each byte to A, C, G, T or '-', or leaves 0
 * to refuse it, and dnaSites hands out that table. Separately, countCharacters turns a tally of
 * bytes into counts by kind and two guesses about the data, which characterWarning puts into
 * words. Both routes fold case by arithmetic and look codes up in the same list.
 */
#include "format/Alphabet.h"

#include <cstring>
#include <utility>

namespace tessaly {

namespace {

// strchr also finds the closing NUL, so a search for byte 0 would succeed; each search in this
// list therefore follows an isUpper test.
constexpr const char* AMBIGUITY_CODES = "RYSWKMBDHV";

bool isUpper(unsigned c) { return c >= 'A' && c <= 'Z'; }
bool isLower(unsigned c) { return c >= 'a' && c <= 'z'; }

// The Dna alphabet as a table: what each byte becomes, 0 for a refusal.
std::array<char, 256> dnaTable()
{
    // The braces zero the table, so a byte that no branch below sets is refused.
    std::array<char, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        // Folding first lets one set of tests serve both cases: 'u' becomes 'U' and then 'T', 'r'
        // becomes 'R' and then '-'.
        const unsigned upper = isLower(c) ? c - 'a' + 'A' : c;
        if (upper == 'A' || upper == 'C' || upper == 'G' || upper == 'T')
            table[c] = static_cast<char>(upper);
        else if (upper == 'U')
            table[c] = 'T';
        else if (upper == 'N' || upper == '?' || upper == '.' || upper == '-' ||
                 (isUpper(upper) && std::strchr(AMBIGUITY_CODES, static_cast<int>(upper)) != nullptr))
            table[c] = '-';
    }
    return table;
}

} // namespace

std::string alphabetName(Alphabet alphabet)
{
    return alphabet == Alphabet::Dna ? "dna" : "bytes";
}

std::optional<Alphabet> alphabetNamed(const std::string& name)
{
    if (name == "bytes")
        return Alphabet::Bytes;
    if (name == "dna")
        return Alphabet::Dna;
    return std::nullopt;
}

const std::array<char, 256>& dnaSites()
{
    // Built on the first call; the reference stays valid until the program ends.
    static const std::array<char, 256> table = dnaTable();
    return table;
}

CharacterCounts countCharacters(const ByteTally& tally)
{
    CharacterCounts counts;
    unsigned long long dnaLetters = 0;  // IUPAC DNA's, either case
    unsigned long long letters = 0;
    unsigned long long binary = 0;      // 0 and 1
    unsigned long long sites = 0;       // all but '-'
    for (unsigned c = 0; c < 256; ++c) {
        const unsigned long long n = tally[c];
        if (n == 0)
            continue;
        if (c != '-')
            sites += n;
        const unsigned upper = isLower(c) ? c - 'a' + 'A' : c;
        if (isUpper(upper)) {
            letters += n;
            if (std::strchr("ACGTUN", static_cast<int>(upper)) != nullptr ||
                std::strchr(AMBIGUITY_CODES, static_cast<int>(upper)) != nullptr)
                dnaLetters += n;
        }
        if (c == '0' || c == '1')
            binary += n;
        // These five belong to no kind, so plain data leaves any() false.
        if (c == 'A' || c == 'C' || c == 'G' || c == 'T' || c == '-')
            continue;
        // Lower case is tested first, so 'n' counts as lower case and not as missing too.
        if (isLower(c))
            counts.lowerCase += n;
        else if (c == 'U')
            counts.u += n;
        else if (c == 'N' || c == '?' || c == '.')
            counts.missing += n;
        else if (isUpper(c) && std::strchr(AMBIGUITY_CODES, static_cast<int>(c)) != nullptr)
            counts.ambiguity += n;
        else if (isUpper(c))
            counts.otherLetters += n;
        else
            counts.other += n;
    }
    // Protein uses twenty letters, ten of them not IUPAC DNA's; 0/1 data
    // are digits.
    counts.looksLikeProtein = letters > 0 && dnaLetters * 10 < letters * 9;
    // Gaps are left out of `sites` and cannot hide the pattern: 90 digits among 100 sites pass, as
    // 900 >= 900.
    counts.looksLikeBinary = sites > 0 && binary * 10 >= sites * 9;
    return counts;
}

std::string characterWarning(const CharacterCounts& counts)
{
    const std::pair<unsigned long long, const char*> kinds[] = {
        {counts.lowerCase, "lower case"},       {counts.u, "U"},
        {counts.missing, "of N ? ."},           {counts.ambiguity, "other IUPAC codes"},
        {counts.otherLetters, "other letters"}, {counts.other, "other characters"},
    };
    std::string listed;
    for (const auto& [count, kind] : kinds) {
        if (count > 0)
            listed += (listed.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    }
    std::string warning = "besides A C G T -, the sequences hold " + listed;
    // Both guesses can hold: 95 zeros and 5 'E' look binary (950 >= 900) and like protein (0 <
    // 45). The digits dominate there, so binary goes first.
    if (counts.looksLikeBinary)
        warning += "; these look like 0/1 characters, not DNA";
    else if (counts.looksLikeProtein)
        warning += "; the letters look like protein, not DNA";
    return warning + "; each byte but - is compared as a state of its own (--alphabet dna reads IUPAC DNA)";
}

} // namespace tessaly
