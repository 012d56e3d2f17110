#include "format/Formats.h"
#include "format/Readers.h"

#include "common/Errors.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tessaly {

namespace {

// PHYLIP's DNA programs skip the digits that number sites; in a file of
// discrete characters (pars, mix) the digits are the states.
const SiteSyntax NUMBERED_SITES{true};
const SiteSyntax DIGIT_SITES{false};

// A line that starts with a taxon's name: the name and what follows it.
struct NameLine {
    std::string_view name;
    std::string_view data;
    int dataColumn = 1;
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

NameLine strictName(std::string_view line)
{
    const std::size_t end = std::min(line.size(), STRICT_NAME);
    return {trimmed(line.substr(0, end)), line.substr(end), static_cast<int>(end) + 1};
}

NameLine relaxedName(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return {line.substr(start, end - start), line.substr(end), static_cast<int>(end) + 1};
}

// Whether a data set's first name line holds its states in digits: it
// holds digits and no letter after the name, read either way. Site numbers
// stand beside letters.
bool digitsAreStates(std::string_view line)
{
    const auto digits = [](std::string_view text) {
        return text.find_first_of("0123456789") != std::string_view::npos;
    };
    const auto letters = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
    };
    const std::string_view strict = strictName(line).data;
    const std::string_view relaxed = relaxedName(line).data;
    return (digits(strict) || digits(relaxed)) && !letters(strict) && !letters(relaxed);
}

// The two ways to read a name line, when the strict 10 characters and the
// first word give different names.
struct NameForms {
    NameLine strict;
    NameLine relaxed;
    std::size_t strictSites;
    std::size_t relaxedSites;
    bool same;
    // When both fit, strict names win unless the 10 characters end inside
    // a word: then the sequence starts before them.
    bool strictOnTie;

    NameForms(std::string_view line, const SiteSyntax& syntax)
        : strict(strictName(line)), relaxed(relaxedName(line)), strictSites(siteCount(strict.data, syntax)),
          relaxedSites(siteCount(relaxed.data, syntax)), same(strict.name == relaxed.name && strictSites == relaxedSites),
          strictOnTie(!(line.size() > STRICT_NAME && !isBlank(line[STRICT_NAME - 1]) && !isBlank(line[STRICT_NAME])))
    {
    }

    // Strict when `strictFits` alone, relaxed when `relaxedFits` alone.
    bool chooseStrict(bool strictFits, bool relaxedFits) const
    {
        return strictFits && relaxedFits ? strictOnTie : strictFits;
    }

    // Whether strict names give the line `sites` sites, if a form does.
    std::optional<bool> fitting(std::size_t sites) const
    {
        if (strictSites != sites && relaxedSites != sites)
            return std::nullopt;
        return chooseStrict(strictSites == sites, relaxedSites == sites);
    }
};

// One way to read a data set's sequences: the layout, and the names' form
// (strict: the first 10 characters) once a line tells.
struct SequenceReading {
    bool interleaved = false;
    std::optional<bool> strict;

    bool operator==(const SequenceReading& other) const
    {
        return interleaved == other.interleaved && strict == other.strict;
    }

    std::string described() const
    {
        std::string text = interleaved ? "interleaved PHYLIP" : "sequential PHYLIP";
        if (strict)
            text += *strict ? " with names of 10 characters" : " with names up to the first blank";
        return text;
    }
};

// A reading that failed, and how far it came.
struct FailedReading {
    SequenceReading reading;
    std::string message;
    std::size_t reached = 0;  // the sites it had read
};

// "line L: problem" of a refusal "FILE: data set N, line L: problem", where
// `place` is "FILE: data set N, ".
std::string fromLine(const std::string& message, const std::string& place)
{
    return message.compare(0, place.size(), place) == 0 ? message.substr(place.size()) : message;
}

// Its "problem".
std::string problemOf(const std::string& message, const std::string& place)
{
    const std::string line = fromLine(message, place);
    const std::size_t colon = line.find(": ");
    return colon == std::string::npos ? line : line.substr(colon + 2);
}

class PhylipReader {
public:
    PhylipReader(std::istream& in, FileReading& file, const DataSetCheck& check, PhylipLayout layout,
                 PhylipShape* shape)
        : lines_(in), file_(file), sets_(file, check), layout_(layout), shape_(shape)
    {
    }

    std::vector<DataSet> read()
    {
        std::string line;
        while (lines_.nextFilled(line)) {
            const int headerLine = lines_.number();
            readSequences(headerOf(line, sets_.next(headerLine).number(), headerLine), sets_.empty());
        }
        return sets_.take();
    }

private:
    // A data set's header line: the taxon count n and the sequence length m.
    struct Header {
        int number = 0;
        int line = 0;
        std::size_t n = 0;
        std::size_t m = 0;
    };

    Header headerOf(const std::string& line, int number, int lineNumber) const
    {
        const DataSetBuilder header(file_, number, lineNumber);
        const NameLine count = relaxedName(line);
        const NameLine length = relaxedName(count.data);
        const int n = header.taxonCount(std::string(count.name), lineNumber);
        if (length.name.empty())
            header.fail(lineNumber, "the header line ends before the sequence length");
        // What may follow on the header line (PHYLIP's old option letters)
        // does not change how the sequences are read.
        const std::size_t m = header.sequenceLength(std::string(length.name), lineNumber);
        if (m == 0)
            header.fail(lineNumber, "the sequence length 0 leaves no site to compare");
        return {number, lineNumber, static_cast<std::size_t>(n), m};
    }

    // A reading of a data set holds only if the next data set's header, or
    // the end of the file, comes after it.
    void requireNextHeader(int number)
    {
        std::string line;
        if (!lines_.nextFilled(line))
            return;
        lines_.giveBack(line, lines_.number());
        headerOf(line, number + 1, lines_.number());
    }

    // The data set after its header: read as its first lines suggest and,
    // where that fails, in the other layout or with the other names' form;
    // a refusal names the reading that came furthest too.
    void readSequences(const Header& header, bool first)
    {
        const std::size_t n = header.n;
        const std::size_t m = header.m;
        const int headerLine = header.line;
        const LineReader::Mark start = lines_.mark();
        std::string line;
        if (!lines_.nextFilled(line))
            DataSetBuilder(file_, header.number, headerLine)
                .fail(headerLine, "the file ends after the header, before the first taxon");
        const int firstLine = lines_.number();
        syntax_ = digitsAreStates(line) ? &DIGIT_SITES : &NUMBERED_SITES;
        const SequenceReading suggested = suggestedReading(line, m);
        std::optional<FailedReading> failed;
        std::optional<FailedReading> furthest;
        for (const SequenceReading& reading : readingsAfter(suggested)) {
            if (failed) {
                if (!lines_.rewind(start))
                    break;
                lines_.nextFilled(line);
            }
            DataSetBuilder set = sets_.next(headerLine);
            std::optional<bool> strict = reading.strict;
            const std::size_t warnings = file_.warnings.size();
            try {
                if (reading.interleaved)
                    readInterleaved(set, n, m, line, firstLine, strict);
                else
                    readSequential(set, n, m, line, firstLine, strict);
                requireNextHeader(header.number);
                if (first && shape_ != nullptr)
                    *shape_ = {reading.interleaved, strict.value_or(false)};
                sets_.finish(set, headerLine);
                return;
            } catch (const DataFileError& error) {
                file_.warnings.resize(warnings);
                std::size_t sites = 0;
                for (std::size_t taxon = 0; taxon < set.taxa(); ++taxon)
                    sites += set.sites(taxon);
                FailedReading attempt{reading, error.what(), sites};
                if (!failed)
                    failed = attempt;
                else if (!furthest || attempt.reached > furthest->reached)
                    furthest = attempt;
            }
        }
        const std::string place = file_.fileName + ": data set " + std::to_string(header.number) + ", ";
        // Another reading is worth naming when it came further, with a
        // problem of its own.
        if (!furthest || furthest->reached <= failed->reached ||
            problemOf(furthest->message, place) == problemOf(failed->message, place))
            throw DataFileError(failed->message);
        const SequenceReading& other = furthest->reading;
        std::string option;
        if (other.interleaved != suggested.interleaved)
            option = other.interleaved ? " (--format phylip-interleaved)" : " (--format phylip-sequential)";
        throw DataFileError(failed->message + " (read as " + suggested.described() + "); read as " +
                            other.described() + option + ", " + fromLine(furthest->message, place));
    }

    // The readings to try: the one the first lines suggest, then the same
    // layout with each names' form, then (unless the layout is given) the
    // other layout.
    std::vector<SequenceReading> readingsAfter(const SequenceReading& suggested) const
    {
        std::vector<SequenceReading> readings{suggested};
        auto add = [&readings](SequenceReading reading) {
            if (std::find(readings.begin(), readings.end(), reading) == readings.end())
                readings.push_back(reading);
        };
        for (const bool interleaved : {suggested.interleaved, !suggested.interleaved}) {
            if (interleaved != suggested.interleaved && layout_ != PhylipLayout::Detect)
                break;
            add({interleaved, std::nullopt});
            add({interleaved, true});
            add({interleaved, false});
        }
        return readings;
    }

    // The layout and the names' form that the first name line, and the
    // next line, suggest. Only a line that reads differently the two ways
    // tells the names' form.
    SequenceReading suggestedReading(const std::string& line, std::size_t m)
    {
        const NameForms forms(line, *syntax_);
        SequenceReading reading{layout_ == PhylipLayout::Interleaved,
                                forms.same ? std::nullopt : forms.fitting(m)};
        const bool oneLine = forms.strictSites == m || forms.relaxedSites == m;
        if (layout_ == PhylipLayout::Sequential || oneLine)
            return reading;
        // Interleaved when the next line, read as the second taxon's name
        // line, holds as many sites as the first.
        std::string second;
        bool strictFits = false;
        bool relaxedFits = false;
        if (lines_.nextFilled(second)) {
            lines_.giveBack(second, lines_.number());
            const NameForms next(second, *syntax_);
            strictFits = forms.strictSites > 0 && !next.strict.name.empty() && next.strictSites == forms.strictSites;
            relaxedFits = forms.relaxedSites > 0 && next.relaxedSites == forms.relaxedSites;
        }
        if (strictFits || relaxedFits) {
            reading.interleaved = true;
            if (!reading.strict && (!forms.same || strictFits != relaxedFits))
                reading.strict = forms.chooseStrict(strictFits, relaxedFits);
        } else if (reading.interleaved && !reading.strict && !forms.same) {
            reading.strict = forms.strictOnTie;
        }
        return reading;
    }

    // One taxon after the other, each from its name line on as many lines
    // as it takes.
    void readSequential(DataSetBuilder& set, std::size_t n, std::size_t m, std::string line, int lineNumber,
                        std::optional<bool>& strict)
    {
        forEachNameLine(set, n, line, lineNumber, [&](std::size_t, const NameForms& forms, int lineNumber) {
            if (!strict && !forms.same) {
                strict = forms.fitting(m);
                if (!strict)
                    strict = formByLineEnds(set, m, forms, lineNumber);
            }
            const std::size_t added = addNamed(set, strict.value_or(true) ? forms.strict : forms.relaxed, m, lineNumber);
            while (set.sites(added) < m) {
                if (!lines_.nextFilled(line))
                    set.fail(lines_.number(), "the file ends within the sequence of " + quoted(set.name(added)) +
                                                  ", after " + std::to_string(set.sites(added)) + " of " +
                                                  std::to_string(m) + " sites");
                set.addSites(added, line, lines_.number(), 1, *syntax_);
                requireAtMost(set, added, m, lines_.number());
            }
        });
    }

    // A name line that reads both ways, whose sequence goes on over more
    // lines: the form is the one whose sites end where a line ends. The
    // lines are read ahead, and given back.
    bool formByLineEnds(const DataSetBuilder& set, std::size_t m, const NameForms& forms, int nameLine)
    {
        std::vector<std::pair<std::string, int>> ahead;
        std::size_t more = 0;
        std::string line;
        for (;;) {
            const bool strictFits = forms.strictSites + more == m;
            const bool relaxedFits = forms.relaxedSites + more == m;
            if (strictFits || relaxedFits) {
                for (auto& [text, number] : ahead)
                    lines_.giveBack(std::move(text), number);
                return forms.chooseStrict(strictFits, relaxedFits);
            }
            if (std::min(forms.strictSites, forms.relaxedSites) + more > m)
                set.fail(nameLine, "the sequence that starts on this line does not end where a line ends after " +
                                       std::to_string(m) + " sites, whether its name is the first 10 characters "
                                       "or the first word of the line");
            if (!lines_.nextFilled(line))
                set.fail(lines_.number(), "the file ends within the sequence that starts on line " +
                                              std::to_string(nameLine) + ", before its " + std::to_string(m) +
                                              " sites");
            more += siteCount(line, *syntax_);
            ahead.emplace_back(line, lines_.number());
        }
    }

    // Blocks of one line per taxon, the first with the names.
    void readInterleaved(DataSetBuilder& set, std::size_t n, std::size_t m, std::string line, int lineNumber,
                         std::optional<bool>& strict)
    {
        forEachNameLine(set, n, line, lineNumber, [&](std::size_t taxon, const NameForms& forms, int lineNumber) {
            // The form that gives this line as many sites as the first.
            if (!strict && !forms.same)
                strict = forms.fitting(taxon == 0 ? m : set.sites(0)).value_or(forms.strictOnTie);
            addNamed(set, strict.value_or(true) ? forms.strict : forms.relaxed, m, lineNumber);
        });
        while (set.sites(0) < m) {
            for (std::size_t taxon = 0; taxon < n; ++taxon) {
                if (!lines_.nextFilled(line))
                    set.fail(lines_.number(), "the file ends within the sequences, after " +
                                                  std::to_string(set.sites(taxon)) + " of " + std::to_string(m) +
                                                  " sites of " + quoted(set.name(taxon)));
                set.addSites(taxon, line, lines_.number(), 1, *syntax_);
                requireAtMost(set, taxon, m, lines_.number());
            }
        }
        for (std::size_t taxon = 0; taxon < n; ++taxon)
            set.requireSites(taxon, m);
    }

    // Calls `onNameLine(taxon, forms, lineNumber)` with the name line of
    // each of the n taxa, the first being `line` (read as `lineNumber`).
    template <class OnNameLine>
    void forEachNameLine(const DataSetBuilder& set, std::size_t n, std::string& line, int lineNumber,
                         OnNameLine onNameLine)
    {
        for (std::size_t taxon = 0; taxon < n; ++taxon) {
            if (taxon > 0) {
                if (!lines_.nextFilled(line))
                    set.fail(lines_.number(), "the file ends after " + std::to_string(taxon) + " of " +
                                                  std::to_string(n) + " taxa");
                lineNumber = lines_.number();
            }
            onNameLine(taxon, NameForms(line, *syntax_), lineNumber);
        }
    }

    // The taxon of a name line, with the sites that follow its name.
    std::size_t addNamed(DataSetBuilder& set, const NameLine& named, std::size_t m, int lineNumber) const
    {
        const std::size_t added = set.addTaxon(named.name, lineNumber);
        set.addSites(added, named.data, lineNumber, named.dataColumn, *syntax_);
        requireAtMost(set, added, m, lineNumber);
        return added;
    }

    static void requireAtMost(const DataSetBuilder& set, std::size_t taxon, std::size_t m, int line)
    {
        if (set.sites(taxon) > m)
            set.fail(line, "the sequence of " + quoted(set.name(taxon)) + " reaches " +
                               std::to_string(set.sites(taxon)) + " sites on this line, more than the " +
                               std::to_string(m) + " of the header");
    }

    LineReader lines_;
    FileReading& file_;
    DataSetList sets_;
    PhylipLayout layout_;
    PhylipShape* shape_;
    const SiteSyntax* syntax_ = &NUMBERED_SITES;  // the data set's, from its first name line
};

} // namespace

std::vector<DataSet> readPhylipData(std::istream& in, FileReading& file, const DataSetCheck& check,
                                    PhylipLayout layout, PhylipShape* shape)
{
    return PhylipReader(in, file, check, layout, shape).read();
}

} // namespace tessaly
