/*
 * Writes Comet's parameters file from a template and the run's search settings. CometParamsText
 * cuts the template at its enzyme section and sets every key OurValues gives, plus the static
 * additions the template names, keeping each line's trailing # comment. It then appends the keys
 * the template lacks and ends with a fresh enzyme section. ion_series weights are indexed by the
 * letters of kSeriesLetters: a, b and y are scored as their ion box says, d, v and w not at all,
 * and the rest when their weight is positive. CometIonSeriesNote tells where that differs from the
 * weights asked for.
 */
#include "tools/sorvex/CometParams.h"

#include "platform/core/Numbers.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace zar {

namespace {

// Everything from this header on is dropped from the template and written again at the end.
constexpr const char* kEnzymeSection = "[COMET_ENZYME_INFO]";
// Letters whose static additions Comet takes as ours; B, J, X and Z are user-defined residues
// there, so their additions would change what the letters mean.
constexpr const char* kCometStaticLetters = "GASPVTCLINDQKEMOHFRYWU";

using Values = std::vector<std::pair<QString, QString>>;

// The letters of ion_series' weights, in their order.
constexpr const char* kSeriesLetters = "abcdvwxyz";
// The weight index of the series each ion box stands for: a, b and y.
constexpr int kBoxedSeries[3] = {0, 1, 7};

// The ion box (0, 1, 2) of a series, -1 for a series without one.
int BoxOf(int weightIndex) {
    // Example: weight index 7 (y) is box 2, while index 2 (c) has no box.
    for (int box = 0; box < 3; ++box)
        if (kBoxedSeries[box] == weightIndex) return box;
    return -1;
}

// Indexes 3, 4 and 5 are the series that no use_*_ions key of OurValues stands for.
bool CometKnowsSeries(int weightIndex) {
    return weightIndex != 3 && weightIndex != 4 && weightIndex != 5;  // d, v, w
}

// A number of the settings to its last digit (57.021464, 0.00015), as the file wrote it.
QString Mass(double value) {
    return QString::fromStdString(DoubleToText(value));
}

Values OurValues(const SearchParamsFile& p, const CometRunShape& shape) {
    const double bin = CometFragmentBin(p);
    // A bin of 0.5 or more counts as low resolution, which sets the bin offset to 0.4 and
    // theoretical_fragment_ions to 1; e.g. a fragment tolerance of 1.0005 is low resolution, 0.02
    // is high.
    const bool lowResolution = bin >= 0.5;
    // The same test decides at the end whether the enzyme section gets a row 1, so
    // search_enzyme_number 1 always has its enzyme written.
    const bool enzyme = p.enzymeNumber > 0 && !p.enzyme.name.isEmpty();
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Keys the template lacks are appended in this order.
    Values v = {
        {"decoy_search", "0"},
        {"num_threads", "0"},
        {"peptide_mass_tolerance", Mass(p.peptideTolerance)},
        {"peptide_mass_units", "0"},  // mass units, as ours
        {"mass_type_parent", flag(p.monoParent)},
        {"mass_type_fragment", flag(p.monoFragment)},
        {"precursor_tolerance_type", "0"},  // on (M+H)+, as ours
        {"isotope_error", "0"},
        {"search_enzyme_number", enzyme ? "1" : "0"},
        {"search_enzyme2_number", "0"},
        {"num_enzyme_termini", "2"},
        {"allowed_missed_cleavage", QString::number(p.cleavageSites)},
        // The file limits each modification alone, not their sum.
        {"max_variable_mods_in_peptide",
         QString::number(p.maxDifferentialPerMod * static_cast<int>(p.differential.size()))},
        {"require_variable_mod", "0"},
        {"fragment_bin_tol", Mass(bin)},
        {"fragment_bin_offset", lowResolution ? "0.4" : "0.0"},
        {"theoretical_fragment_ions", lowResolution ? "1" : "0"},
        {"use_A_ions", flag(CometScoresSeries(p, 0))},
        {"use_B_ions", flag(CometScoresSeries(p, 1))},
        {"use_C_ions", flag(CometScoresSeries(p, 2))},
        {"use_X_ions", flag(CometScoresSeries(p, 6))},
        {"use_Y_ions", flag(CometScoresSeries(p, 7))},
        {"use_Z_ions", flag(CometScoresSeries(p, 8))},
        // ion_series holds no neutral-loss switch: its first three numbers are the ion boxes.
        {"use_NL_ions", "0"},
        {"output_sqtstream", "0"},
        {"output_sqtfile", "0"},
        {"output_txtfile", "1"},
        {"output_pepxmlfile", "0"},
        {"output_percolatorfile", "0"},
        {"print_expect_score", "0"},
        {"num_output_lines", QString::number(shape.outputLines)},
        // Comet shows them in its own result files only: sorvex27 writes them.
        {"show_fragment_ions", "0"},
        {"sample_enzyme_number", enzyme ? "1" : "0"},
        {"scan_range", "0 0"},
        {"precursor_charge", "0 0"},
        {"override_charge", "0"},
        {"ms_level", "2"},
        {"activation_method", "ALL"},
        {"digest_mass_range", QCFormat("%.4f %.4f", shape.lowestMH, shape.highestMH)},
        {"peptide_length_range", "1 63"},
        {"num_results", QString::number(shape.keptHits)},
        {"max_duplicate_proteins", "-1"},
        {"skip_researching", "1"},
        {"max_fragment_charge", "3"},
        {"max_precursor_charge", QString::number(kCometHighestCharge)},
        {"nucleotide_reading_frame", QString::number(p.readingFrame)},
        {"clip_nterm_methionine", "0"},
        {"spectrum_batch_size", QString::number(shape.spectrumBatch)},
        {"equal_I_and_L", "1"},
        {"output_suffix", ""},
        {"mass_offsets", ""},
        {"precursor_NL_ions", ""},
        {"minimum_peaks", QString::number(kCometFewestPeaks)},
        {"minimum_intensity", "0"},
        {"remove_precursor_peak", flag(p.removePrecursorPeak)},
        {"clear_mz_range", "0.0 0.0"},
        {"add_Cterm_peptide", Mass(p.cTermPeptide)},
        {"add_Nterm_peptide", Mass(p.nTermPeptide)},
        {"add_Cterm_protein", Mass(p.cTermProtein)},
        {"add_Nterm_protein", Mass(p.nTermProtein)},
    };
    // Every slot up to kCometVariableMods is written, so no variable_mod line of the template
    // keeps its own value; a slot past the run's modifications gets 0.0 on X.
    for (int i = 0; i < kCometVariableMods; ++i) {
        QString mod = QStringLiteral("0.0 X 0 3 -1 0 0 0.0");
        // No residue may carry a modification when each may be on none.
        if (i < static_cast<int>(p.differential.size()) && p.maxDifferentialPerMod > 0) {
            const SearchDifferentialMod& d = p.differential[static_cast<size_t>(i)];
            // Example: on residues M with at most 2 per modification, the line reads "<mass> M 0 2
            // -1 0 0 0.0".
            mod = QStringLiteral("%1 %2 0 %3 -1 0 0 0.0")
                      .arg(Mass(d.mass), d.residues)
                      .arg(p.maxDifferentialPerMod);
        }
        // The keys run variable_mod01, variable_mod02 and so on.
        v.emplace_back(QCFormat("variable_mod%02d", i + 1), mod);
    }
    return v;
}

// The key of a "key = value" line, empty for comments and other lines.
QString KeyOf(const QString& line) {
    const QString trimmed = line.trimmed();
    // Section headers and comment lines hold no key, so they are never rewritten.
    if (trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char('['))) return {};
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    // The key is the text before the first '=', trimmed; a line that starts with '=' has none.
    return equals > 0 ? trimmed.left(equals).trimmed() : QString();
}

// The key of the template that holds the static addition of a residue letter.
QString StaticKeyFor(const QStringList& lines, QChar letter) {
    // Only a key already in the template is found, the first one starting with add_<letter>_; a
    // letter without such a line gets no static addition line at all.
    const QString prefix = QStringLiteral("add_%1_").arg(letter);
    for (const QString& line : lines) {
        const QString key = KeyOf(line);
        if (key.startsWith(prefix)) return key;
    }
    return {};
}

}  // namespace

// Example: y with its box at 0 is not scored whatever its weight, while c with weight 0.5 is
// scored.
bool CometScoresSeries(const SearchParamsFile& p, int weightIndex) {
    if (weightIndex < 0 || weightIndex >= static_cast<int>(p.ionWeights.size()) ||
        !CometKnowsSeries(weightIndex))
        return false;
    const int box = BoxOf(weightIndex);
    if (box >= 0) return p.ionBoxes[static_cast<size_t>(box)] > 0;
    return p.ionWeights[static_cast<size_t>(weightIndex)] > 0.0;
}

QString CometIonSeriesNote(const SearchParamsFile& p) {
    QStringList told;
    for (int i = 0; i < static_cast<int>(p.ionWeights.size()); ++i) {
        const double weight = p.ionWeights[static_cast<size_t>(i)];
        const QChar letter = QLatin1Char(kSeriesLetters[i]);
        const QString shown = QString::fromStdString(DoubleToText(weight));
        const int box = BoxOf(i);
        if (!CometKnowsSeries(i)) {
            // d, v and w are told only when the user asked for them with a positive weight.
            if (weight > 0.0)
                told << QStringLiteral(
                            "%1 ions (weight %2) are not scored: Comet has no such "
                            "series")
                            .arg(letter)
                            .arg(shown);
        } else if (!CometScoresSeries(p, i)) {
            // An unboxed series Comet knows goes unscored only at a weight of zero or less, which
            // asks for nothing, so only boxed ones are told here.
            if (box >= 0 && weight > 0.0)
                told << QStringLiteral(
                            "%1 ions are not scored: their box (number %2) is %3, "
                            "their weight %4 is not used")
                            .arg(letter)
                            .arg(box + 1)
                            .arg(p.ionBoxes[static_cast<size_t>(box)])
                            .arg(shown);
        } else if (weight != 1.0 && !(box >= 0 && weight == 0.0)) {
            // A ticked box with a weight of 0 is how the sheet writes a boxed series: the box
            // decides, and nothing of the user's is left undone.
            told << QStringLiteral(
                        "%1 ions are scored at full weight, not %2 (Comet scores a "
                        "series fully or not at all)")
                        .arg(letter)
                        .arg(shown);
        }
    }
    // Empty when every series is scored just as its weight and box ask.
    if (told.isEmpty()) return {};
    return QStringLiteral("ion_series = %1: %2")
        .arg(p.IonSeriesText(), told.join(QStringLiteral("; ")));
}

double CometFragmentBin(const SearchParamsFile& params) {
    // A tolerance of zero or less falls back to Comet's default bin.
    return params.fragmentTolerance > 0.0 ? params.fragmentTolerance : kCometDefaultFragmentBin;
}

QString CometParamsText(const QString& templateText, const SearchParamsFile& p,
                        const CometRunShape& shape) {
    QStringList lines = templateText.split(QLatin1Char('\n'));
    // Only a line that is exactly the header, with nothing around it, marks the section.
    const qsizetype section = lines.indexOf(QString::fromLatin1(kEnzymeSection));
    if (section >= 0) lines = lines.mid(0, section);
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();

    Values values = OurValues(p, shape);
    // The user-defined letters are set to zero only where the template has a line for them; no
    // line is added for a letter the template lacks.
    for (char letter : QByteArray("BJXZ")) {
        const QString key = StaticKeyFor(lines, QLatin1Char(letter));
        if (!key.isEmpty()) values.emplace_back(key, Mass(0.0));
    }
    for (const char* letter = kCometStaticLetters; *letter; ++letter) {
        const QString key = StaticKeyFor(lines, QLatin1Char(*letter));
        // staticResidue is indexed by the letter's place in the alphabet, with A at 0.
        if (!key.isEmpty())
            values.emplace_back(key, Mass(p.staticResidue[static_cast<size_t>(*letter - 'A')]));
    }
    std::vector<bool> used(values.size(), false);
    for (QString& line : lines) {
        const QString key = KeyOf(line);
        if (key.isEmpty()) continue;
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].first != key) continue;
            // A trailing comment is kept: "num_threads = 4 # threads" becomes "num_threads = 0   #
            // threads".
            const qsizetype hash = line.indexOf(QLatin1Char('#'));
            const QString comment = hash >= 0 ? QStringLiteral("   ") + line.mid(hash) : QString();
            line = key + QStringLiteral(" = ") + values[i].second + comment;
            // used is not checked before a match, so a key the template holds twice gets both of
            // its lines rewritten with the same value.
            used[i] = true;
            break;
        }
    }
    for (size_t i = 0; i < values.size(); ++i)
        if (!used[i]) lines << values[i].first + QStringLiteral(" = ") + values[i].second;

    lines << QString() << QString::fromLatin1(kEnzymeSection);
    // Row 0 is written in every file, so search_enzyme_number 0 always has a row to name.
    lines << QStringLiteral("0.  No_enzyme              0      -           -");
    if (p.enzymeNumber > 0 && !p.enzyme.name.isEmpty()) {
        const auto orDash = [](const QString& r) { return r.isEmpty() ? QStringLiteral("-") : r; };
        // Empty cleavage or blocking residues are written as "-", so no column of the row is left
        // blank.
        lines << QStringLiteral("1.  %1  %2  %3  %4")
                     .arg(p.enzyme.name)
                     .arg(p.enzyme.sense)
                     .arg(orDash(p.enzyme.cleavage), orDash(p.enzyme.blocking));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace zar
