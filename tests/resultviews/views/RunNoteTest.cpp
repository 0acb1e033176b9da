// The line above a table whose hits are of another run names those runs, most hits first.

#include "resultviews/views/RunNote.h"

#include "document/SorvexResults.h"

#include <gtest/gtest.h>

using namespace zar;

namespace {

// A set whose hits the test writes directly.
struct NamedHits : CSorvexResults {
    explicit NamedHits(const std::vector<const char*>& names) {
        Initialize();
        for (size_t i = 0; i < names.size(); ++i) {
            if (!EnsureCapacity(static_cast<int>(i))) return;
            hits_[i].fileInformation = QString::fromLatin1(names[i]);
            hits_[i].recordIndex = static_cast<int>(i);
        }
        hitCount_ = static_cast<int>(names.size());
        RebuildHitPositions();
    }
};

TEST(RunNoteTest, TheOtherRunsAreNamedMostHitsFirst) {
    const NamedHits set({"alpha.0001.0001.2", "zeta.0001.0001.2", "zeta.0002.0002.2",
                         "zeta.0003.0003.2", "mu.0001.0001.2", "mu.0002.0002.2",
                         "beta.0001.0001.2"});
    const QString text = OtherRunText(set, RunTimes{}, true);
    // zeta (3), mu (2), then the first of the runs of one hit; a fourth is left to the dots.
    EXPECT_TRUE(text.contains("runs zeta, mu, alpha …")) << text.toStdString();
}

}  // namespace
