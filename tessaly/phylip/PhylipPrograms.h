#pragma once

#include "common/PhylipFiles.h"
#include "common/PhylipLines.h"

#include <optional>
#include <string>

namespace tessaly {

// How a run starts consense and treedist: by the lines tessaly-setup
// recorded in the working folder, or by lines made from a PHYLIP folder.
struct PhylipPrograms {
    std::string consense;
    std::string treedist;  // empty for set-up's: its file is read when the evaluation starts
    std::string folder;    // the PHYLIP folder the lines were made from; empty for set-up's
    std::string note;      // where they were found, when the run should say so
};

// PATH, or nothing.
std::string searchPathVariable();

// The programs of a run: those of `folder` (--phylip) when given; else
// those set-up recorded, when it did (its consense line is read and
// checked now); else, for a run asked by options, those of
// `packageFolder`, Debian's, when its consense and treedist are there, and
// else the first consense and the first treedist of `searchPath` (a conda
// or source install), with a note naming them. Throws WorkingFolderError,
// saying where it looked and how to set PHYLIP up, when there are none.
// Reads the working folder only.
PhylipPrograms findPhylipPrograms(const std::optional<std::string>& folder, bool optionsMode,
                                  const std::string& packageFolder = DEBIAN_PHYLIP,
                                  const std::string& searchPath = searchPathVariable());

// The treedist line of the run: the one made from the folder, or the one
// set-up recorded in `treedistLocation`, read now, with `answers` (where the
// run writes them) as its standard input. Throws WorkingFolderError as the
// set-up file's reader does.
std::string treedistLine(const PhylipPrograms& programs, const std::string& treedistLocation,
                         const std::string& answers);

// A program line with `input` as its standard input instead of its own; a
// line that names none stays as it is.
std::string withInput(const std::string& line, const std::string& input);

// Writes `consenseAnswers`, the answer file that the consense line names,
// when the lines were not set-up's (set-up wrote it).
void writeConsenseAnswers(const PhylipPrograms& programs, const std::string& consenseAnswers);

} // namespace tessaly
