/*
 * Builds, line by line, the default texts of the sorvex, massmap and buildix parameter files and
 * the list of static-modification entry names, from tables of entries, residues and enzymes. Each
 * text is a block of lines registered at a first text id, and ParamDefaultText finds an id's line
 * by its offset in the block that holds it. The blocks are built once, on first use, and stay for
 * the program's life. InfoOf gives each file type its fixed names, prompts, enzyme section header
 * and id range.
 */
#include "search/DefaultParamTexts.h"

#include <QStringList>

#include <vector>

namespace zar {
namespace {

// Comment columns (from 0) of the default texts.
constexpr int kSearchCommentColumn = 39;
// Column the "; " of a residue or terminus line is padded to; key and value are never cut, so a
// longer "key = value" pushes its comment further right.
constexpr int kModificationCommentColumn = 41;
constexpr int kWideCommentColumn = 42;           // add_F_Phenylalanine in the search files
constexpr int kReadingFramesCommentColumn = 49;  // buildix nucleotide_reading_frames

// Enzyme row columns of the default texts.
constexpr int kRowNumberWidth = 4;
constexpr int kRowNameWidth = 23;
constexpr int kRowSenseWidth = 7;
constexpr int kRowCleaveWidth = 12;

// One "key = value" line; column matters only when comment is set.
struct DefaultEntry {
    const char* key;
    const char* value;
    const char* comment;  // nullptr: no comment
    int column;
};

// Example: "show_fragment_ions = 0" is 22 characters, is padded to column 39, and is followed by
// "; 0=no, 1=yes". Every line ends with its own '\n'.
QString EntryLine(const char* key, const char* value, const char* comment, int column) {
    QString line = QString::fromLatin1(key) + QStringLiteral(" = ") + QString::fromLatin1(value);
    if (comment) {
        line = line.leftJustified(column) + QStringLiteral("; ") + QString::fromLatin1(comment);
    }
    return line + QLatin1Char('\n');
}

// One blank stands for the empty value of the two sequence filters ("key =  ").
const DefaultEntry kSearchEntries[] = {
    {"first_database_name", "C:\\veltrix\\database\\horse.fasta", nullptr, 0},
    {"second_database_name", "", nullptr, 0},
    {"peptide_mass_tolerance", "1.000", nullptr, 0},
    {"ion_series", "0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0", nullptr, 0},
    {"fragment_ion_tolerance", "0.0000", "leave at 0.0 unless you have real poor data",
     kSearchCommentColumn},
    {"num_output_lines", "12", "# peptide results to show", kSearchCommentColumn},
    {"num_results", "500", "# results to store", kSearchCommentColumn},
    {"num_description_lines", "5", "# full protein descriptions to show for top N peptides",
     kSearchCommentColumn},
    {"show_fragment_ions", "0", "0=no, 1=yes", kSearchCommentColumn},
    {"print_duplicate_references", "0", "0=no, 1=yes", kSearchCommentColumn},
    {"enzyme_number", "0", nullptr, 0},
    {"max_num_differential_AA_per_mod", "4", "max # of modified AA per diff. mod in a peptide",
     kSearchCommentColumn},
    {"diff_search_options", "0.0 S 0.0 C 0.0 X", nullptr, 0},
    {"nucleotide_reading_frame", "0",
     "0=protein db, 1-6, 7 = forward three, 8-reverse three, 9=all six", kSearchCommentColumn},
    {"mass_type_parent", "0", "0=average masses, 1=monoisotopic masses", kSearchCommentColumn},
    {"mass_type_fragment", "0", "0=average masses, 1=monoisotopic masses", kSearchCommentColumn},
    {"remove_precursor_peak", "0", "0=no, 1=yes", kSearchCommentColumn},
    {"ion_cutoff_percentage", "0.0", "prelim. score cutoff % as a decimal number i.e. 0.30 for 30%",
     kSearchCommentColumn},
    {"max_num_internal_cleavage_sites", "2", "maximum value is 5", kSearchCommentColumn},
    {"protein_mass_filter", "0 0", "enter protein mass min & max value ( 0 for both = unused)",
     kSearchCommentColumn},
    {"match_peak_count", "0", "number of auto-detected peaks to try matching (max 5)",
     kSearchCommentColumn},
    {"match_peak_allowed_error", "1", " number of allowed errors in matching auto-detected peaks",
     kSearchCommentColumn},
    {"match_peak_tolerance", "1.0", "mass tolerance for matching auto-detected peaks",
     kSearchCommentColumn},
    {"create_output_files", "1", "0=no, 1=yes", kSearchCommentColumn},
    {"partial_sequence", " ", nullptr, 0},
    {"sequence_header_filter", " ", nullptr, 0},
};

// The numbers match the defaults of BuildixSettings: enzyme 1, masses 700 and 3500, 2 cleavage
// sites and 4 per modification.
const DefaultEntry kBuildixEntries[] = {
    {"database_name", "", nullptr, 0},
    {"sort_directory", "c:\\temp", nullptr, 0},
    {"sort_program", "sort.exe", nullptr, 0},
    {"enzyme_number", "1", nullptr, 0},
    {"protein_or_nucleotide_dbase", "0", "0=protein, 1=nucleotide", kSearchCommentColumn},
    {"nucleotide_reading_frames", "0", "0=none, 1=3 forward, 2=3 reverse, 3=both",
     kReadingFramesCommentColumn},
    {"use_mono/avg_masses", "0", "0=average masses, 1=monoisotopic masses", kSearchCommentColumn},
    {"min_peptide_mass", "700", nullptr, 0},
    {"max_peptide_mass", "3500", nullptr, 0},
    {"max_num_internal_cleavage_sites", "2", "maximum value is 5; for enzyme search",
     kSearchCommentColumn},
    {"max_num_differential_AA_per_mod", "4", "max # of modified AA per diff. mod in a peptide",
     kSearchCommentColumn},
    {"diff_search_options", "0.0000 M 0.0000 C 0.0000 X", nullptr, 0},
};

// The masses are kept as text, so they are written exactly as listed and not through number
// formatting.
struct ResidueEntry {
    char letter;
    const char* name;
    const char* average;
    const char* mono;
};

// In the order of the static-modification table.
const ResidueEntry kResidues[] = {
    {'G', "Glycine", "57.0519", "57.02146"},
    {'A', "Alanine", "71.0788", "71.03711"},
    {'S', "Serine", "87.0782", "87.02303"},
    {'P', "Proline", "97.1167", "97.05276"},
    {'V', "Valine", "99.1326", "99.06841"},
    {'T', "Threonine", "101.1051", "101.04768"},
    {'C', "Cysteine", "103.1388", "103.00919"},
    {'L', "Leucine", "113.1594", "113.08406"},
    {'I', "Isoleucine", "113.1594", "113.08406"},
    {'X', "LorI", "113.1594", "113.08406"},
    {'N', "Asparagine", "114.1038", "114.04293"},
    {'O', "Ornithine", "114.1472", "114.07931"},
    {'B', "avg_NandD", "114.5962", "114.53494"},
    {'D', "Aspartic_Acid", "115.0886", "115.02694"},
    {'Q', "Glutamine", "128.1307", "128.05858"},
    {'K', "Lysine", "128.1741", "128.09496"},
    {'Z', "avg_QandE", "128.6231", "128.55059"},
    {'E', "Glutamic_Acid", "129.1155", "129.04259"},
    {'M', "Methionine", "131.1926", "131.04049"},
    {'H', "Histidine", "137.1411", "137.05891"},
    {'F', "Phenylalanine", "147.1766", "147.06841"},
    {'R', "Arginine", "156.1875", "156.10111"},
    {'Y', "Tyrosine", "163.1760", "163.06333"},
    {'W', "Tryptophan", "186.2132", "186.07931"},
};

// sense is written as a number in its own column.
struct EnzymeDefault {
    const char* name;
    int sense;
    const char* cleave;
    const char* block;
};

// A row's number is its index here, so 17 rows numbered 0 to 16, and enzyme_number refers to these
// positions.
const EnzymeDefault kEnzymes[] = {
    {"No_Enzyme", 0, "-", "-"},
    {"Trypsin", 1, "KR", "-"},
    {"Trypsin_modified", 1, "KRLNH", "-"},
    {"Chymotrypsin", 1, "FWYL", "-"},
    {"Chymotrypsin_modified", 1, "FWY", "P"},
    {"Clostripain", 1, "R", "-"},
    {"Cyanogen_Bromide", 1, "M", "-"},
    {"IodosoBenzoate", 1, "W", "-"},
    {"Proline_Endopept", 1, "P", "-"},
    {"Staph_Protease", 1, "E", "-"},
    {"Trypsin_K", 1, "K", "P"},
    {"Trypsin_R", 1, "R", "P"},
    {"GluC", 1, "ED", "-"},
    {"LysC", 1, "K", "-"},
    {"AspN", 0, "D", "-"},
    {"Elastase", 1, "ALIV", "P"},
    {"Elastase/Tryp/Chymo", 1, "ALIVKRWFY", "P"},
};

// Index of the row whose name the buildix text writes differently (Chymotryp_modified).
constexpr int kBuildixChymotrypsinRow = 4;

// Example: 'G' and "Glycine" give "add_G_Glycine".
QString ResidueKey(const ResidueEntry& r) {
    return QStringLiteral("add_%1_%2")
        .arg(QChar::fromLatin1(r.letter))
        .arg(QString::fromLatin1(r.name));
}

// For 'G' the comment reads "added to G - avg.  57.0519, mono.  57.02146": the widths 8 and 9
// right-align the two masses. With wideFLine only the 'F' line moves to column 42.
QStringList ResidueLines(bool wideFLine) {
    QStringList lines;
    for (const ResidueEntry& r : kResidues) {
        // Ornithine's comment was always written "mono" without the point.
        const char* mono = r.letter == 'O' ? "mono " : "mono.";
        const QString comment = QStringLiteral("added to %1 - avg. %2, %3 %4")
                                    .arg(QChar::fromLatin1(r.letter))
                                    .arg(QString::fromLatin1(r.average), 8)
                                    .arg(QString::fromLatin1(mono))
                                    .arg(QString::fromLatin1(r.mono), 9);
        const int column =
            (wideFLine && r.letter == 'F') ? kWideCommentColumn : kModificationCommentColumn;
        // The same 24 residues and order as StaticModificationNames, with every value 0.0000.
        lines << EntryLine(ResidueKey(r).toLatin1().constData(), "0.0000",
                           comment.toLatin1().constData(), column);
    }
    return lines;
}

// Example: row 1 is "1." padded to 4, "Trypsin" padded to 23, "1" padded to 7, "KR" padded to 12,
// then "-".
QStringList EnzymeRows(bool buildix) {
    QStringList rows;
    int number = 0;
    for (const EnzymeDefault& e : kEnzymes) {
        QString name = QString::fromLatin1(e.name);
        // Only the buildix text renames row 4.
        if (buildix && number == kBuildixChymotrypsinRow)
            name = QStringLiteral("Chymotryp_modified");
        // A name too long for its column is followed by a single blank.
        name = name.size() >= kRowNameWidth - 2 ? name + QLatin1Char(' ')
                                                : name.leftJustified(kRowNameWidth);
        rows << QStringLiteral("%1.").arg(number).leftJustified(kRowNumberWidth) + name +
                    QString::number(e.sense).leftJustified(kRowSenseWidth) +
                    QString::fromLatin1(e.cleave).leftJustified(kRowCleaveWidth) +
                    QString::fromLatin1(e.block) + QLatin1Char('\n');
        ++number;
    }
    return rows;
}

// The two search files differ only in the section headers and in massmap leaving out num_results.
QStringList SearchDefaults(bool massmap) {
    QStringList lines;
    lines << (massmap ? QStringLiteral("[MASSMAP]\n") : QStringLiteral("[SORVEX]\n"));
    for (const DefaultEntry& e : kSearchEntries) {
        if (massmap && qstrcmp(e.key, "num_results") == 0) continue;
        lines << EntryLine(e.key, e.value, e.comment, e.column);
    }
    lines << QStringLiteral("\n");
    // Unlike the other terminus lines, the first one puts its comment at column 39.
    lines << EntryLine("add_Cterm_peptide", "0.0000", "added to each peptide C-terminus",
                       kSearchCommentColumn);
    lines << EntryLine("add_Cterm_protein", "0.0000", "added to each protein C-terminus",
                       kModificationCommentColumn);
    lines << EntryLine("add_Nterm_peptide", "0.0000", "added to each peptide N-terminus",
                       kModificationCommentColumn);
    lines << EntryLine("add_Nterm_protein", "0.0000", "added to each protein N-terminus",
                       kModificationCommentColumn);
    lines << ResidueLines(true);
    lines << QStringLiteral("\n");
    lines << (massmap ? QStringLiteral("[MASSMAP_ENZYME_INFO]\n")
                      : QStringLiteral("[SORVEX_ENZYME_INFO]\n"));
    lines << EnzymeRows(false);
    return lines;
}

// The buildix text has only the two peptide-terminus lines, no protein ones, and its enzyme
// section uses the sorvex header, as InfoOf's buildix entry expects.
QStringList BuildixDefaults() {
    QStringList lines;
    lines << QStringLiteral("[BUILDIX]\n");
    for (const DefaultEntry& e : kBuildixEntries)
        lines << EntryLine(e.key, e.value, e.comment, e.column);
    lines << QStringLiteral("\n");
    lines << EntryLine("add_Cterm_peptide", "0.0000",
                       "added to C-terminus (peptide mass & all Y\"-ions)", kSearchCommentColumn);
    lines << EntryLine("add_Nterm_peptide", "0.0000", "added to N-terminus (B-ions)",
                       kModificationCommentColumn);
    lines << ResidueLines(false);
    lines << QStringLiteral("\n");
    lines << QStringLiteral("[SORVEX_ENZYME_INFO]\n");
    lines << EnzymeRows(true);
    return lines;
}

// Four terminus names, then the 24 residues: 28 names in the order of the static-modification
// table.
QStringList StaticModificationNames() {
    QStringList names = {QStringLiteral("add_Cterm_peptide"), QStringLiteral("add_Cterm_protein"),
                         QStringLiteral("add_Nterm_peptide"), QStringLiteral("add_Nterm_protein")};
    for (const ResidueEntry& r : kResidues) names << ResidueKey(r);
    return names;
}

// first is the text id of texts[0]; each later line takes the next id.
struct TextBlock {
    int first;
    QStringList texts;
};

// A function-local static, so the blocks are built on the first call only and then shared.
const std::vector<TextBlock>& Blocks() {
    static const std::vector<TextBlock> blocks = {
        {kStaticModificationNamesFirst, StaticModificationNames()},
        {kSorvexDefaultsFirst, SearchDefaults(false)},
        {kMassmapDefaultsFirst, SearchDefaults(true)},
        {kBuildixDefaultsFirst, BuildixDefaults()},
    };
    return blocks;
}

}  // namespace

// The first block whose range holds id gives the line; an id in no block gives an empty string.
// Example: kSorvexDefaultsFirst + 1 is the first_database_name line, as index 0 holds the
// "[SORVEX]" header.
QString ParamDefaultText(int id) {
    for (const TextBlock& block : Blocks()) {
        const int index = id - block.first;
        if (index >= 0 && index < block.texts.size()) return block.texts[index];
    }
    return QString();
}

// Each record is built once. Sorvex, and any value the switch does not list, gets the sorvex
// record.
const ParamFileInfo& InfoOf(ParamFileType type) {
    static const ParamFileInfo kSorvex = {
        "sorvex.params",
        "sorvex",
        "Sorvex search",
        "Your Sorvex Search parameters file (sorvex.params) will be overwritten. Is this OK?\n",
        "[SORVEX_ENZYME_INFO]",
        kSorvexDefaultsFirst,
        kSorvexDefaultsEnd};
    static const ParamFileInfo kMassmap = {
        "massmap.params",
        "massmap",
        "Peptide Mapping",
        "Your Peptide Mapping parameters file (massmap.params) will be overwritten. Is this OK?\n",
        "[MASSMAP_ENZYME_INFO]",
        kMassmapDefaultsFirst,
        kMassmapDefaultsEnd};
    static const ParamFileInfo kBuildix = {
        "buildix.params",
        "buildix",
        "Database Indexer",
        "Your Buildix parameters file (buildix.params) will be overwritten. Is this OK?\n",
        "[SORVEX_ENZYME_INFO]",
        kBuildixDefaultsFirst,
        kBuildixDefaultsEnd};
    switch (type) {
        case ParamFileType::Massmap:
            return kMassmap;
        case ParamFileType::Buildix:
            return kBuildix;
        case ParamFileType::Sorvex:
            break;
    }
    return kSorvex;
}

}  // namespace zar
