// Engines of different folders that must agree, checked where both are built on (the tools
// build on all of them): the search's set-up and the database reader read one description of an
// indexed database alike, and the sequence calculator's spectrum holds the fragment-ion engine's
// ions.

#include "databases/IndexedDatabase.h"
#include "databases/SequenceIonSpectrum.h"
#include "document/AminoAcidMasses.h"
#include "search/DatabaseHeader.h"
#include "spectrumviews/FragmentIons.h"

#include "tests/databases/DatabaseTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace zar;

using IndexedDatabaseTest = dbtest::FastaFolderTest;

// The search set-up and the reader take their settings and files from one reading of the same
// description.
TEST_F(IndexedDatabaseTest, TheSearchSetUpAndTheReaderShareOneDescription) {
    const QString hdr = dbtest::WriteFile(dir, "three.fasta.hdr",
                                          "SORVEX_INDEXED_DATABASE - HEADER\n"
                                          "OrigDatabaseName: three.fasta\n"
                                          "IndexName: three.fasta.idx\n"
                                          "NumberOfProteins: 3\n"
                                          "EnzymeName: Trypsin\n"
                                          "StaticModifications: C=57.021\n");
    ASSERT_TRUE(IsValidDatabaseFile(hdr));
    IndexedDatabaseHeader header;
    ASSERT_TRUE(ReadIndexedDatabaseHeader(hdr, header).ok());
    EXPECT_EQ(header.enzymeName, "Trypsin");
    ModificationTables tables;
    ApplyHeaderStaticModifications(header.staticModifications, tables);
    EXPECT_DOUBLE_EQ(tables.GetStaticModification(ModificationTables::StaticEntryOfResidue('C')),
                     57.021);

    CIndexedDatabase db;
    ASSERT_TRUE(db.open(hdr).ok());
    EXPECT_EQ(db.proteinCount(), header.numberOfProteins);
    FastaEntry e;
    ASSERT_TRUE(db.readEntry(1, e));
    EXPECT_EQ(e.residues, "PEPTIDEKACDEF");
}

TEST(SequenceIonSpectrumTest, IonsAgreeWithTheFragmentIonEngine) {
    for (bool mono : {true, false}) {
        const QString peptide = "LVNELTEFAK";
        SequenceIonChoice choice;
        choice.monoisotopic = mono;
        choice.a = choice.b = choice.y = true;
        const SequenceIonSpectrum s = BuildSequenceIonSpectrum(peptide, choice);
        const FragmentIonTable ions = ComputeFragmentIons(peptide, FragmentMassModel(mono));
        const double h = mono ? kHydrogenMono : kHydrogenAverage;
        const auto has = [&s](double mz, double intensity) {
            for (const SequenceIonPeak& p : s.peaks)
                if (std::abs(p.mz - mz) < 1e-9 && p.intensity == intensity) return true;
            return false;
        };
        EXPECT_EQ(s.peaks.size(), 5u * 10);
        for (int i = 1; i <= ions.residueCount; ++i) {
            SCOPED_TRACE(std::to_string(i) + (mono ? " mono" : " average"));
            EXPECT_TRUE(has(ions.ion(i, kIonB), 50.0));
            EXPECT_TRUE(has(ions.ion(i, kIonB) - 1.0, 25.0));
            EXPECT_TRUE(has(ions.ion(i, kIonB) + h, 10.0));
            EXPECT_TRUE(has(ions.ion(i, kIonA), 10.0));
            EXPECT_TRUE(has(ions.ion(i, kIonY), 10.0));
        }
        // The first y ion is the whole peptide, the weight.
        EXPECT_NEAR(ions.ion(1, kIonY), s.weight, 1e-9);
    }
}

TEST(SequenceIonSpectrumTest, TheLadderAndItsCompanionComeWhateverTheSeries) {
    // Each residue: the ladder and its companion always, then one peak per series chosen.
    struct Case {
        bool a, b, y;
        std::size_t perResidue;
    } cases[] = {{false, false, false, 2}, {false, false, true, 3}, {true, false, false, 3},
                 {false, true, false, 3},  {true, true, false, 4},  {true, true, true, 5}};
    const FragmentIonTable ions = ComputeFragmentIons("PEPTIDE", FragmentMassModel(true));
    const auto drawn = [](const SequenceIonSpectrum& s, double mz, double intensity) {
        return std::any_of(s.peaks.begin(), s.peaks.end(), [&](const SequenceIonPeak& p) {
            return std::abs(p.mz - mz) < 1e-9 && p.intensity == intensity;
        });
    };
    for (const Case& c : cases) {
        SequenceIonChoice choice;
        choice.monoisotopic = true;
        choice.a = c.a;
        choice.b = c.b;
        choice.y = c.y;
        const SequenceIonSpectrum s = BuildSequenceIonSpectrum("PEPTIDE", choice);
        const std::string name =
            std::string(c.a ? "a" : "-") + (c.b ? "b" : "-") + (c.y ? "y" : "-");
        EXPECT_EQ(s.peaks.size(), 7 * c.perResidue) << name;
        for (int i = 1; i <= ions.residueCount; ++i) {
            const double ladder = ions.ion(i, kIonB);
            EXPECT_TRUE(drawn(s, ladder, 50.0)) << name << " " << i;
            EXPECT_TRUE(drawn(s, ladder - 1.0, 25.0)) << name << " " << i;
            EXPECT_EQ(drawn(s, ladder + kHydrogenMono, 10.0), c.b) << name << " " << i;
            EXPECT_EQ(drawn(s, ions.ion(i, kIonA), 10.0), c.a) << name << " " << i;
            EXPECT_EQ(drawn(s, ions.ion(i, kIonY), 10.0), c.y) << name << " " << i;
        }
        // The texts do not depend on the series.
        EXPECT_EQ(s.length, 7) << name;
        EXPECT_NEAR(s.weight, ions.ion(1, kIonY), 1e-9) << name;
        EXPECT_EQ(s.baseIntensity, 50.0) << name;
    }
}
