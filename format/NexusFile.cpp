#include "format/Readers.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

namespace tessaly {

namespace {

constexpr int END = std::char_traits<char>::eof();

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

struct Token {
    std::string text;
    bool quoted = false;
    int line = 1;
    int column = 1;

    // A quoted word is never a keyword: 'END' in quotes stays plain text. `keyword` has to be in
    // capitals, as the token's side alone is converted.
    bool is(const char* keyword) const { return !quoted && upper(text) == keyword; }
};

// The characters of a NEXUS file with their lines and columns, its
// comments ([...], nested) skipped where NEXUS allows them.
class NexusScanner {
public:
    // Works on the stream's buffer directly, so blanks are not skipped and the stream's state
    // flags do not change; the buffer has to outlive the scanner.
    explicit NexusScanner(std::istream& in) : buffer_(*in.rdbuf()) {}

    int peek() { return buffer_.sgetc(); }

    int get()
    {
        const int c = buffer_.sbumpc();
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if (c != END) {
            ++column_;
        }
        return c;
    }

    int line() const { return line_; }
    int column() const { return column_; }

    // Appends the characters up to a blank, a comment, ';' or the end, and
    // with `toSets` also up to the '{' or '(' of a set of states.
    void takeWord(std::string& text, bool toSets)
    {
        // Quotes and '=' are taken as part of the word, unlike in token(). A line end counts as a
        // blank and stops the loop, so line_ needs no update here.
        for (int c = buffer_.sgetc(); c != END; c = buffer_.snextc()) {
            if (isBlank(static_cast<char>(c)) || c == '[' || c == ';' || (toSets && (c == '{' || c == '(')))
                return;
            text += static_cast<char>(c);
            ++column_;
        }
    }

    // Skips blanks and comments; at a line end too unless `withinLine`.
    void skipBlanks(bool withinLine, const DataSetBuilder& set)
    {
        // A comment is skipped whole even with `withinLine`, line ends included, so an interleaved
        // row goes on behind a comment that spans lines.
        for (;;) {
            const int c = peek();
            if (c == '[') {
                skipComment(set);
            } else if (c != END && isBlank(static_cast<char>(c)) && !(withinLine && c == '\n')) {
                get();
            } else {
                return;
            }
        }
    }

    // A word of a command: a quoted text, '=' or ';' alone, or a run of
    // other characters. Empty at the end of the file.
    Token token(const DataSetBuilder& set)
    {
        // Blanks go first so that line and column are those of the word. NTAX=4; comes out as the
        // four tokens NTAX, =, 4 and ;.
        skipBlanks(false, set);
        Token token;
        token.line = line_;
        token.column = column_;
        const int c = peek();
        if (c == END)
            return token;
        if (c == '\'' || c == '"') {
            token.text = quotedText(set);
            token.quoted = true;
        } else if (c == '=' || c == ';') {
            token.text = static_cast<char>(get());
        } else {
            while (peek() != END && !isBlank(static_cast<char>(peek())) && peek() != '=' && peek() != ';' &&
                   peek() != '[')
                token.text += static_cast<char>(get());
        }
        return token;
    }

    // A text in quotes, a doubled quote standing for one.
    std::string quotedText(const DataSetBuilder& set)
    {
        // The next character has to be the opening quote, single or double; the other kind is then
        // an ordinary character. The text 'it''s' gives it's.
        const int startLine = line_;
        const int quote = get();
        std::string text;
        for (;;) {
            const int c = get();
            if (c == END)
                set.fail(startLine, "the quoted text that starts here never ends");
            if (c == quote) {
                if (peek() != quote)
                    return text;
                get();
            }
            text += static_cast<char>(c);
        }
    }

private:
    void skipComment(const DataSetBuilder& set)
    {
        const int startLine = line_;
        // The first pass takes the opening '[' and makes the depth 1, which is why the test comes
        // last: [a[b]c] runs through 1, 2, 1, 0.
        int depth = 0;
        do {
            const int c = get();
            if (c == END)
                set.fail(startLine, "the comment that starts here never ends");
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        } while (depth > 0);
    }

    std::streambuf& buffer_;
    int line_ = 1;
    int column_ = 1;
};

// What a DATA or CHARACTERS block says of its matrix.
struct MatrixFormat {
    std::size_t taxa = 0;   // 0: not given
    std::size_t sites = 0;  // 0: not given
    std::string dataType = "STANDARD";
    bool interleaved = false;
    SiteSyntax syntax;
    // The taxa the rows may name: a CHARACTERS block's, when the TAXA block
    // lists them.
    const std::unordered_set<std::string>* labels = nullptr;
};

// What a command that would leave sites out says: the readers compare every
// site of the MATRIX.
std::string notApplied(const std::string& command, const std::string& otherwise)
{
    return command + " is not applied, and tessaly compares every site of the MATRIX: leave those sites out of the "
                     "MATRIX and NCHAR, or " + otherwise;
}

class NexusReader {
public:
    NexusReader(std::istream& in, FileReading& file, const DataSetCheck& check)
        : scanner_(in), file_(file), sets_(file, check)
    {
    }

    std::vector<DataSet> read()
    {
        // Messages outside a data block point at the one that would come next.
        DataSetBuilder place = sets_.next(1);
        const Token first = scanner_.token(place);
        if (first.text.empty())
            return {};
        if (!first.is("#NEXUS"))
            place.fail(first.line, "a NEXUS file starts with #NEXUS, not " + quoted(first.text));
        for (;;) {
            DataSetBuilder next = sets_.next(scanner_.line());
            const Token begin = scanner_.token(next);
            if (begin.text.empty())
                return sets_.take();
            if (!begin.is("BEGIN"))
                next.fail(begin.line, "expected BEGIN of a block, not " + quoted(begin.text));
            const Token name = scanner_.token(next);
            endCommand(next);
            if (name.is("DATA") || name.is("CHARACTERS"))
                readDataBlock(begin.line, upper(name.text));
            else if (name.is("TAXA"))
                readTaxaBlock(next);
            else if (name.is("ASSUMPTIONS"))
                readAssumptionsBlock(next);
            else
                skipBlock(next);
        }
    }

private:
    void endCommand(const DataSetBuilder& set)
    {
        const Token end = scanner_.token(set);
        if (end.text != ";")
            set.fail(end.line, "expected ';', not " + (end.text.empty() ? "the end of the file" : quoted(end.text)));
    }

    void skipCommand(const DataSetBuilder& set)
    {
        for (Token token = scanner_.token(set); token.text != ";"; token = scanner_.token(set)) {
            if (token.text.empty())
                set.fail(scanner_.line(), "the file ends within a command");
        }
    }

    // The blocks' commands, each up to its ';', until END or ENDBLOCK.
    template <class OnCommand>
    void readCommands(const DataSetBuilder& set, OnCommand onCommand)
    {
        for (;;) {
            const Token command = scanner_.token(set);
            if (command.text.empty())
                set.fail(scanner_.line(), "the file ends before the block's END");
            if (command.is("END") || command.is("ENDBLOCK")) {
                endCommand(set);
                return;
            }
            // onCommand returns true once it has read through the command's ';', and false if it
            // has read nothing past the command word. A wrong answer would lose the next command
            // or take settings for commands.
            if (!onCommand(command))
                skipCommand(set);
        }
    }

    void skipBlock(const DataSetBuilder& set)
    {
        readCommands(set, [](const Token&) { return false; });
    }

    void readTaxaBlock(const DataSetBuilder& set)
    {
        readCommands(set, [&](const Token& command) {
            if (command.is("TAXLABELS")) {
                labels_.clear();
                for (Token label = scanner_.token(set); label.text != ";"; label = scanner_.token(set)) {
                    if (label.text.empty())
                        set.fail(scanner_.line(), "the file ends within a command");
                    labels_.insert(taxonName(label.text));
                }
                return true;
            }
            if (!command.is("DIMENSIONS"))
                return false;
            readSettings(set, [&](const std::string& key, const Token& value) {
                if (key == "NTAX")
                    taxaOfTaxaBlock_ = count(set, value);
            });
            return true;
        });
    }

    // The default set of excluded sites (EXSET *) would change what the
    // data sets compare; other sets are only named.
    void readAssumptionsBlock(const DataSetBuilder& set)
    {
        readCommands(set, [&](const Token& command) {
            if (!command.is("EXSET"))
                return false;
            const Token first = scanner_.token(set);
            if (!first.quoted && !first.text.empty() && first.text[0] == '*')
                set.fail(command.line, notApplied("EXSET *", "remove the '*'"));
            if (first.text != ";")
                skipCommand(set);
            return true;
        });
    }

    // KEY=VALUE and KEY settings up to ';'.
    template <class OnSetting>
    void readSettings(const DataSetBuilder& set, OnSetting onSetting)
    {
        Token token = scanner_.token(set);
        while (token.text != ";") {
            if (token.text.empty())
                set.fail(scanner_.line(), "the file ends within a command");
            const std::string key = upper(token.text);
            token = scanner_.token(set);
            // One token is read ahead to see whether '=' follows. If not, it is already the next
            // key or the ';' and is kept for the next turn: INTERLEAVE GAP=- gives INTERLEAVE
            // without a value, then GAP with '-'.
            if (token.text == "=") {
                const Token value = scanner_.token(set);
                if (value.text.empty() || value.text == ";")
                    set.fail(value.line, shown(key) + "= has no value");
                onSetting(key, value);
                token = scanner_.token(set);
            } else {
                onSetting(key, Token{});
            }
        }
    }

    std::size_t count(const DataSetBuilder& set, const Token& value) const
    {
        return set.sequenceLength(value.text, value.line);
    }

    char symbol(const DataSetBuilder& set, const std::string& key, const Token& value) const
    {
        if (value.text.size() != 1)
            set.fail(value.line, shown(key) + "=" + shown(value.text) + " is not a single character");
        return value.text[0];
    }

    void readDataBlock(int beginLine, const std::string& blockName)
    {
        DataSetBuilder set = sets_.next(beginLine);
        MatrixFormat format;
        format.taxa = blockName == "DATA" ? 0 : taxaOfTaxaBlock_;
        if (blockName != "DATA" && !labels_.empty())
            format.labels = &labels_;
        bool read = false;
        readCommands(set, [&](const Token& command) {
            if (command.is("DIMENSIONS")) {
                readSettings(set, [&](const std::string& key, const Token& value) {
                    if (key == "NTAX")
                        format.taxa = count(set, value);
                    else if (key == "NCHAR")
                        format.sites = count(set, value);
                });
            } else if (command.is("FORMAT")) {
                readFormat(set, format);
            } else if (command.is("ELIMINATE")) {
                set.fail(command.line, notApplied("ELIMINATE", "remove the command"));
            } else if (command.is("MATRIX")) {
                const std::string& type = format.dataType;
                if (type == "DNA" || type == "RNA" || type == "NUCLEOTIDE") {
                    readMatrix(set, format, command.line);
                    read = true;
                } else {
                    file_.warnings.push_back(file_.fileName + ": line " + std::to_string(beginLine) + ": the " +
                                             blockName + " block of DATATYPE=" + shown(type) +
                                             " is not DNA and is not read");
                    skipCommand(set);
                }
            } else {
                return false;
            }
            return true;
        });
        if (!read)
            return;
        sets_.finish(set, beginLine);
    }

    void readFormat(const DataSetBuilder& set, MatrixFormat& format)
    {
        // INTERLEAVE counts as set when bare or YES, and another value turns it off. TRANSPOSE and
        // NOLABELS are refused because readMatrix relies on a name at the start of each row. Keys
        // not listed are ignored.
        readSettings(set, [&](const std::string& key, const Token& value) {
            if (key == "DATATYPE")
                format.dataType = upper(value.text);
            else if (key == "MISSING")
                format.syntax.missing = symbol(set, key, value);
            else if (key == "GAP")
                format.syntax.gap = symbol(set, key, value);
            else if (key == "MATCHCHAR")
                format.syntax.match = symbol(set, key, value);
            else if (key == "INTERLEAVE")
                format.interleaved = value.text.empty() || upper(value.text) == "YES";
            else if (key == "TRANSPOSE" || key == "NOLABELS")
                set.fail(value.line > 1 ? value.line : scanner_.line(),
                         "FORMAT " + key + " is not read: give each taxon's name at the start of its row");
        });
    }

    // A taxon's name at the start of a row: quoted, or up to a blank.
    Token rowName(const DataSetBuilder& set)
    {
        // token() would break a name at '=', and takeWord does not. The caller has skipped blanks
        // and comments, so an unquoted name has at least one character.
        Token name;
        name.line = scanner_.line();
        const int c = scanner_.peek();
        if (c == '\'' || c == '"') {
            name.text = scanner_.quotedText(set);
            name.quoted = true;
        } else {
            scanner_.takeWord(name.text, false);
        }
        return name;
    }

    // Sites of one taxon up to a line end (interleaved) or until it has
    // `sites` of them; a set of states in braces or parentheses is one
    // site of unknown state.
    void readSites(DataSetBuilder& set, std::size_t taxon, const MatrixFormat& format, bool toLineEnd)
    {
        std::string run;
        for (;;) {
            // The count is tested between words, not within one, so it can be passed: with
            // NCHAR=8, ACGT ACGTA brings 4 and then 9 sites, which readMatrix refuses. A short row
            // reads on into the next line, as a line end does not stop it here.
            if (!toLineEnd && set.sites(taxon) >= format.sites)
                return;
            scanner_.skipBlanks(toLineEnd, set);
            const int c = scanner_.peek();
            if (c == END || c == ';' || (toLineEnd && c == '\n'))
                return;
            const int line = scanner_.line();
            const int column = scanner_.column();
            run.clear();
            if (c == '{' || c == '(') {
                // The states inside are dropped. The set becomes the format's own missing symbol,
                // not a fixed '?', because addSites reads it under the same syntax; {AG} adds one
                // site.
                const int close = c == '{' ? '}' : ')';
                while (scanner_.peek() != close) {
                    if (scanner_.get() == END)
                        set.fail(line, "the set of states that starts at column " + std::to_string(column) +
                                           " never ends");
                }
                scanner_.get();
                run = std::string(1, format.syntax.missing);
            } else {
                scanner_.takeWord(run, true);
            }
            set.addSites(taxon, run, line, column, format.syntax);
        }
    }

    void readMatrix(DataSetBuilder& set, const MatrixFormat& format, int matrixLine)
    {
        if (format.sites == 0)
            set.fail(matrixLine, "the MATRIX comes without DIMENSIONS NCHAR");
        std::unordered_map<std::string, std::size_t> taxonOf;
        bool firstBlock = true;
        for (;;) {
            scanner_.skipBlanks(false, set);
            if (scanner_.peek() == ';' || scanner_.peek() == END)
                break;
            const Token name = rowName(set);
            auto known = taxonOf.find(name.text);
            std::size_t taxon = 0;
            if (format.interleaved && known != taxonOf.end()) {
                firstBlock = false;
                taxon = known->second;
            } else {
                if (!firstBlock)
                    set.fail(name.line, "the taxon " + quoted(name.text) + " is not in the first block of rows");
                if (format.taxa > 0 && set.taxa() == format.taxa)
                    set.fail(name.line, "the row of " + quoted(name.text) + " is one more than the " +
                                            std::to_string(format.taxa) + " of NTAX");
                if (format.labels != nullptr && format.labels->count(taxonName(name.text)) == 0)
                    set.fail(name.line, "the row of " + quoted(name.text) +
                                            " names no taxon of the TAXA block's TAXLABELS");
                taxon = set.addTaxon(name.text, name.line);
                taxonOf.emplace(name.text, taxon);
            }
            readSites(set, taxon, format, format.interleaved);
            if (set.sites(taxon) > format.sites)
                set.fail(scanner_.line(), "the sequence of " + quoted(set.name(taxon)) + " has more than the " +
                                              std::to_string(format.sites) + " sites of NCHAR");
        }
        if (scanner_.get() != ';')
            set.fail(scanner_.line(), "the file ends within the MATRIX");
        if (format.taxa > 0 && set.taxa() != format.taxa)
            set.fail(matrixLine, "the MATRIX holds " + std::to_string(set.taxa()) + " taxa, not the " +
                                     std::to_string(format.taxa) + " of NTAX");
        for (std::size_t taxon = 0; taxon < set.taxa(); ++taxon)
            set.requireSites(taxon, format.sites);
    }

    NexusScanner scanner_;
    FileReading& file_;
    DataSetList sets_;
    std::size_t taxaOfTaxaBlock_ = 0;
    std::unordered_set<std::string> labels_;  // the TAXA block's TAXLABELS
};

} // namespace

std::vector<DataSet> readNexusData(std::istream& in, FileReading& file, const DataSetCheck& check)
{
    return NexusReader(in, file, check).read();
}

} // namespace tessaly
