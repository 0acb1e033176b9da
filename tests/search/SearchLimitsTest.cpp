// The one table of what the outside programs take: read by the programs and by the sheets, a
// refused value named as written.

#include "search/MassmapMatches.h"
#include "search/ParamFile.h"
#include "search/SearchLimits.h"

#include <gtest/gtest.h>

using namespace zar;

namespace {

// Builds a parameter file from the chosen program's defaults, names a database, then writes each
// given entry over it. A case therefore differs from the defaults only in what it passes. The
// results of SetEntryString are not checked here.
CParamFile DefaultFile(const std::vector<std::pair<QString, QString>>& entries,
                       ParamFileType type = ParamFileType::Sorvex) {
    CParamFile file;
    file.LoadDefaults(type);
    // The database is named before the entries are applied, so a case may still replace
    // first_database_name through its own entries.
    file.SetEntryString("first_database_name", "/db/x.fasta");
    for (const auto& [key, value] : entries) file.SetEntryString(key, value);
    return file;
}

}  // namespace

// Both programs' untouched defaults must raise no refusal. The other tests rely on this, since
// they expect one changed entry to give exactly one refusal.
TEST(SearchLimitsTest, TheDefaultFilesAreTaken) {
    for (ParamFileType type : {ParamFileType::Sorvex, ParamFileType::Massmap}) {
        CParamFile file;
        file.LoadDefaults(type);
        EXPECT_TRUE(CheckSearchParams(file, type).empty());
    }
}

// Each case is one key, its text as written into the file, and the whole refusal text expected
// back, with the value quoted exactly as written.
TEST(SearchLimitsTest, RefusedValuesAreNamedAsWritten) {
    struct Case {
        const char* key;
        const char* value;
        QString told;
    } cases[] = {
        {"fragment_ion_tolerance", "25.0000",
         "fragment_ion_tolerance = 25.0000 is out of range (from 0 to 10)"},
        {"peptide_mass_tolerance", "1e-300",
         "peptide_mass_tolerance = 1e-300 is out of range (from 0.0001 to 10)"},
        // Read as written: the sheet's four decimals would make 0.0001 of it.
        {"peptide_mass_tolerance", "0.00009",
         "peptide_mass_tolerance = 0.00009 is out of range (from 0.0001 to 10)"},
        {"add_C_Cysteine", "1500.00004",
         "add_C_Cysteine = 1500.00004 is out of range (from -57 to 1500)"},
        {"num_results", "2147483647", "num_results = 2147483647 is out of range (from 1 to 5000)"},
        {"num_results", "99999999999",
         "num_results = 99999999999 is out of range (from 1 to 5000)"},
        {"enzyme_number", "-3", "enzyme_number = -3 is out of range (from 0 to 24)"},
        {"mass_type_parent", "7", "mass_type_parent = 7 is out of range (from 0 to 1)"},
        {"show_fragment_ions", "yes", "show_fragment_ions = yes is not a number"},
        {"ion_series", "0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1e300 0.0",
         "ion_series = 0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1e300 0.0: the weight of y ions, 1e300, "
         "is out of range (from 0 to 1)"},
        {"protein_mass_filter", "5000 1000",
         "protein_mass_filter = 5000 1000 is no range: the low mass is above the high mass"},
        {"add_W_Tryptophan", "-57.5",
         "add_W_Tryptophan = -57.5 is out of range (from -57 to 1500)"},
        {"num_description_lines", "1e300", "num_description_lines = 1e300 is not a whole number"},
        // The engine's own limits, and values it has no use for.
        {"max_num_internal_cleavage_sites", "8",
         "max_num_internal_cleavage_sites = 8 is out of range (from 1 to 5)"},
        {"match_peak_count", "6", "match_peak_count = 6 is out of range (from 0 to 5)"},
        {"create_output_files", "0", "create_output_files = 0 is out of range (only 1)"},
        {"partial_sequence", "WW1W",
         "partial_sequence = WW1W holds \"1\", which is no residue "
         "letter"},
        {"second_database_name", "/db/y.fasta",
         "second_database_name = /db/y.fasta is not searched: a search reads one database, "
         "first_database_name"},
    };
    // Every case is checked as a Sorvex file that differs from the defaults in one entry only.
    for (const auto& c : cases) {
        const std::vector<ProgramRefusal> refused =
            CheckSearchParams(DefaultFile({{c.key, c.value}}), ParamFileType::Sorvex);
        // ASSERT ends the test at the first case whose count is not one, so front() below is never
        // called on an empty vector.
        ASSERT_EQ(refused.size(), 1u) << c.key << " " << c.value;
        // The refusal's whole text is compared, so any change of wording, range or number
        // formatting in the table fails here.
        EXPECT_EQ(refused.front().Text(), c.told) << refused.front().Text().toStdString();
    }
    // True when a file with this single entry changed raises no refusal at all.
    const auto taken = [](const char* key, const char* value) {
        return CheckSearchParams(DefaultFile({{key, value}}), ParamFileType::Sorvex).empty();
    };
    // A filter of 0 0 (none), one with a low bound alone (a high mass of 0 sets no upper bound)
    // and a range are taken.
    EXPECT_TRUE(taken("protein_mass_filter", "0 0"));
    // A high mass of 0 here is taken, while "5000 1000" above is refused as no range. An upper
    // bound of 0 is therefore not compared against the low mass.
    EXPECT_TRUE(taken("protein_mass_filter", "500 0"));
    EXPECT_TRUE(taken("protein_mass_filter", "500 90000"));
    // Lower-case residue letters are taken, while the digit in "WW1W" above is refused.
    EXPECT_TRUE(taken("partial_sequence", "wwWWw"));
    // Six decimals are taken as they stand. Only the range decides, not the sheet's precision.
    EXPECT_TRUE(taken("add_C_Cysteine", "57.021464"));
    // 0.00015 lies just above the 0.0001 floor and is taken. 0.00009 above is refused, because it
    // is read as written rather than rounded to four decimals first.
    EXPECT_TRUE(taken("peptide_mass_tolerance", "0.00015"));
    // Proteins have masses, the entries of a nucleotide database none: a low bound alone is a
    // filter too.
    for (const char* filter : {"500 90000", "500 0"}) {
        // A reading frame of 9 together with a protein mass filter, with or without an upper
        // bound, must raise exactly one refusal, about the filter.
        const std::vector<ProgramRefusal> nucleotide = CheckSearchParams(
            DefaultFile({{"protein_mass_filter", filter}, {"nucleotide_reading_frame", "9"}}),
            ParamFileType::Sorvex);
        ASSERT_EQ(nucleotide.size(), 1u) << filter;
        // %1 takes the filter exactly as written, so the expected text matches both "500 90000"
        // and "500 0".
        EXPECT_EQ(nucleotide.front().Text(),
                  QStringLiteral("protein_mass_filter = %1 is no filter of a nucleotide database "
                                 "(nucleotide_reading_frame = 9): its entries have no protein "
                                 "mass")
                      .arg(filter));
    }
}

// A file's peptide and fragment tolerances are taken up to 10 either way, as the sheet's fields
// take them; a negative tolerance is none, and a peptide tolerance of 0 would match nothing.
TEST(SearchLimitsTest, TolerancesAboveTenAreNamedByBothPrograms) {
    // An empty told marks a value that must be taken. This lets accepted and refused edges share
    // one table.
    const struct {
        const char* key;
        const char* value;
        QString told;  // empty: taken
    } cases[] = {
        {"peptide_mass_tolerance", "12",
         "peptide_mass_tolerance = 12 is out of range (from 0.0001 to 10)"},
        {"peptide_mass_tolerance", "10.0001",
         "peptide_mass_tolerance = 10.0001 is out of range (from 0.0001 to 10)"},
        {"peptide_mass_tolerance", "-12",
         "peptide_mass_tolerance = -12 is out of range (from 0.0001 to 10)"},
        {"peptide_mass_tolerance", "-5",
         "peptide_mass_tolerance = -5 is out of range (from 0.0001 to 10)"},
        {"peptide_mass_tolerance", "0",
         "peptide_mass_tolerance = 0 is out of range (from 0.0001 to 10)"},
        {"peptide_mass_tolerance", "10.0000", ""},
        {"peptide_mass_tolerance", "0.0001", ""},
        {"fragment_ion_tolerance", "12",
         "fragment_ion_tolerance = 12 is out of range (from 0 to 10)"},
        {"fragment_ion_tolerance", "-12",
         "fragment_ion_tolerance = -12 is out of range (from 0 to 10)"},
        {"fragment_ion_tolerance", "10.0000", ""},
        {"fragment_ion_tolerance", "0.0", ""},
    };
    // The same cases run for both programs, each with its own defaults, so the tolerance limits
    // must be identical for the two.
    for (ParamFileType program : {ParamFileType::Sorvex, ParamFileType::Massmap}) {
        for (const auto& c : cases) {
            const std::vector<ProgramRefusal> refused =
                CheckSearchParams(DefaultFile({{c.key, c.value}}, program), program);
            // Taken: no refusal at all. Refused: exactly one, with this text.
            if (c.told.isEmpty()) {
                EXPECT_TRUE(refused.empty()) << c.key << " " << c.value;
            } else {
                ASSERT_EQ(refused.size(), 1u) << c.key << " " << c.value;
                EXPECT_EQ(refused.front().Text(), c.told);
            }
        }
    }
    // The sheets' fields take what the programs take.
    EXPECT_EQ(SearchParamLimit("peptide_mass_tolerance").high, 10.0);
    EXPECT_EQ(SearchParamLimit("fragment_ion_tolerance").high, 10.0);
}

// Comet searches at most 5 missed cleavages; massmap's own engine takes the sheet's 1 to 12.
// Both search at least one.
TEST(SearchLimitsTest, CleavageSitesAreLimitedByEachProgramsEngine) {
    // Cases name their program, because the cleavage-site limit differs: 1 to 5 for Sorvex, 1 to
    // 12 for Massmap.
    const struct {
        ParamFileType program;
        const char* value;
        QString told;  // empty: taken
    } cases[] = {
        {ParamFileType::Sorvex, "0",
         "max_num_internal_cleavage_sites = 0 is out of range (from 1 to 5)"},
        {ParamFileType::Sorvex, "1", ""},
        {ParamFileType::Sorvex, "5", ""},
        {ParamFileType::Sorvex, "6",
         "max_num_internal_cleavage_sites = 6 is out of range (from 1 to 5)"},
        {ParamFileType::Sorvex, "12",
         "max_num_internal_cleavage_sites = 12 is out of range (from 1 to 5)"},
        {ParamFileType::Massmap, "1", ""},
        {ParamFileType::Massmap, "8", ""},
        {ParamFileType::Massmap, "12", ""},
        {ParamFileType::Massmap, "0",
         "max_num_internal_cleavage_sites = 0 is out of range (from 1 to 12)"},
        {ParamFileType::Massmap, "13",
         "max_num_internal_cleavage_sites = 13 is out of range (from 1 to 12)"},
    };
    // Each file is built with its program's defaults and checked as that program.
    for (const auto& c : cases) {
        const std::vector<ProgramRefusal> refused = CheckSearchParams(
            DefaultFile({{"max_num_internal_cleavage_sites", c.value}}, c.program), c.program);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(refused.empty()) << c.value;
        } else {
            ASSERT_EQ(refused.size(), 1u) << c.value;
            EXPECT_EQ(refused.front().Text(), c.told);
        }
    }
    // The limit's high bound per program must equal the named constants. The cases above pin those
    // constants to 5 and 12.
    EXPECT_EQ(SearchParamLimit("max_num_internal_cleavage_sites", ParamFileType::Sorvex).high,
              kMaxCometCleavageSites);
    EXPECT_EQ(SearchParamLimit("max_num_internal_cleavage_sites", ParamFileType::Massmap).high,
              kMaxMassmapCleavageSites);
}

// Extraction options are checked with the same kind of table. The file name and the flags without
// a number (-Z, -X) raise nothing, and each numbered flag is its letter followed directly by the
// value.
TEST(SearchLimitsTest, ExtractionOptionsAreCheckedByTheSameTable) {
    EXPECT_TRUE(CheckExtractionOptions({"-Z", "-X", "-D/r", "-F10", "-L20", "-E0", "-M1.40", "-I35",
                                        "-B600.00", "-T6000.00", "-C3", "-YPEP", "run.mzML"})
                    .empty());
    // Each option is a letter with its value, and the refusal names the flag with its leading
    // dash, as in "-C = 12".
    const struct {
        const char* option;
        QString told;
    } cases[] = {
        {"-C12", "-C = 12 is out of range (from 0 to 6)"},
        {"-M30", "-M = 30 is out of range (from 0 to 25)"},
        {"-E-5", "-E = -5 is out of range (from 0 to 1e+20)"},
        {"-F2.5", "-F = 2.5 is not a whole number"},
        {"-Bwide", "-B = wide is not a number"},
    };
    // Each option is checked alone, with a run file after it, and must yield exactly one refusal.
    for (const auto& c : cases) {
        const std::vector<ProgramRefusal> refused = CheckExtractionOptions({c.option, "run.mzML"});
        ASSERT_EQ(refused.size(), 1u) << c.option;
        EXPECT_EQ(refused.front().Text(), c.told);
    }
}

TEST(MassmapMatchesTest, TheMatchLineTravelsAndFewMatchesAreTold) {
    // Both start at -1, so the assertions below can only pass if the read assigns them.
    int matched = -1;
    int spectra = -1;
    // Another line precedes the match line, so ReadMassmapMatchLine must find it anywhere in the
    // output, not only on the first line.
    const QString output = "massmap: 588 .out files written\n" + MassmapMatchLine(1, 588) + "\n";
    ASSERT_TRUE(ReadMassmapMatchLine(output, matched, spectra));
    EXPECT_EQ(matched, 1);
    EXPECT_EQ(spectra, 588);
    // Output without a match line is reported as false.
    EXPECT_FALSE(ReadMassmapMatchLine("massmap: 588 .out files written\n", matched, spectra));
    // For 588 spectra the boundary lies between 29 and 30 matches: 29 still counts as almost none,
    // 30 does not.
    EXPECT_TRUE(AlmostNoneMatched(1, 588));
    EXPECT_TRUE(AlmostNoneMatched(29, 588));
    EXPECT_FALSE(AlmostNoneMatched(30, 588));
    EXPECT_FALSE(AlmostNoneMatched(400, 588));
    // No spectra at all is not counted as almost none matched.
    EXPECT_FALSE(AlmostNoneMatched(0, 0));
}
