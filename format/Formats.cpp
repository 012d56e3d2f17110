#include "format/Formats.h"

#include "common/Errors.h"
#include "format/CompressedInput.h"
#include "format/Readers.h"

#include <cctype>

namespace tessaly {

namespace {

const std::pair<const char*, Format> FORMATS[] = {
    {"tessaly", Format::Tessaly},
    {"phylip", Format::Phylip},
    {"phylip-sequential", Format::PhylipSequential},
    {"phylip-interleaved", Format::PhylipInterleaved},
    {"fasta", Format::Fasta},
    {"nexus", Format::Nexus},
    {"auto", Format::Auto},
};

std::vector<DataSet> readAs(Format format, std::istream& in, FileReading& file, const DataSetCheck& check,
                            PhylipShape* shape = nullptr)
{
    switch (format) {
    case Format::Tessaly:
        return readTessalyData(in, file, check);
    case Format::Phylip:
        return readPhylipData(in, file, check, PhylipLayout::Detect, shape);
    case Format::PhylipSequential:
        return readPhylipData(in, file, check, PhylipLayout::Sequential, shape);
    case Format::PhylipInterleaved:
        return readPhylipData(in, file, check, PhylipLayout::Interleaved, shape);
    case Format::Fasta:
        return readFastaData(in, file, check);
    case Format::Nexus:
        return readNexusData(in, file, check);
    case Format::Auto:
        break;
    }
    return {};
}

// A refusal of the caller's check, which is no sign of another format.
struct CheckRefusal {
    DataFileError error;
};

// Stops the look at another format once it has read far enough.
struct FarEnough {};

// What a file that today's format refused in data set `failed` looks like:
// by its first word, or by its reading as PHYLIP up to that data set or to
// its end, under the same alphabet (a character it refuses is no sign of
// another format); empty if like nothing. Returns the description and the
// format's name.
std::pair<std::string, std::string> lookalike(std::istream& in, std::streampos start, const std::string& fileName,
                                              Alphabet alphabet, int failed)
{
    in.clear();
    in.seekg(start);
    std::string first;
    if (!(in >> first))
        return {};
    std::string upper = first;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "#NEXUS")
        return {"NEXUS", "nexus"};
    if (first[0] == '>')
        return {"FASTA", "fasta"};
    in.clear();
    in.seekg(start);
    FileReading file;
    file.fileName = fileName;
    file.alphabet = alphabet;
    PhylipShape shape;
    const auto farEnough = [failed](const DataSet& set) {
        if (set.number >= failed)
            throw FarEnough{};
    };
    try {
        if (readPhylipData(in, file, farEnough, PhylipLayout::Detect, &shape).empty())
            return {};
    } catch (const FarEnough&) {
    } catch (const DataFileError&) {
        return {};
    }
    return {std::string(shape.interleaved ? "interleaved" : "sequential") + " PHYLIP" +
                (shape.strictNames ? " with names of " + std::to_string(STRICT_NAME) + " characters" : ""),
            "phylip"};
}

// Skips the UTF-8 byte order mark that some editors write at the start of
// a file, which no format holds and which would otherwise be taken as the
// first word's start; says so when there is one.
void skipByteOrderMark(std::istream& in, FileReading& file)
{
    static const std::string MARK = "\xEF\xBB\xBF";
    std::string start(MARK.size(), '\0');
    in.read(&start[0], static_cast<std::streamsize>(start.size()));
    if (in.gcount() == static_cast<std::streamsize>(MARK.size()) && start == MARK) {
        file.warnings.push_back(file.fileName + ": line 1 starts with a UTF-8 byte order mark, which is skipped");
        return;
    }
    in.clear();
    in.seekg(0);
}

// Where the text of a file starts, after a byte order mark, and the
// warning about the mark.
struct FileStart {
    std::streampos position;
    std::vector<std::string> warnings;
};

// The caller's check, counting the data sets read in `read`; its refusal
// is told apart from the format's.
DataSetCheck counting(const DataSetCheck& check, int& read)
{
    return [&check, &read](const DataSet& set) {
        read = set.number;
        if (!check)
            return;
        try {
            check(set);
        } catch (const DataFileError& error) {
            throw CheckRefusal{error};
        }
    };
}

// The whole file in one format and alphabet.
DataFile readIn(Format format, Alphabet alphabet, std::istream& in, const FileStart& start,
                const std::string& fileName, const DataSetCheck& check, PhylipShape* shape = nullptr)
{
    in.clear();
    in.seekg(start.position);
    FileReading file;
    file.fileName = fileName;
    file.alphabet = alphabet;
    file.warnings = start.warnings;
    DataFile data;
    data.dataSets = readAs(format, in, file, check, shape);
    data.warnings = std::move(file.warnings);
    data.format = format;
    data.alphabet = alphabet;
    return data;
}

std::string phylipDescribed(const PhylipShape& shape)
{
    return std::string(shape.interleaved ? "interleaved" : "sequential") + " PHYLIP" +
           (shape.strictNames ? " with names of " + std::to_string(STRICT_NAME) + " characters" : "");
}

// What the content chose, and, unless the alphabet was given, that the
// characters are read as DNA.
std::string foundAs(const std::string& found, const Reading& reading)
{
    return found + (reading.alphabet ? "" : ", of DNA");
}

std::string foundNote(const std::string& fileName, const std::string& found, const Reading& reading)
{
    return fileName + " is read as " + foundAs(found, reading) + "; --format" +
           (reading.alphabet ? " chooses" : " and --alphabet choose") + " otherwise";
}

// The format the content chooses (see Reading); today's format is read
// again to tell it from PHYLIP.
DataFile readFound(std::istream& in, const FileStart& start, const std::string& fileName, const Reading& reading,
                   const DataSetCheck& counted, int& read)
{
    in.clear();
    in.seekg(start.position);
    char first = 0;
    in >> first;
    const Alphabet foreign = reading.alphabet.value_or(Alphabet::Dna);
    if (first == '#' || first == '>' || first == ';') {
        const bool nexus = first == '#';
        DataFile data = readIn(nexus ? Format::Nexus : Format::Fasta, foreign, in, start, fileName, counted);
        data.notes.push_back(foundNote(fileName, nexus ? "NEXUS" : "FASTA", reading));
        return data;
    }
    PhylipShape shape;
    std::optional<DataFile> phylip;
    std::optional<DataFileError> phylipRefusal;
    try {
        phylip = readIn(Format::Phylip, foreign, in, start, fileName, counted, &shape);
    } catch (const DataFileError& refusal) {
        phylipRefusal = refusal;
    }
    const Alphabet own = reading.alphabet.value_or(Alphabet::Bytes);
    if (!phylip) {
        // Today's format alone is left; the refusal of the reading that
        // came further stands.
        const int phylipRead = read;
        read = 0;
        try {
            return readIn(Format::Tessaly, own, in, start, fileName, counted);
        } catch (const DataFileError&) {
            if (phylipRead > read)
                throw *phylipRefusal;
            throw;
        }
    }
    bool differs = false;
    std::optional<DataFile> tessaly;
    try {
        tessaly = readIn(Format::Tessaly, own, in, start, fileName, [&phylip, &differs](const DataSet& set) {
            const auto k = static_cast<std::size_t>(set.number - 1);
            differs = differs || k >= phylip->dataSets.size() || set.names != phylip->dataSets[k].names ||
                      set.sequences != phylip->dataSets[k].sequences;
        });
        differs = differs || tessaly->dataSets.size() != phylip->dataSets.size();
    } catch (const DataFileError&) {
    }
    if (tessaly && !differs)
        return std::move(*tessaly);
    const std::string found = phylipDescribed(shape);
    phylip->notes.push_back(tessaly ? fileName + " reads as " + found + " and as Tessaly's own format, which read it "
                                                 "differently; it is read as the more specific " +
                                          foundAs(found, reading) + "; --format tessaly reads it the other way"
                                    : foundNote(fileName, found, reading));
    return std::move(*phylip);
}

} // namespace

std::optional<Format> formatNamed(const std::string& name)
{
    for (const auto& [known, format] : FORMATS) {
        if (name == known)
            return format;
    }
    return std::nullopt;
}

std::string formatName(Format format)
{
    for (const auto& [name, known] : FORMATS) {
        if (format == known)
            return name;
    }
    return {};
}

std::vector<std::string> formatNames()
{
    std::vector<std::string> names;
    for (const auto& known : FORMATS)
        names.emplace_back(known.first);
    return names;
}

Alphabet ownAlphabet(Format format)
{
    return format == Format::Tessaly ? Alphabet::Bytes : Alphabet::Dna;
}

DataFile readData(std::istream& in, const std::string& fileName, const Reading& reading, const DataSetCheck& check)
{
    if (std::optional<std::string> packed = packedIfGzip(in, fileName)) {
        GzipText text(std::move(*packed));
        std::istream plain(&text);
        // Damaged gzip data end the text early: their problem, not what
        // the reader made of the early end, is the refusal.
        auto refuseDamaged = [&text, &fileName] {
            if (const std::optional<std::string> problem = text.problem())
                throw DataFileError(fileName + ": the gzip data " + *problem + "; gzip -t " + fileName + " tells more");
        };
        try {
            DataFile data = readData(plain, fileName, reading, check);
            refuseDamaged();
            return data;
        } catch (const DataFileError&) {
            refuseDamaged();
            throw;
        }
    }
    FileReading mark;
    mark.fileName = fileName;
    skipByteOrderMark(in, mark);
    const FileStart start{in.tellg(), mark.warnings};
    int read = 0;
    const DataSetCheck counted = counting(check, read);
    try {
        if (reading.format == Format::Auto)
            return readFound(in, start, fileName, reading, counted, read);
        const Format format = reading.format.value_or(Format::Tessaly);
        const Alphabet alphabet = reading.alphabet.value_or(ownAlphabet(format));
        try {
            return readIn(format, alphabet, in, start, fileName, counted);
        } catch (const DataFileError& refusal) {
            if (reading.format)
                throw;
            const auto [looks, name] = lookalike(in, start.position, fileName, alphabet, read + 1);
            if (looks.empty())
                throw;
            throw DataFileError(std::string(refusal.what()) + "; this looks like " + looks + "; " +
                                reading.choose + name);
        }
    } catch (const CheckRefusal& refusal) {
        throw refusal.error;
    }
}

} // namespace tessaly
