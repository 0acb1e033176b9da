/*
 * Checks a search program's parameter file and the extraction programs' option words against
 * tables of ProgramLimit rows, collecting one ProgramRefusal for each refused value, which keeps
 * the value as written and the reason. CheckSearchParams first runs every table row through
 * CheckValue. It then runs the checks of composite or special values in a fixed order: ion_series,
 * diff_search_options, the static modifications, protein_mass_filter, partial_sequence,
 * second_database_name and the enzyme row. CheckExtractionOptions matches each "-X<value>" word by
 * its letter. The tables are function-local statics built on first use, and the two programs'
 * tables differ only in the cleavage-site row. A lookup of a key the tables lack asserts and then
 * falls back to the table's first row.
 */
#include "search/SearchLimits.h"

#include "search/BuildixSettings.h"
#include "search/ModificationTables.h"
#include "search/ParamFile.h"

#include "document/EnzymeTable.h"
#include "document/Settings.h"
#include "platform/core/Numbers.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace zar {

namespace {

// The high end of a limit that has none: Number prints it as "any", and RangeText words such a
// limit "0 or more" or "above 0".
constexpr double kUnbounded = std::numeric_limits<double>::max();
// The programs read whole numbers as an int.
constexpr double kLargestWhole = 2147483647.0;
// CheckEnzyme tries these sections in this order, and a row read from either one is enough for the
// enzyme number to pass.
constexpr const char* kEnzymeSections[] = {"[SORVEX_ENZYME_INFO]", "[MASSMAP_ENZYME_INFO]"};
// The nine weights of ion_series, after its three neutral-loss switches.
constexpr const char* kIonWeightNames[] = {"a", "b", "c", "d", "v", "w", "x", "y", "z"};
// Words of ion_series that are checked: a value with fewer words is refused whole, and words past
// the twelfth are not looked at.
constexpr int kIonSeriesCount = 12;

// "%.15g" prints up to 15 significant digits without trailing zeros, so 0.0001 shows as "0.0001"
// and kMaxThreshold as "1e+20".
QString Number(double value) {
    if (value == kUnbounded) return QStringLiteral("any");
    return QCFormat("%.15g", value);
}

// Splits on any run of whitespace and drops empty parts, so "  1  2 " gives two words and a blank
// text gives none.
QStringList ValueWords(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

ProgramRefusal Refusal(const QString& key, const QString& text, const QString& reason) {
    return {key, text, reason};
}

// The value of one word as a program reads it, as written: false with the reason when the word
// is no number the limit takes.
bool CheckWord(const ProgramLimit& limit, const QString& word, QString& reason) {
    double value = 0.0;
    // A word that fails the integer parse but still reads as a finite double is told apart as "not
    // a whole number"; the second parse only chooses the reason.
    if (limit.whole) {
        long long whole = 0;
        if (!ParseInt(word, whole)) {
            double any = 0.0;
            reason = ParseDouble(word, any) && std::isfinite(any)
                         ? QStringLiteral("is not a whole number")
                         : QStringLiteral("is not a number");
            return false;
        }
        value = static_cast<double>(whole);
    } else if (!ParseDouble(word, value) || !std::isfinite(value)) {
        reason = QStringLiteral("is not a number");
        return false;
    }
    // Takes checks the bounds, and for whole limits the fraction, once more. For example 25
    // against fragment_ion_tolerance (0 to 10) gives "is out of range (from 0 to 10)".
    if (limit.Takes(value)) return true;
    reason = QStringLiteral("is out of range (%1)").arg(limit.RangeText());
    return false;
}

// A key the file lacks, or holds blank, is not refused: the program's own default applies to it.
// The trimmed value is checked as a single word.
void CheckValue(const CParamFile& file, const ProgramLimit& limit,
                std::vector<ProgramRefusal>& refusals) {
    QString text;
    const QString key = QString::fromLatin1(limit.key);
    if (!file.GetEntryString(key, text) || text.trimmed().isEmpty()) return;
    text = text.trimmed();
    QString reason;
    if (!CheckWord(limit, text, reason)) refusals.push_back(Refusal(key, text, reason));
}

// Only the first word that fails is told, with its position named. The refusal keeps the whole
// trimmed value as its text.
void CheckIonSeries(const CParamFile& file, std::vector<ProgramRefusal>& refusals) {
    QString text;
    if (!file.GetEntryString(QStringLiteral("ion_series"), text) || text.trimmed().isEmpty())
        return;
    const QStringList words = ValueWords(text);
    const QString key = QStringLiteral("ion_series");
    // For example a value of 11 words gives "has 11 numbers, not 12".
    if (words.size() < kIonSeriesCount) {
        refusals.push_back(Refusal(
            key, text.trimmed(),
            QStringLiteral("has %1 numbers, not %2").arg(words.size()).arg(kIonSeriesCount)));
        return;
    }
    // The three switches take only 0 or 1. The weights take any number from 0 to kMaxIonWeight and
    // need not be whole.
    const ProgramLimit flag{"ion_series", 0.0, 1.0, false, true};
    const ProgramLimit weight{"ion_series", 0.0, kMaxIonWeight};
    for (int i = 0; i < kIonSeriesCount; ++i) {
        QString reason;
        if (CheckWord(i < 3 ? flag : weight, words[i], reason)) continue;
        // For i = 10, the weight name is kIonWeightNames[7], "y", so the reason reads "the weight
        // of y ions".
        const QString which =
            i < 3 ? QStringLiteral("neutral-loss switch %1").arg(i + 1)
                  : QStringLiteral("weight of %1 ions").arg(QLatin1String(kIonWeightNames[i - 3]));
        refusals.push_back(Refusal(
            key, text.trimmed(), QStringLiteral(": the %1, %2, %3").arg(which, words[i], reason)));
        return;
    }
}

// The value is read as pairs of a mass and a residue word. Only the masses are checked, and the
// residue word names the pair in the reason. The loop stops before an odd trailing word and after
// kDifferentialCount pairs: with the words "16.0 M 0.0" only the first pair is checked.
void CheckDifferential(const CParamFile& file, std::vector<ProgramRefusal>& refusals) {
    QString text;
    if (!file.GetEntryString(QStringLiteral("diff_search_options"), text)) return;
    const QStringList words = ValueWords(text);
    const ProgramLimit& mass = ModificationMassLimit();
    for (qsizetype i = 0; i + 1 < words.size() && i / 2 < ModificationTables::kDifferentialCount;
         i += 2) {
        QString reason;
        if (CheckWord(mass, words[i], reason)) continue;
        refusals.push_back(Refusal(
            QStringLiteral("diff_search_options"), text.trimmed(),
            QStringLiteral(": the mass of %1, %2, %3").arg(words[i + 1], words[i], reason)));
        return;
    }
}

void CheckStatic(const CParamFile& file, std::vector<ProgramRefusal>& refusals) {
    // A default-constructed table, used here only for the names of the static entries.
    const ModificationTables tables;
    const ProgramLimit& mass = ModificationMassLimit();
    for (int i = 0; i < ModificationTables::kStaticCount; ++i) {
        const QString name = tables.GetStaticName(i);
        // A residue's key is found by its letter ("add_C_"), whatever follows it.
        const QString key = i < ModificationTables::kFirstResidueEntry ? name : name.left(6);
        QString text;
        if (!file.GetEntryString(key, text) || text.trimmed().isEmpty()) continue;
        QString reason;
        // The refusal names the table's full key, even when the file's key differs after the
        // residue letter.
        if (!CheckWord(mass, text.trimmed(), reason))
            refusals.push_back(Refusal(name, text.trimmed(), reason));
    }
}

void CheckProteinMassFilter(const CParamFile& file, std::vector<ProgramRefusal>& refusals) {
    QString text;
    if (!file.GetEntryString(QStringLiteral("protein_mass_filter"), text)) return;
    const QStringList words = ValueWords(text);
    if (words.isEmpty()) return;
    const QString key = QStringLiteral("protein_mass_filter");
    // Any mass from 0 upward is a number here; the order of the two masses is checked only after
    // both have parsed.
    const ProgramLimit mass{"protein_mass_filter", 0.0, kUnbounded};
    double masses[2] = {};
    for (int i = 0; i < 2; ++i) {
        QString reason;
        // A single word, such as "50000", is refused here.
        if (i >= words.size()) {
            refusals.push_back(
                Refusal(key, text.trimmed(), QStringLiteral("needs a low and a high mass")));
            return;
        }
        if (!CheckWord(mass, words[i], reason)) {
            refusals.push_back(
                Refusal(key, text.trimmed(),
                        QStringLiteral(": the %1 mass, %2, %3")
                            .arg(QLatin1String(i == 0 ? "low" : "high"), words[i], reason)));
            return;
        }
        // CheckWord has already taken this word through the same double parse, so this reads the
        // value it checked.
        ParseDouble(words[i], masses[i]);
    }
    // Both 0: no filter. A high mass of 0 sets no upper bound: "50000 0" searches the proteins
    // of 50000 Da or more.
    if (masses[1] > 0.0 && masses[0] > masses[1]) {
        refusals.push_back(Refusal(key, text.trimmed(),
                                   QStringLiteral("is no range: the low mass is above the high "
                                                  "mass")));
        return;
    }
    // A frame key that is absent, or that does not read as an int, leaves a non-zero filter
    // unrefused.
    int frame = 0;
    if ((masses[0] > 0.0 || masses[1] > 0.0) &&
        file.GetEntryInt(QStringLiteral("nucleotide_reading_frame"), frame) && frame > 0)
        refusals.push_back(Refusal(key, text.trimmed(),
                                   QStringLiteral("is no filter of a nucleotide database "
                                                  "(nucleotide_reading_frame = %1): its entries "
                                                  "have no protein mass")
                                       .arg(frame)));
}

// The peptides a search reports hold this text: residue letters only.
void CheckPartialSequence(const CParamFile& file, std::vector<ProgramRefusal>& refusals) {
    // After upper-casing, any character outside A to Z refuses the value, so a digit or a blank
    // inside "PEP TIDE" is told. Only the first such character is named, and an empty or blank
    // value passes.
    QString text;
    if (!file.GetEntryString(QStringLiteral("partial_sequence"), text)) return;
    text = text.trimmed();
    for (const QChar c : text) {
        const char16_t u = c.toUpper().unicode();
        if (u >= u'A' && u <= u'Z') continue;
        refusals.push_back(
            Refusal(QStringLiteral("partial_sequence"), text,
                    QStringLiteral("holds \"%1\", which is no residue letter").arg(c)));
        return;
    }
}

// A search reads one database.
void CheckSecondDatabase(const CParamFile& file, std::vector<ProgramRefusal>& refusals) {
    // Any non-blank value is refused, whatever it names.
    QString text;
    if (!file.GetEntryString(QStringLiteral("second_database_name"), text) ||
        text.trimmed().isEmpty())
        return;
    refusals.push_back(Refusal(QStringLiteral("second_database_name"), text.trimmed(),
                               QStringLiteral("is not searched: a search reads one database, "
                                              "first_database_name")));
}

void CheckEnzyme(const CParamFile& file, std::vector<ProgramRefusal>& refusals) {
    int number = 0;
    // A number out of the table's range is named for that alone.
    if (!file.GetEntryInt(QStringLiteral("enzyme_number"), number) || number <= 0 ||
        number >= kEnzymeEntryCount)
        return;
    EnzymeRecord enzyme;
    // The enzyme number passes as soon as either section yields its row.
    for (const char* section : kEnzymeSections)
        if (ReadEnzymeRow(file, QString::fromLatin1(section), number, enzyme)) return;
    refusals.push_back(Refusal(QStringLiteral("enzyme_number"), QString::number(number),
                               QStringLiteral("names no enzyme of the file's enzyme list")));
}

}  // namespace

// NaN and infinities are never taken, and a whole limit refuses any fraction (2.5). lowOpen
// refuses low itself, while high is always inclusive.
bool ProgramLimit::Takes(double value) const {
    if (!std::isfinite(value)) return false;
    if (whole && value != std::trunc(value)) return false;
    return (lowOpen ? value > low : value >= low) && value <= high;
}

// Examples: create_output_files (1 to 1) gives "only 1", and -B (0 to kUnbounded) gives "0 or
// more".
QString ProgramLimit::RangeText() const {
    if (low == high) return QStringLiteral("only %1").arg(Number(low));
    if (high == kUnbounded)
        return lowOpen ? QStringLiteral("above %1").arg(Number(low))
                       : QStringLiteral("%1 or more").arg(Number(low));
    if (lowOpen) return QStringLiteral("above %1, up to %2").arg(Number(low), Number(high));
    return QStringLiteral("from %1 to %2").arg(Number(low), Number(high));
}

// Both tables come from one lambda, so they differ only in the cleavage-site row. Each is a
// function-local static built on first call, so the references returned stay valid. The row order
// is the order in which CheckSearchParams reports refusals.
const std::vector<ProgramLimit>& SearchParamLimits(ParamFileType program) {
    const auto table = [](const ProgramLimit& cleavageSites) {
        return std::vector<ProgramLimit>{
            {"peptide_mass_tolerance", kMinPeptideTolerance, kMaxPeptideTolerance},
            {"fragment_ion_tolerance", 0.0, kMaxFragmentTolerance},
            {"num_output_lines", 1.0, kMaxOutputLines, false, true},
            {"num_results", 1.0, kMaxNumResults, false, true},
            {"num_description_lines", 0.0, kMaxOutputLines, false, true},
            {"show_fragment_ions", 0.0, 1.0, false, true},
            {"print_duplicate_references", 0.0, 1.0, false, true},
            {"enzyme_number", 0.0, kEnzymeEntryCount - 1.0, false, true},
            {"max_num_differential_AA_per_mod", 0.0, kMaxDifferentialPerMod, false, true},
            {"nucleotide_reading_frame", 0.0, 9.0, false, true},
            {"mass_type_parent", 0.0, 1.0, false, true},
            {"mass_type_fragment", 0.0, 1.0, false, true},
            {"remove_precursor_peak", 0.0, 1.0, false, true},
            {"ion_cutoff_percentage", 0.0, 1.0},
            cleavageSites,
            {"match_peak_count", 0.0, kMaxMatchPeaks, false, true},
            {"match_peak_allowed_error", 0.0, kMaxMatchPeaks, false, true},
            {"match_peak_tolerance", 0.0, kMaxFragmentTolerance},
            // The programs always write their result files.
            {"create_output_files", 1.0, 1.0, false, true},
        };
    };
    // Sorvex's table caps missed cleavages at kMaxCometCleavageSites, and massmap's at
    // kMaxMassmapCleavageSites.
    static const std::vector<ProgramLimit> sorvex =
        table({"max_num_internal_cleavage_sites", kMinCleavageSites, kMaxCometCleavageSites, false,
               true});
    static const std::vector<ProgramLimit> massmap =
        table({"max_num_internal_cleavage_sites", kMinCleavageSites, kMaxMassmapCleavageSites,
               false, true});
    // Any program other than Massmap gets the sorvex table.
    return program == ParamFileType::Massmap ? massmap : sorvex;
}

// Rows are found by the letter after the dash, and -F and -L are capped at the largest int the
// programs read.
const std::vector<ProgramLimit>& ExtractionOptionLimits() {
    static const std::vector<ProgramLimit> limits = {
        {"-F", 0.0, kLargestWhole, false, true},  // scans; 0: the run's first and last
        {"-L", 0.0, kLargestWhole, false, true},
        {"-E", 0.0, kMaxThreshold},
        {"-M", 0.0, kMaxPrecursorTolerance},
        {"-S", 0.0, kMaxScanCount, false, true},
        {"-G", 0.0, kMaxScanCount, false, true},
        {"-I", 0.0, kMaxScanCount, false, true},
        {"-B", 0.0, kUnbounded},
        {"-T", 0.0, kUnbounded},
        {"-C", 0.0, kMaxExtractionCharge, false, true},  // 0: the precursor's
        {"-P", 0.0, kUnbounded},
    };
    return limits;
}

// A linear search by exact key. On a miss the assertion fires in debug builds, and the table's
// first row is returned so that callers always get a reference.
const ProgramLimit& SearchParamLimit(const char* key, ParamFileType program) {
    for (const ProgramLimit& limit : SearchParamLimits(program))
        if (qstrcmp(limit.key, key) == 0) return limit;
    Q_ASSERT_X(false, "SearchParamLimit", key);
    return SearchParamLimits(program).front();
}

// The assertion compares only low and high, not lowOpen or whole; the sorvex row is returned.
const ProgramLimit& SearchParamLimit(const char* key) {
    const ProgramLimit& sorvex = SearchParamLimit(key, ParamFileType::Sorvex);
    [[maybe_unused]] const ProgramLimit& massmap = SearchParamLimit(key, ParamFileType::Massmap);
    Q_ASSERT_X(sorvex.low == massmap.low && sorvex.high == massmap.high, "SearchParamLimit",
               "the programs limit this value differently: name the program");
    return sorvex;
}

// Compares key[1], the letter after the dash, so 'C' finds "-C".
const ProgramLimit& ExtractionOptionLimit(char letter) {
    for (const ProgramLimit& limit : ExtractionOptionLimits())
        if (limit.key[1] == letter) return limit;
    Q_ASSERT_X(false, "ExtractionOptionLimit", "no such option");
    return ExtractionOptionLimits().front();
}

const ProgramLimit& ModificationMassLimit() {
    // Its key is empty: refusals name the modification's own key, or diff_search_options, instead.
    static const ProgramLimit limit{"", kMinModification, kMaxModification};
    return limit;
}

QString ProgramRefusal::Text() const {
    // A value that is not there: "num_results is missing".
    if (text.isEmpty()) return QStringLiteral("%1 %2").arg(key, reason);
    // A reason that names a part of the value follows it directly (": the weight of y ions...").
    const QString gap = reason.startsWith(QLatin1Char(':')) ? QString() : QStringLiteral(" ");
    return QStringLiteral("%1 = %2%3%4").arg(key, text, gap, reason);
}

// The table rows go first, then the composite checks in this fixed order, so the list reads in the
// order of the table and then these keys.
std::vector<ProgramRefusal> CheckSearchParams(const CParamFile& file, ParamFileType program) {
    std::vector<ProgramRefusal> refusals;
    for (const ProgramLimit& limit : SearchParamLimits(program)) CheckValue(file, limit, refusals);
    CheckIonSeries(file, refusals);
    CheckDifferential(file, refusals);
    CheckStatic(file, refusals);
    CheckProteinMassFilter(file, refusals);
    CheckPartialSequence(file, refusals);
    CheckSecondDatabase(file, refusals);
    CheckEnzyme(file, refusals);
    return refusals;
}

// Each word of two or more characters that starts with '-' is matched against every row by its
// letter, and the rest of the word is the value. For example "-C7" checks "7" against 0 to 6 and
// is refused as "is out of range (from 0 to 6)". A letter with no row, such as -Y, is skipped.
std::vector<ProgramRefusal> CheckExtractionOptions(const QStringList& arguments) {
    std::vector<ProgramRefusal> refusals;
    for (const QString& argument : arguments) {
        if (argument.size() < 2 || argument[0] != QLatin1Char('-')) continue;
        for (const ProgramLimit& limit : ExtractionOptionLimits()) {
            if (argument[1] != QLatin1Char(limit.key[1])) continue;
            QString reason;
            if (!CheckWord(limit, argument.mid(2), reason))
                refusals.push_back(
                    Refusal(QString::fromLatin1(limit.key), argument.mid(2), reason));
        }
    }
    return refusals;
}

}  // namespace zar
