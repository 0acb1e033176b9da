// The sequence calculator's spectrum: weight, length, mass per residue and the ion peaks, checked
// by hand (against the fragment-ion engine in tests/tools/EngineAgreementTest.cpp).

#include "databases/SequenceIonSpectrum.h"

#include "document/AminoAcidMasses.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zar;

namespace {

constexpr double kG = 57.0214636;
constexpr double kA = 71.0371136;
constexpr double kH = kHydrogenMono;
constexpr double kOH = kHydrogenMono + kOxygenMono;

std::vector<std::pair<double, double>> Peaks(const SequenceIonSpectrum& s) {
    std::vector<std::pair<double, double>> out;
    for (const SequenceIonPeak& p : s.peaks) out.emplace_back(p.mz, p.intensity);
    return out;
}

}  // namespace

TEST(SequenceIonSpectrumTest, GlycylAlanineByHand) {
    SequenceIonChoice all;
    all.monoisotopic = true;
    all.a = all.b = all.y = true;
    const SequenceIonSpectrum s = BuildSequenceIonSpectrum("GA", all);
    EXPECT_EQ(s.length, 2);
    // [M+H]+ = residues + water + proton: 128.0585772 + 18.0105646 + 1.007825.
    EXPECT_NEAR(s.weight, 147.0769668, 1e-7);
    // The last ladder mass (residues and a proton) over the length: 129.0664022 / 2.
    EXPECT_NEAR(s.residueAverage, 64.5332011, 1e-7);
    // Per residue: the ladder (50), its companion (25), A (ladder - CO), B (ladder + H) and Y
    // (the residues from here on with water and a proton, 10 each).
    const std::vector<std::pair<double, double>> expected = {
        {30.0343736, 10.0},   // A of G
        {57.0292886, 25.0},   // companion of G
        {58.0292886, 50.0},   // ladder of G
        {59.0371136, 10.0},   // B of G
        {90.0555032, 10.0},   // Y of A
        {101.0714872, 10.0},  // A of GA
        {128.0664022, 25.0},  // companion of GA
        {129.0664022, 50.0},  // ladder of GA
        {130.0742272, 10.0},  // B of GA
        {147.0769668, 10.0},  // Y of GA, the whole peptide
    };
    const auto peaks = Peaks(s);
    ASSERT_EQ(peaks.size(), expected.size());
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        EXPECT_NEAR(peaks[k].first, expected[k].first, 1e-7) << k;
        EXPECT_EQ(peaks[k].second, expected[k].second) << k;
    }
    EXPECT_NEAR(s.xMin, 20.0343736, 1e-7);
    EXPECT_NEAR(s.xMax, 157.0769668, 1e-7);
    EXPECT_NEAR(s.baseMz, 58.0292886, 1e-7);
    EXPECT_EQ(s.baseIntensity, 50.0);
    EXPECT_EQ(s.intensitySum, 2 * (50.0 + 25.0 + 3 * 10.0));
}

// Every character counts in the length and makes its peaks; one the residue table has no mass
// for weighs nothing, and a letter weighs its residue whatever stands around it.
TEST(SequenceIonSpectrumTest, EveryCharacterCountsAndWeighsWhatTheTableGivesIt) {
    SequenceIonChoice choice;
    choice.monoisotopic = true;
    const SequenceIonSpectrum plain = BuildSequenceIonSpectrum("GA", choice);
    const SequenceIonSpectrum withJ = BuildSequenceIonSpectrum("GJA", choice);
    EXPECT_EQ(withJ.length, 3);
    EXPECT_DOUBLE_EQ(withJ.weight, plain.weight);
    EXPECT_EQ(withJ.peaks.size(), 3 * plain.peaks.size() / 2);

    const SequenceIonSpectrum flanked = BuildSequenceIonSpectrum("K.LVNEVTEFAK.T", choice);
    const SequenceIonSpectrum letters = BuildSequenceIonSpectrum("KLVNEVTEFAKT", choice);
    EXPECT_EQ(flanked.length, 14);
    EXPECT_EQ(letters.length, 12);
    EXPECT_DOUBLE_EQ(flanked.weight, letters.weight) << "the dots weigh nothing";
    EXPECT_EQ(flanked.peaks.size(), 14u * 4);
    EXPECT_NEAR(flanked.residueAverage, letters.residueAverage * 12 / 14, 1e-9);

    // Lower case weighs as upper case; a character beyond the table weighs nothing.
    EXPECT_DOUBLE_EQ(BuildSequenceIonSpectrum("ga", choice).weight, plain.weight);
    const SequenceIonSpectrum wide = BuildSequenceIonSpectrum(QStringLiteral("G\u00e9A"), choice);
    EXPECT_EQ(wide.length, 3);
    EXPECT_DOUBLE_EQ(wide.weight, plain.weight);
    const QString beyond = QStringLiteral("G") + QChar(0x20AC) + QStringLiteral(" A");
    EXPECT_EQ(BuildSequenceIonSpectrum(beyond, choice).length, 4);
    EXPECT_DOUBLE_EQ(BuildSequenceIonSpectrum(beyond, choice).weight, plain.weight);

    EXPECT_TRUE(BuildSequenceIonSpectrum(QString(), choice).peaks.empty());
    EXPECT_EQ(BuildSequenceIonSpectrum(QString(), choice).length, 0);
}
