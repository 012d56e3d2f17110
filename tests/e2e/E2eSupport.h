#pragma once

// Working folders, data and runs for the end-to-end tests of tessaly with
// tessaly-setup and the real PHYLIP.
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

namespace tessaly::test {

// The console texts of tessaly, as the user sees them.
const std::string FILE_PROMPT = "Enter input data file name. ";
const std::string COUNT_PROMPT = "How many tree orderings (50, 100, 500, 1000, etc) would you like to use? ";

std::string modeQuestion(const std::string& treeCount);
std::string workingLine(int dataSet, const std::string& inputName);
std::string closingMessage(const std::string& dataFileName);

// One data set as the data file lists it.
struct DataSet {
    std::vector<std::string> names;
    std::vector<std::string> sequences;
};

// "t0", "t1", ... up to n - 1.
std::vector<std::string> taxonNames(int n);

// Sequences evolved along the caterpillar tree whose leaves, from one end
// to the other, are `leaves`: a random root sequence mutates once along
// every edge, each site changing to a random base with the chance
// changesPerThousand / 1000. The data set lists the taxa in a shuffled
// order, so that file order and tree order differ. All arithmetic is our
// own on std::mt19937, so the data are the same on every machine.
DataSet caterpillarData(const std::vector<std::string>& leaves, int sites, unsigned seed,
                        int changesPerThousand = 40);

// The Newick text of that caterpillar, "((((a,b),c),d),e);" and a line end.
std::string caterpillarTree(const std::vector<std::string>& leaves);

// `leaves` with the entries at positions i and j exchanged.
std::vector<std::string> swapped(std::vector<std::string> leaves, std::size_t i, std::size_t j);

// The data file text of `sets`, one token pair per line, lines ended by
// `lineEnd`.
std::string dataFileText(const std::vector<DataSet>& sets, const std::string& lineEnd = "\n");

// Every reference tree file a data file name can select.
const std::vector<std::string> REFERENCE_FILES = {"AA.tree", "AB.tree", "BB.tree",
                                                  "CC.tree", "CD.tree", "DD.tree"};

// Makes `work` a working folder ready for a run: runs tessaly-setup there
// with the PHYLIP folder, writes `referenceTree` into every reference tree
// file and `dataText` into the data file `dataFile`.
void prepareWorkFolder(const TempFolder& work, const std::string& dataFile, const std::string& dataText,
                       const std::string& referenceTree);

// Points the recorded consense command line at a wrapper that keeps a copy
// of "intree" for every data set (see consenseInputs) and then runs the
// real consense.
void keepConsenseInputs(const TempFolder& work);

// The "intree" of every data set's consense since keepConsenseInputs, in
// data-set order.
std::vector<std::string> consenseInputs(const TempFolder& work);

// Runs tessaly in `work` with `input` as its standard input. A fixed seed
// and two threads unless `environment` says otherwise.
ProgramResult runTessaly(const TempFolder& work, const std::string& input, Environment environment = {});

// Runs tessaly in `work` with `options` and expects it refused: status 1,
// the one line `message` on standard error, and the folder as it was.
void expectRefusedUntouched(const TempFolder& work, const std::vector<std::string>& options,
                            const std::string& message);

// The leaf labels of a Newick tree text, branch lengths left out.
std::vector<std::string> leafLabels(const std::string& tree);

std::vector<std::string> sorted(std::vector<std::string> words);

} // namespace tessaly::test
