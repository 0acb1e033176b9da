// How far a Comet search has gone, read from Comet's console output in whatever pieces it comes:
// the files reported in order as the share of the search grows, the share told, and the time
// left by the passes so far, the breaks between batches and the work after the last pass.

#include "tools/common/SearchSetup.h"
#include "tools/sorvex/CometProgress.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

using namespace zar;

namespace {

struct Reports {
    std::vector<std::pair<int, int>> searching;  // file, percent
    std::vector<int> done;
    SearchRunEvents events() {
        SearchRunEvents e;
        e.searching = [this](int file, int percent) { searching.push_back({file, percent}); };
        e.fileDone = [this](int file, int) { done.push_back(file); };
        return e;
    }
};

}  // namespace

// Marks cut between two pieces are read once whole; the first report comes with the pass, after
// the reading of the spectra; the share told and the files done only grow.
TEST(CometProgress, MarksCutBetweenPiecesAreReadWhole) {
    double now = 0.0;
    Reports reports;
    const SearchRunEvents events = reports.events();
    CCometProgress progress(100, 0, events, [&now] { return now; });
    const std::vector<std::pair<double, QByteArray>> output = {
        {0.1, " Comet version \"2019.01 rev. 5\"\n\n - Input file: spectra.mgf\n   - Load spe"},
        {0.5, "ctra: 10"},
        {1.0, "0\n     - Search progress: "},
        {2.0, "  1"},
        {2.0, "0%\b\b\b\b"},
        {6.0, " 50%\b\b\b\b"},
        {11.0, "100%\n     - Post ana"},
        {12.0, "lysis:  done\n"},
    };
    for (const auto& [at, bytes] : output) {
        now = at;
        progress.output(bytes);
        if (at == 1.0) {
            ASSERT_EQ(reports.searching.size(), 1u);
            EXPECT_EQ(reports.searching.front(), std::make_pair(1, 0));
            EXPECT_TRUE(reports.done.empty());
        }
        if (at == 6.0) {
            // Halfway through a pass of 10 s, read in 1 s: 5 s of pass and 1.5 s after it left.
            EXPECT_NEAR(progress.remainingSeconds(), 6.5, 1e-9);
        }
    }
    int last = 0;
    for (const auto& [file, percent] : reports.searching) {
        EXPECT_GE(percent, last);
        last = percent;
    }
    EXPECT_LT(last, 100);
    ASSERT_FALSE(reports.done.empty());
    EXPECT_LT(reports.done.back(), 100);  // the last file waits for its .out file
    for (size_t i = 0; i < reports.done.size(); ++i)
        EXPECT_EQ(reports.done[i], static_cast<int>(i) + 1);
    // Comet ended: what is left is reading its results and writing the .out files.
    now = 12.5;
    progress.cometEnded();
    EXPECT_NEAR(progress.remainingSeconds(), 0.5, 1e-9);
    progress.finishUpTo(100);
    EXPECT_EQ(reports.done.size(), 100u);
    EXPECT_EQ(reports.searching.back().second, 100);
}

// Taken in batches, Comet goes on with its percentages from one batch to the next: the breaks
// between them (the last one's analysis, the next one's reading) are counted in what is left,
// at the reading's pace until one has been seen, then at the pace seen.
TEST(CometProgress, BreaksBetweenBatchesAreCountedInWhatIsLeft) {
    double now = 0.0;
    Reports reports;
    const SearchRunEvents events = reports.events();
    CCometProgress progress(300, 100, events, [&now] { return now; });
    const auto feed = [&](double at, const char* text) {
        now = at;
        progress.output(QByteArray(text));
    };
    feed(2.0, "   - Load spectra: 100\n     - Search progress: ");
    feed(4.0, "  10%\b\b\b\b");
    // 18 s of pass left for 90 %, two breaks of 3 s, 3 s after the last pass.
    EXPECT_NEAR(progress.remainingSeconds(), 18.0 + 6.0 + 3.0, 1e-9);
    feed(8.0, " 33%\n     - Post analysis:  done\n");
    feed(9.0, "   - Load spectra:");
    // A break under way: a second of it gone.
    EXPECT_NEAR(progress.remainingSeconds(), 6.0 * 67.0 / 33.0 + 5.0 + 3.0, 1e-9);
    feed(12.0, " 100\n     - Search progress:  34%\b\b\b\b");
    // The break seen (4 s) stands for the one to come.
    EXPECT_NEAR(progress.remainingSeconds(), 6.0 * 66.0 / 34.0 + 4.0 + 3.0, 1e-9);
}
