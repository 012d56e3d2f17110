#include "tessaly/driver/Checkpoint.h"
#include "tessaly/driver/CheckpointLog.h"
#include "tessaly/driver/RecordedSettings.h"

#include "common/Errors.h"
#include "tessaly/random/GlibcRandom.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using test::TempFolder;
using test::linesOf;
using test::readFile;
using test::writeFile;

TEST(Checkpoint, ReadsBackWhatWasWritten)
{
    TempFolder folder;
    writeFile(folder / "data", "4 2\na AC\nb AC\nc AG\nd AG\n");
    Checkpoint written;
    written.data = stampDataFile((folder / "data").string());
    written.settings = {false, 100, 7, true, "AA.tree", "", Format::Fasta, Alphabet::Dna};
    written.dataSets = 12;
    written.done = {{1, 4, 2, 1, 1, 87.5}, {2, 477, 100000, 0, 474, 61.25}};
    written.done[1].quartetErrors = RunSummary::QuartetErrors{3000000000ULL, 17};
    written.generator = GlibcRandom(5).state();
    written.consensusBytes = 1234;
    written.supportBytes = 5678;
    const std::string file = (folder / "Checkpoint_data").string();
    writeCheckpoint(file, written);

    const std::optional<Checkpoint> read = readCheckpoint(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->data == written.data);
    EXPECT_EQ(read->data.size, 24U);
    EXPECT_EQ(read->data.checksum.size(), 16U);
    EXPECT_TRUE(settingsDiffer(read->settings, written.settings).empty());
    EXPECT_TRUE(read->settings.seedFromClock);
    EXPECT_EQ(read->settings.format, Format::Fasta);
    EXPECT_EQ(read->settings.alphabet, Alphabet::Dna);
    EXPECT_EQ(read->dataSets, 12);
    ASSERT_EQ(read->done.size(), 2U);
    EXPECT_EQ(read->done[1].sites, 100000U);
    EXPECT_EQ(read->done[1].splits, 474);
    EXPECT_EQ(read->done[1].meanSupport, 61.25);
    EXPECT_FALSE(read->done[0].quartetErrors);
    ASSERT_TRUE(read->done[1].quartetErrors);
    EXPECT_EQ(read->done[1].quartetErrors->quartets, 3000000000ULL);
    EXPECT_EQ(read->done[1].quartetErrors->tied, 17U);
    EXPECT_EQ(read->generator, written.generator);
    EXPECT_EQ(read->consensusBytes, 1234U);
    EXPECT_EQ(read->supportBytes, 5678U);
    EXPECT_FALSE(read->finished);

    EXPECT_FALSE(readCheckpoint((folder / "none").string()));
    // A number that is no whole number of its field's range is damage too,
    // never a value cast into the field.
    const std::string text = readFile(file);
    auto withSize = [&text](const std::string& size) {
        const std::string field = "\"size\":24";
        const std::size_t at = text.find(field);
        return text.substr(0, at) + "\"size\":" + size + text.substr(at + field.size());
    };
    for (const std::string& broken : {std::string(""), std::string("{}"), text.substr(0, 40), withSize("1e135"),
                                      withSize("2.5"), withSize("-1"), withSize("\"24\"")}) {
        writeFile(folder / "broken", broken);
        EXPECT_THROW(readCheckpoint((folder / "broken").string()), WorkingFolderError) << broken;
    }
    writeFile(folder / "unbroken", withSize("24"));
    EXPECT_TRUE(readCheckpoint((folder / "unbroken").string()));
}

TEST(Checkpoint, RecordsAScorerBesideTheInvariantsAndResumesOnlyWithTheSame)
{
    TempFolder folder;
    writeFile(folder / "data", "4 2\na AC\nb AC\nc AG\nd AG\n");
    Checkpoint written;
    written.data = stampDataFile((folder / "data").string());
    written.settings.orderings = 100;
    written.settings.reference = "AA.tree";
    written.dataSets = 1;
    const std::string file = (folder / "Checkpoint_data").string();
    // The invariants' checkpoint is what it was before scorers were named.
    writeCheckpoint(file, written);
    EXPECT_EQ(readFile(file).find("scorer"), std::string::npos);
    ASSERT_TRUE(readCheckpoint(file));
    EXPECT_TRUE(readCheckpoint(file)->settings.scoring.isDefault());

    RecordedSettings likelihood = written.settings;
    likelihood.scoring = ScoringSettings{Scorer::Likelihood, Model::Kimura2P, true};
    written.settings = likelihood;
    writeCheckpoint(file, written);
    const std::optional<Checkpoint> read = readCheckpoint(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->settings.scoring.scorer, Scorer::Likelihood);
    EXPECT_EQ(read->settings.scoring.model, Model::Kimura2P);
    EXPECT_TRUE(read->settings.scoring.weights);
    EXPECT_TRUE(settingsDiffer(read->settings, likelihood).empty());

    RecordedSettings fourPoint = likelihood;
    fourPoint.scoring = ScoringSettings{Scorer::FourPoint, Model::JukesCantor, false};
    EXPECT_EQ(settingsDiffer(likelihood, fourPoint),
              std::vector<std::string>{"scorer ml, k2p, weights, now four-point, jc"});
    EXPECT_EQ(commandFor("data", likelihood),
              "tessaly --data data --orderings 100 --seed 0 --reference AA.tree --scorer ml --model k2p --weights");
    EXPECT_EQ(commandFor("data", fourPoint),
              "tessaly --data data --orderings 100 --seed 0 --reference AA.tree --scorer four-point");
}

TEST(Checkpoint, GrowsByALinePerDataSetAndALineCutShortIsNotThere)
{
    TempFolder folder;
    writeFile(folder / "data", "4 2\na AC\nb AC\nc AG\nd AG\n");
    Checkpoint checkpoint;
    checkpoint.data = stampDataFile((folder / "data").string());
    checkpoint.dataSets = 3;
    checkpoint.done = {{1, 4, 2, 0, 1, 100}};
    checkpoint.generator = GlibcRandom(1).state();
    checkpoint.consensusBytes = 10;
    const std::string file = (folder / "Resume_data").string();
    writeCheckpoint(file, checkpoint);

    checkpoint.done.push_back({2, 4, 2, 0, 1, 50});
    checkpoint.generator = GlibcRandom(2).state();
    checkpoint.consensusBytes = 20;
    appendToCheckpoint(file, checkpoint);
    const std::string whole = readFile(file);
    EXPECT_EQ(linesOf(whole).size(), 3u);

    // A run killed while it appended the next line.
    checkpoint.done.push_back({3, 4, 2, 0, 1, 25});
    appendToCheckpoint(file, checkpoint);
    const std::string grown = readFile(file);
    writeFile(file, grown.substr(0, grown.size() - 7));
    std::optional<Checkpoint> read = readCheckpoint(file);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->done.size(), 2u);
    EXPECT_EQ(read->done[1].meanSupport, 50);
    EXPECT_EQ(read->generator, GlibcRandom(2).state());
    EXPECT_EQ(read->consensusBytes, 20u);
    EXPECT_FALSE(read->finished);

    writeFile(file, whole);
    checkpoint.finished = true;
    appendToCheckpoint(file, checkpoint);
    read = readCheckpoint(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->done.size(), 2u);
    EXPECT_TRUE(read->finished);
}

TEST(Checkpoint, AChangedDataFileHasAnotherStamp)
{
    TempFolder folder;
    const std::string data = (folder / "data").string();
    writeFile(data, "4 2\na AC\nb AC\nc AG\nd AG\n");
    const DataFileStamp before = stampDataFile(data);
    writeFile(data, "4 2\na AC\nb AC\nc AG\nd AT\n");  // same size
    const DataFileStamp after = stampDataFile(data);
    EXPECT_EQ(after.size, before.size);
    EXPECT_NE(after.checksum, before.checksum);
    EXPECT_FALSE(after == before);
    EXPECT_THROW(stampDataFile((folder / "none").string()), WorkingFolderError);
}

TEST(Checkpoint, NamesEverySettingThatDiffers)
{
    const RecordedSettings recorded{false, 100, 1, false, "AA.tree"};
    EXPECT_EQ(settingsDiffer(recorded, {true, 0, 2, false, "BB.tree", "", Format::Nexus, Alphabet::Dna}),
              (std::vector<std::string>{"orderings 100, now exhaustive mode", "seed 1, now 2",
                                        "reference AA.tree, now BB.tree", "format tessaly, now nexus",
                                        "alphabet bytes, now dna"}));
    EXPECT_EQ(settingsDiffer(recorded, {false, 200, 1, false, "AA.tree"}),
              (std::vector<std::string>{"orderings 100, now orderings 200"}));
    RecordedSettings rewritten = recorded;
    rewritten.referenceChecksum = "0123456789abcdef";
    EXPECT_EQ(settingsDiffer(recorded, rewritten),
              (std::vector<std::string>{"reference AA.tree holds another tree than when the run stopped"}));
}

TEST(Checkpoint, AStoppedRunOfADataFileNamedInLatin1GoesOn)
{
    // The checkpoint is JSON, which holds such a name with U+FFFD in place
    // of its bytes; the name must still be the data file's.
    TempFolder folder;
    const std::string data = (folder / "xA_r\xe9sum\xe9.txt").string();
    writeFile(data, "4 2\na AC\nb AC\nc AG\nd AG\n");
    RunFiles files = runFilesFor(data);
    files.consensus = (folder / "outtree").string();
    files.support = (folder / "Support").string();
    files.checkpoint = (folder / "Resume").string();
    writeFile(files.consensus, "((a,b),(c,d));\n");
    writeFile(files.support, "((a,b),(c,d));\n");
    Checkpoint stopped;
    stopped.data = stampDataFile(data);
    stopped.settings = {false, 100, 7, false, "AA.tree"};
    stopped.dataSets = 2;
    stopped.done = {{1, 4, 2, 1, 1, 87.5}};
    stopped.generator = GlibcRandom(5).state();
    stopped.consensusBytes = 15;
    stopped.supportBytes = 15;
    writeCheckpoint(files.checkpoint, stopped);

    CheckpointLog checkpoint(files, stampDataFile(data), stopped.settings, 2);
    std::ostringstream err;
    ASSERT_TRUE(checkpoint.start(EarlierRuns{true, false}, err)) << err.str();
    EXPECT_EQ(checkpoint.done().size(), 1U);
}

} // namespace
} // namespace tessaly
