// The row count of a digest worked out before it runs, and the options that bound it.

#include "databases/PepmapDigest.h"
#include "databases/PepmapOptions.h"
#include "tests/databases/PepmapTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace zar;
using namespace pepmaptest;

namespace {

// C, K and R appear twice among the 23 characters, so cysteines and cleavage sites come up more
// often; "% 23" never reaches the string's terminating NUL.
QString RandomSequence(std::mt19937& random, int length) {
    const char kResidues[] = "ACDEFGHIKLMNPQRSTVWYCKR";
    QString sequence;
    for (int k = 0; k < length; ++k) sequence += QLatin1Char(kResidues[random() % 23]);
    return sequence;
}

}  // namespace

TEST(PepmapDigestEstimateTest, CountsTheRowsTheDigestMakes) {
    // The fixed seed makes all 120 rounds repeat exactly from run to run.
    std::mt19937 random(11);
    for (int round = 0; round < 120; ++round) {
        // Sequence lengths run from 1 to 90; every fourth round uses kAspN.
        PepmapDigestInput in = Input(RandomSequence(random, 1 + static_cast<int>(random() % 90)),
                                     round % 4 == 0 ? kAspN : kTrypsin);
        PepmapOptions& o = in.options;
        // The two round tests vary which digests are on, so some rounds have neither.
        o.completeDigest = round % 5 != 0;
        o.incompleteDigest = round % 3 != 0;
        // round % 4 steps the disulfide mode through 0 to 3.
        o.disulfideMode = static_cast<int>(round % 4);
        // Half of the specific-disulfide rounds get a random 0 or 1 marker for each residue; the
        // rest leave markers unset.
        if (o.disulfideMode == kPepmapSpecificDisulfides && round % 8 < 4) {
            in.markersSet = true;
            in.bondMarkers.assign(static_cast<std::size_t>(in.sequence.size()), 0);
            for (std::size_t k = 0; k < in.bondMarkers.size(); ++k)
                in.bondMarkers[k] = random() % 2;
        }
        if (round % 6 == 1) {
            // Limits away from any peptide's exact mass and length.
            o.limitFragments = 1;
            o.lengthMin = 2.5;
            o.lengthMax = 30.5;
            o.massMin = 300.123;
            o.massMax = 2500.456;
            o.undigestedSitesMax = 2;
        }
        const PepmapDigestEstimate est = EstimatePepmapDigest(in);
        SCOPED_TRACE(in.sequence.toStdString() + " mode " + std::to_string(o.disulfideMode));
        // The estimate's total must equal the rows the digest actually makes.
        EXPECT_EQ(est.total(), static_cast<long long>(Digest(in).size()));
        PepmapDigestInput noLinks = in;
        noLinks.options.disulfideMode = kPepmapNoDisulfides;
        // Without links the rows are just complete plus incomplete peptides, so whatever else
        // total() counts comes from disulfide rows.
        EXPECT_EQ(est.complete + est.incomplete, static_cast<long long>(Digest(noLinks).size()));
    }
}

// With 4000 pieces, every pair of pieces i < j spans one longer peptide, hence 4000 * 3999 / 2.
TEST(PepmapDigestEstimateTest, AnUnboundedIncompleteDigestGrowsWithTheSquareOfTheSites) {
    // 4000 trypsin pieces of "GGGK": 4000 pieces and 4000 * 3999 / 2 longer peptides.
    QString sequence;
    for (int k = 0; k < 4000; ++k) sequence += QStringLiteral("GGGK");
    PepmapDigestInput in = Input(sequence, kTrypsin);
    in.options.incompleteDigest = 1;
    const PepmapDigestEstimate est = EstimatePepmapDigest(in);
    EXPECT_EQ(est.complete, 4000);
    EXPECT_EQ(est.incomplete, 4000LL * 3999 / 2);
    EXPECT_GT(est.total(), kPepmapLargeDigestRows);
    // Bounded to two undigested sites: two more peptides per piece, less at the end.
    in.options = WithUndigestedSitesCap(in.options, kPepmapOfferedUndigestedSites);
    const PepmapDigestEstimate capped = EstimatePepmapDigest(in);
    EXPECT_EQ(capped.incomplete, 3999 + 3998);
    EXPECT_EQ(capped.total(), static_cast<long long>(Digest(in).size()));
    EXPECT_LT(capped.total(), kPepmapLargeDigestRows);
}

TEST(PepmapDigestEstimateTest, EmptySequenceMakesNothing) {
    // With no residues there are no pieces, so every count is zero.
    EXPECT_EQ(EstimatePepmapDigest(Input(QString(), kTrypsin)).total(), 0);
}

TEST(PepmapOptionsTest, CappingUndigestedSitesKeepsEveryOtherPeptide) {
    PepmapOptions o;  // limits never set
    // Capping default options turns the limits on and sets every other limit wide, so only the
    // site cap removes peptides.
    const PepmapOptions capped = WithUndigestedSitesCap(o, 2);
    EXPECT_EQ(capped.limitFragments, 1);
    EXPECT_EQ(capped.undigestedSitesMax, 2.0);
    EXPECT_EQ(capped.lengthMin, 0.0);
    EXPECT_EQ(capped.lengthMax, kPepmapWideLength);
    EXPECT_EQ(capped.massMax, kPepmapWideMass);
    // The user's own limits stay.
    o.limitFragments = 1;
    o.lengthMin = 5;
    o.lengthMax = 20;
    const PepmapOptions own = WithUndigestedSitesCap(o, 1);
    EXPECT_EQ(own.lengthMin, 5.0);
    EXPECT_EQ(own.lengthMax, 20.0);
    EXPECT_EQ(own.massMax, kPepmapWideMass);  // both 0: no mass limit meant
    EXPECT_EQ(own.undigestedSitesMax, 1.0);
}
