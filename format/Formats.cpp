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
    FileReading file;
    file.fileName = fileName;
    file.alphabet = reading.alphabet;
    skipByteOrderMark(in, file);
    const std::streampos start = in.tellg();
    DataFile data;
    int read = 0;
    const DataSetCheck counted = [&check, &read](const DataSet& set) {
        read = set.number;
        if (!check)
            return;
        try {
            check(set);
        } catch (const DataFileError& error) {
            throw CheckRefusal{error};
        }
    };
    try {
        data.dataSets = readAs(reading.format.value_or(Format::Tessaly), in, file, counted);
    } catch (const CheckRefusal& refusal) {
        throw refusal.error;
    } catch (const DataFileError& refusal) {
        if (reading.format)
            throw;
        const auto [looks, name] = lookalike(in, start, fileName, reading.alphabet, read + 1);
        if (looks.empty())
            throw;
        throw DataFileError(std::string(refusal.what()) + "; this looks like " + looks + "; " + reading.choose +
                            name);
    }
    data.warnings = std::move(file.warnings);
    return data;
}

} // namespace tessaly
