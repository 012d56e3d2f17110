#pragma once

#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>

namespace tessaly {

// The log of a run in options mode, Log_NAME beside its files: what the run
// says on standard error (the progress line aside) and what only the log
// holds (the command line, the settings, each data set's time, the report),
// whatever --quiet keeps off the screen. What is said before the log's
// file is known is held and written first; each run appends its own.
class RunLog {
public:
    explicit RunLog(std::ostream& screen);
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // To the screen and the log.
    std::ostream& err() { return err_; }

    // To the log alone.
    std::ostream& only() { return only_; }

    // Opens the log's file for appending; false when it cannot be written,
    // which stops no run.
    bool open(const std::string& file);

private:
    // Writes to the log: its file once open, until then the held text.
    void write(const char* text, std::streamsize size);

    class Sink : public std::streambuf {
    public:
        Sink(RunLog& log, std::ostream* screen) : log_(log), screen_(screen) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize size) override;
        int sync() override;

    private:
        RunLog& log_;
        std::ostream* screen_;  // nothing for the log alone
    };

    std::string held_;
    std::ofstream file_;
    bool opened_ = false;
    Sink both_;
    Sink alone_;
    std::ostream err_;
    std::ostream only_;
};

} // namespace tessaly
