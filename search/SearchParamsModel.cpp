/*
 * Holds the values of the search sheet's pages (basic, advanced, the held values no page shows,
 * and the modifications) and moves them between a CParamFile store and those pages. Reading runs
 * ReadParamFile, which fills missing keys, gathers the file's faults, mends them if the user
 * agrees and takes the file's database and differentials. LoadPages then fills the page fields
 * from the store. Writing runs SaveParamFile, which sets every key through WriteEntries, checks
 * the result against the program limits and saves either to a plain path or into a run folder.
 * heldReset_ and loadedMassType_ carry state from reading to writing and decide which values keep
 * the file's own text. The model also builds the extraction option words and option summary file,
 * applies defaults, and keeps database size, header and mass-range state.
 */
#include "search/SearchParamsModel.h"

#include "document/Settings.h"
#include "document/TextHelpers.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"
#include "platform/fileio/VXCore.h"
#include "search/DtaCreateOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <string_view>

namespace zar {
namespace {

// The database path taken when the file names none.
const char* const kUnknownDatabase = "unknown";
// Twelve numbers: three switches, then the nine weights. LoadPages parses it when the file lacks
// ion_series, and SheetDefaultOf writes it trimmed.
const char* const kDefaultIonSeries = "0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0\n";
// The same nine weights the default series holds after its switches; ionSeriesWeights_ starts with
// them.
const char* const kDefaultIonWeights = "0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0";
// Written beside sorvex.params, in the folder of the search.
const char* const kOptionSummaryName = "sorvex_options.params";
// Residues written for a differential row that has none, rows 1 to 3.
const char* const kEmptyDifferentialResidues[] = {"M", "C", "S"};
constexpr int kIonSeriesNumbers = 12;
// Protein estimates from a file size: header files are divided by 1500 and FASTA files by 450. For
// example 450000 bytes of FASTA give 450000 / 450 + 1 = 1001.
constexpr int kHeaderProteinDivisor = 1500;
constexpr int kFastaProteinDivisor = 450;
// PrepareDatabaseSize estimates one protein per 1000 bytes, and 10000 proteins when the size is 0.
constexpr int kBytesPerProtein = 1000;
constexpr int kUnknownProteinEstimate = 10000;

// Saturates instead of wrapping: a size of 5000000000 bytes gives INT_MAX.
int ClampToInt(qint64 v) {
    return static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

// Reads numbers and words from a text the way "%lf", "%d" and "%s" do.
class FormatScanner {
  public:
    explicit FormatScanner(const QString& text) : bytes_(text.toLatin1()) {}

    bool Double(double& value) {
        std::size_t used = 0;
        const double v = LeadingDouble(Rest(), &used);
        // Nothing readable at the position: the value is left as it was.
        if (used == 0) return false;
        pos_ += static_cast<qsizetype>(used);
        value = v;
        return true;
    }
    bool Int(int& value) {
        std::size_t used = 0;
        const long long v = LeadingInt(Rest(), 10, &used);
        // A number outside int is refused as well, and is not consumed.
        if (used == 0 || v < INT_MIN || v > INT_MAX) return false;
        pos_ += static_cast<qsizetype>(used);
        value = static_cast<int>(v);
        return true;
    }
    // Skips leading whitespace, then takes the run of non-space bytes; it returns false when only
    // whitespace remains.
    bool Word(QString& word) {
        while (pos_ < bytes_.size() && std::isspace(static_cast<unsigned char>(bytes_[pos_])))
            ++pos_;
        const qsizetype start = pos_;
        while (pos_ < bytes_.size() && !std::isspace(static_cast<unsigned char>(bytes_[pos_])))
            ++pos_;
        if (pos_ == start) return false;
        word = QString::fromLatin1(bytes_.mid(start, pos_ - start));
        return true;
    }

  private:
    std::string_view Rest() const {
        return std::string_view(bytes_.constData() + pos_,
                                static_cast<std::size_t>(bytes_.size() - pos_));
    }
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

// Any colon, or a leading slash or backslash, counts as absolute; ResolveDatabasePath uses such a
// name as it is.
bool IsAbsoluteStoredPath(const QString& path) {
    return path.contains(QLatin1Char(':')) || path.startsWith(QLatin1Char('/')) ||
           path.startsWith(QLatin1Char('\\'));
}

// Drops trailing forward slashes but keeps a lone "/". Backslashes are left alone, so callers
// compare PortablePath results.
QString WithoutFinalSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

// Decides the database type and which protein divisor applies; the comparison ignores case.
bool HasHeaderExtension(const QString& name) {
    return name.endsWith(QLatin1String(kIndexedDatabaseExtension), Qt::CaseInsensitive);
}

}  // namespace

// Rounds the bounds inward so every int in the range is one the limit takes. For example 0.5 to
// 10.7 gives 1 to 10, and kUnbounded clamps to INT_MAX.
IntLimits WholeLimits(const ProgramLimit& limit) {
    const auto whole = [](double v) {
        return static_cast<int>(
            std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    };
    return {whole(std::ceil(limit.low)), whole(std::floor(limit.high))};
}

// Type 1 sets the nucleotide reading frame, and any other type sets frame 0. LoadPages reads a
// frame above 0 back as type 1.
void BasicPageValues::SetSequenceType(int type) {
    sequenceType = type;
    readingFrame = type == 1 ? kNucleotideReadingFrame : 0;
}

// Empty unless runChoice is 1; then priority 0 gives High, 2 gives Low, and any other value gives
// Normal.
QString QueueChoice::PriorityText() const {
    if (runChoice != 1) return QString();
    switch (priority) {
        case 0:
            return QStringLiteral("High");
        case 2:
            return QStringLiteral("Low");
        default:
            return QStringLiteral("Normal");
    }
}

// Only Sorvex reads its own results folder and a stored mass range, and the range is taken only
// when GetDtaMassRange reports one.
SearchSettings SearchSettings::FromStore(SearchKind kind) {
    SearchSettings s;
    s.resultsDirectory =
        kind == SearchKind::Sorvex ? GetSorvexResultsDirectory() : GetPeptideResultsDirectory();
    s.databaseDirectory = GetDatabaseDirectory();
    s.dtaThreshold = GetDtaThreshold();
    s.dtaPrecursorTolerance = GetDtaPrecursorTolerance();
    s.dtaGroupScan = GetDtaGroupScan();
    s.dtaMinIonCount = GetDtaMinIonCount();
    s.dtaMinGroupCount = GetDtaMinGroupCount();
    MassPair range;
    if (kind == SearchKind::Sorvex && GetDtaMassRange(range.low, range.high))
        s.dtaMassRange = range;
    return s;
}

QString DefaultParamFileFolder() {
    QString core;
    // Empty when the core path cannot be found; otherwise the program directory in portable form.
    if (!GetVeltrixCorePath(core)) return QString();
    return PortablePath(GetProgramDirectory());
}

// Copies the stored extraction settings into the pages; Sorvex also takes its results folder,
// group settings and saved mass range.
SearchParamsModel::SearchParamsModel(SearchKind kind, const SearchSettings& settings)
    : kind_(kind), ionSeriesWeights_(QString::fromLatin1(kDefaultIonWeights)) {
    if (kind_ == SearchKind::Sorvex) basic.resultsDirectory = settings.resultsDirectory;
    basic.databaseDirectory = settings.databaseDirectory;
    basic.threshold = settings.dtaThreshold;
    advanced.precursorTolerance = settings.dtaPrecursorTolerance;
    advanced.minIonCount = settings.dtaMinIonCount;
    if (kind_ == SearchKind::Sorvex) {
        advanced.groupScan = settings.dtaGroupScan;
        advanced.minGroupCount = settings.dtaMinGroupCount;
        savedMassRange_ = settings.dtaMassRange;
    }
    const QString folder = PortablePath(settings.resultsDirectory);
    // The parameter file's path lies in the stored results folder under the program's own file
    // name; only Sorvex also gets an option summary path.
    paramFilePath_ = JoinPath(folder, QString::fromLatin1(InfoOf(FileType()).fileName));
    if (kind_ == SearchKind::Sorvex) {
        optionSummaryPath_ = JoinPath(folder, QString::fromLatin1(kOptionSummaryName));
    }
}

ParamFileType SearchParamsModel::FileType() const {
    return kind_ == SearchKind::Sorvex ? ParamFileType::Sorvex : ParamFileType::Massmap;
}

// Slots without a name are left out, and without an enzyme table the list is empty.
QStringList SearchParamsModel::EnzymeListNames() const {
    QStringList names;
    if (!enzymes_) return names;
    for (const EnzymeRecord& record : *enzymes_) {
        if (!record.name.isEmpty()) names << record.name;
    }
    return names;
}

// ---- reading ----------------------------------------------------------------------------

SearchParamsModel::ReadResult SearchParamsModel::ReadParamFile(InvalidParamsPrompt& prompt) {
    ReadResult result;
    // A folder that was never searched has no file yet: that is no fault, and the defaults
    // name a database of this machine. A file that is there but cannot be read is told.
    if (!QFileInfo::exists(paramFilePath_) || !store_.Open(paramFilePath_)) {
        // The defaults are loaded whether the file is absent or unreadable; the status tells only
        // what the store reported.
        result.status = store_.LastStatus();
        LoadMachineDefaults();
        return result;
    }
    result.opened = true;
    // Keys are filled before faults are gathered. first_database_name is never filled, so it can
    // still appear as "is missing".
    result.filled = FillMissingEntries();
    result.faults = FileFaults();
    if (!result.faults.empty()) {
        // On No nothing is mended or taken from the file: the caller gets refused, and the pages
        // keep what they held.
        if (!prompt.Confirm(MendQuestion(result.faults), MB_YESNO)) {
            result.refused = true;
            return result;
        }
        MendFaults(result.faults);
        result.mended = true;
        // The file says at once what the user agreed to: a search started by hand or by the
        // queue meanwhile reads the mended values, not the ones that were refused.
        if (!store_.Save()) result.status = store_.LastStatus();
    }
    // Taken only after mending, so the database path and differentials come from the mended text.
    TakeFileValues();
    // The notice of filled keys is given only when no other status (a failed save) already tells
    // something.
    if (!result.filled.isEmpty() && !result.status.tells())
        result.status = Status::Told(
            QStringLiteral("The parameter file\n\n%1\n\nlacks entries the sheet fills in with "
                           "their defaults:\n\n    %2\n\nThe file holds them once it is saved.")
                .arg(QDir::toNativeSeparators(paramFilePath_),
                     result.filled.join(QStringLiteral("\n    "))));
    return result;
}

QStringList SearchParamsModel::WrittenKeys() const {
    // The keys WriteEntries sets, in the same order; num_results is one only for Sorvex.
    QStringList keys = {QStringLiteral("first_database_name"),
                        QStringLiteral("peptide_mass_tolerance")};
    if (kind_ == SearchKind::Sorvex) keys << QStringLiteral("num_results");
    for (const char* key : {"create_output_files",
                            "fragment_ion_tolerance",
                            "num_output_lines",
                            "num_description_lines",
                            "show_fragment_ions",
                            "print_duplicate_references",
                            "enzyme_number",
                            "max_num_differential_AA_per_mod",
                            "nucleotide_reading_frame",
                            "mass_type_parent",
                            "mass_type_fragment",
                            "remove_precursor_peak",
                            "ion_cutoff_percentage",
                            "max_num_internal_cleavage_sites",
                            "match_peak_count",
                            "match_peak_allowed_error",
                            "match_peak_tolerance",
                            "partial_sequence",
                            "sequence_header_filter",
                            "protein_mass_filter",
                            "diff_search_options",
                            "ion_series"})
        keys << QString::fromLatin1(key);
    // Static modifications come last, by their full table names; LookupKey shortens residue names
    // when the store is asked.
    for (int i = 0; i < ModificationTables::kStaticCount; ++i)
        keys << modifications.GetStaticName(i);
    return keys;
}

// "add_C_abc" becomes "add_C_". "add_Cterm" stays whole, since its sixth character is not '_'.
QString SearchParamsModel::LookupKey(const QString& key) {
    // A residue's key is found by its letter ("add_C_"), whatever follows it, as the programs
    // find it.
    const bool residue =
        key.startsWith(QLatin1String("add_")) && key.size() > 6 && key[5] == QLatin1Char('_');
    return residue ? key.left(6) : key;
}

QString SearchParamsModel::DefaultValueOf(const QString& key) const {
    // The database comes from the configured folder, not from the default file; any other key
    // comes from the program's default file, and is empty when that file lacks the key.
    if (key == QLatin1String("first_database_name")) return MachineDefaultDatabase();
    CParamFile defaults;
    defaults.LoadDefaults(FileType());
    QString value;
    defaults.GetEntryString(key, value);
    return value;
}

QString SearchParamsModel::SheetDefaultOf(const QString& key) const {
    const SheetHeldValues held;
    // "%2.4f" prints four decimals, so 2.5 is written "2.5000".
    const auto number = [](double value) { return QCFormat("%2.4f", value); };
    const auto whole = [](int value) { return QString::number(value); };
    // Values a page shows are kept as the page holds them; what the sheet holds takes its default.
    const QHash<QString, QString> values = {
        {QStringLiteral("peptide_mass_tolerance"), number(advanced.peptideTolerance)},
        {QStringLiteral("fragment_ion_tolerance"), number(advanced.fragmentTolerance)},
        {QStringLiteral("num_results"), whole(advanced.numResults)},
        {QStringLiteral("create_output_files"), whole(held.createOutputFiles)},
        {QStringLiteral("num_output_lines"), whole(advanced.outputLines)},
        {QStringLiteral("num_description_lines"), whole(held.numDescriptionLines)},
        {QStringLiteral("show_fragment_ions"), whole(advanced.showFragmentIons ? 1 : 0)},
        {QStringLiteral("print_duplicate_references"),
         whole(advanced.printDuplicateReferences ? 1 : 0)},
        {QStringLiteral("enzyme_number"), whole(0)},
        {QStringLiteral("max_num_differential_AA_per_mod"), whole(held.maxDifferentialPerMod)},
        {QStringLiteral("nucleotide_reading_frame"), whole(basic.readingFrame)},
        {QStringLiteral("mass_type_parent"), whole(held.massTypeParent)},
        {QStringLiteral("mass_type_fragment"), whole(held.massTypeFragment)},
        {QStringLiteral("remove_precursor_peak"), whole(held.removePrecursorPeak)},
        {QStringLiteral("ion_cutoff_percentage"), number(held.ionCutoffPercentage)},
        {QStringLiteral("max_num_internal_cleavage_sites"), whole(basic.cleavageSites)},
        {QStringLiteral("match_peak_count"), whole(held.matchPeakCount)},
        {QStringLiteral("match_peak_allowed_error"), whole(held.matchPeakAllowedError)},
        {QStringLiteral("match_peak_tolerance"), number(held.matchPeakTolerance)},
        {QStringLiteral("partial_sequence"), held.partialSequence},
        {QStringLiteral("sequence_header_filter"), held.sequenceHeaderFilter},
        {QStringLiteral("protein_mass_filter"), held.proteinMassFilter},
        {QStringLiteral("diff_search_options"), DiffSearchOptionsText()},
        {QStringLiteral("ion_series"), QString::fromLatin1(kDefaultIonSeries).trimmed()},
    };
    // enzyme_number defaults to 0 here, and any key absent from the map (a static modification) to
    // "0.0000".
    if (const auto found = values.constFind(key); found != values.cend()) return *found;
    // A static modification: none.
    return number(0.0);
}

QStringList SearchParamsModel::FillMissingEntries() {
    CParamFile defaults;
    defaults.LoadDefaults(FileType());
    QStringList filled;
    // Each key is tested through LookupKey, so a residue entry whose name differs after its letter
    // counts as present.
    for (const QString& key : WrittenKeys()) {
        // Without a database the file names nothing to search: that is a fault of the file.
        if (key == QLatin1String("first_database_name") || store_.HoldsKey(LookupKey(key)))
            continue;
        // The added value is what the sheet holds now, so a page value seen earlier is kept rather
        // than the file default.
        const QString value = SheetDefaultOf(key);
        // The default line's own comment comes with it.
        const QString line = defaults.GetLine(defaults.FindLine(key, key.size()));
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        store_.AddEntry(key, value, semicolon >= 0 ? line.mid(semicolon).trimmed() : QString());
        // An empty value is listed as "(empty)" so the notice still shows the key.
        filled << QStringLiteral("%1 = %2").arg(
            key, value.isEmpty() ? QStringLiteral("(empty)") : value);
    }
    return filled;
}

// Keys absent from the store come first, then the program refusals in table order. The checks skip
// absent keys, so no key is listed both ways.
std::vector<ProgramRefusal> SearchParamsModel::FileFaults() const {
    std::vector<ProgramRefusal> faults;
    for (const QString& key : WrittenKeys()) {
        if (!store_.HoldsKey(LookupKey(key)))
            faults.push_back({key, QString(), QStringLiteral("is missing")});
    }
    for (ProgramRefusal& refused : CheckSearchParams(store_, FileType())) faults.push_back(refused);
    return faults;
}

// Applies only to the two mass-type keys. The other key is returned when the store holds it and it
// is not itself among the faults; otherwise the result is empty.
QString SearchParamsModel::MassTypePartner(const QString& key,
                                           const std::vector<ProgramRefusal>& faults) const {
    const QString parent = QStringLiteral("mass_type_parent");
    const QString fragment = QStringLiteral("mass_type_fragment");
    if (key != parent && key != fragment) return {};
    const QString partner = key == parent ? fragment : parent;
    for (const ProgramRefusal& fault : faults)
        if (fault.key == partner) return {};
    return store_.HoldsKey(partner) ? partner : QString();
}

// For example, with mass_type_parent = 2 refused and mass_type_fragment = 1 sound, the parent is
// mended to 1, not to the default.
QString SearchParamsModel::MendValueOf(const QString& key,
                                       const std::vector<ProgramRefusal>& faults) const {
    // A mass type mended to its default beside a sound other one would be searched as the page
    // cannot show it (it shows one choice for both): it takes the other's value.
    QString value;
    const QString partner = MassTypePartner(key, faults);
    if (!partner.isEmpty() && store_.GetEntryString(partner, value)) return value;
    return DefaultValueOf(key);
}

// One line per fault, each with the value it would be mended to, taken from MendValueOf, the same
// source MendFaults uses.
QString SearchParamsModel::MendQuestion(const std::vector<ProgramRefusal>& faults) const {
    QString list;
    for (const ProgramRefusal& fault : faults) {
        const QString value = MendValueOf(fault.key, faults);
        const QString partner = MassTypePartner(fault.key, faults);
        if (!partner.isEmpty()) {
            list += QStringLiteral("    %1; it becomes %2, as %3 holds\n")
                        .arg(fault.Text(), value, partner);
            continue;
        }
        // An empty default is shown as "empty" so the line still reads.
        list += QStringLiteral("    %1; its default is %2\n")
                    .arg(fault.Text(), value.isEmpty() ? QStringLiteral("empty") : value);
    }
    return QStringLiteral(
               "The parameter file\n\n%1\n\nholds values the search programs do not take:\n\n%2\n"
               "Set only these to the values given? The rest of the file stays as it is.\n\n"
               "No leaves the file as it is; the sheet opens once the file is mended.")
        .arg(QDir::toNativeSeparators(paramFilePath_), list);
}

// A key the store holds has only its value replaced, keeping its line. An absent key is added with
// the default line's comment. Each value comes from MendValueOf with the whole list, so it matches
// what MendQuestion showed.
void SearchParamsModel::MendFaults(const std::vector<ProgramRefusal>& faults) {
    CParamFile defaults;
    defaults.LoadDefaults(FileType());
    for (const ProgramRefusal& fault : faults) {
        const QString value = MendValueOf(fault.key, faults);
        const QString key = LookupKey(fault.key);
        if (store_.HoldsKey(key)) {
            store_.ReplaceValue(key, value);
        } else {
            // The default line's own comment comes with it.
            const QString line = defaults.GetLine(defaults.FindLine(fault.key, fault.key.size()));
            const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
            store_.AddEntry(fault.key, value,
                            semicolon >= 0 ? line.mid(semicolon).trimmed() : QString());
        }
    }
}

QString SearchParamsModel::MachineDefaultDatabase() const {
    // The default file names a database in a folder of another system: the first database of
    // the configured database folder takes its place; without one, none is named.
    const QString folder = PortablePath(basic.databaseDirectory);
    // Only files directly in the folder, in name order; a folder that does not exist gives an
    // empty list and so no database.
    const QStringList found = QDir(folder).entryList(
        {QStringLiteral("*.fasta"), QStringLiteral("*.fa"), QStringLiteral("*.hdr")}, QDir::Files,
        QDir::Name);
    return found.isEmpty() ? QString() : JoinPath(folder, found.first());
}

void SearchParamsModel::LoadMachineDefaults() {
    // The program's default file is loaded into the store, then its database is replaced with one
    // of this machine's.
    store_.LoadDefaults(FileType());
    store_.SetEntryString(QStringLiteral("first_database_name"), MachineDefaultDatabase());
}

void SearchParamsModel::TakeFileValues() {
    QString path;
    databasePath_ = store_.GetEntryString(QStringLiteral("first_database_name"), path)
                        ? path
                        : QString::fromLatin1(kUnknownDatabase);
    // A database whose name ends in the indexed extension is type 1, any other type 0.
    basic.databaseType = HasHeaderExtension(databasePath_) ? 1 : 0;

    QString diff;
    if (store_.GetEntryString(QStringLiteral("diff_search_options"), diff)) {
        FormatScanner scan(diff);
        double masses[ModificationTables::kDifferentialCount] = {};
        QString residues[ModificationTables::kDifferentialCount];
        bool all = true;
        // Every pair is read as a mass and a word. Differentials are set only when all
        // kDifferentialCount pairs parse; one short pair leaves every row as it was.
        for (int i = 0; i < ModificationTables::kDifferentialCount && all; ++i) {
            all = scan.Double(masses[i]) && scan.Word(residues[i]);
        }
        if (all) {
            for (int i = 0; i < ModificationTables::kDifferentialCount; ++i)
                modifications.SetDifferentialModification(i, residues[i], masses[i]);
        }
    }
}

// LoadInt, LoadDouble and LoadFlag leave the field as it was when the key is absent or does not
// read.
void SearchParamsModel::LoadInt(const char* key, int& field) const {
    int v = 0;
    if (store_.GetEntryInt(QString::fromLatin1(key), v)) field = v;
}

void SearchParamsModel::LoadDouble(const char* key, double& field) const {
    double v = 0.0;
    if (store_.GetEntryDouble(QString::fromLatin1(key), v)) field = v;
}

void SearchParamsModel::LoadFlag(const char* key, bool& field) const {
    int v = 0;
    if (store_.GetEntryInt(QString::fromLatin1(key), v)) field = v != 0;
}

// The held loaders set the given fallback instead, so an absent key does not carry a value over
// from an earlier file.
void SearchParamsModel::LoadHeldInt(const char* key, int& field, int fallback) const {
    if (!store_.GetEntryInt(QString::fromLatin1(key), field)) field = fallback;
}

void SearchParamsModel::LoadHeldDouble(const char* key, double& field, double fallback) const {
    if (!store_.GetEntryDouble(QString::fromLatin1(key), field)) field = fallback;
}

void SearchParamsModel::LoadHeldText(const char* key, QString& field,
                                     const QString& fallback) const {
    if (!store_.GetEntryString(QString::fromLatin1(key), field)) field = fallback;
}

void SearchParamsModel::LoadPages() {
    // Nothing is done until the store holds a file.
    if (!store_.IsLoaded()) return;
    const SheetHeldValues defaults;

    QString ionSeries;
    if (!store_.GetEntryString(QStringLiteral("ion_series"), ionSeries)) {
        ionSeries = QString::fromLatin1(kDefaultIonSeries);
    }
    {
        FormatScanner scan(ionSeries);
        int flags[3] = {};
        double weights[kIonSeriesNumbers - 3] = {};
        // The three switches and nine weights must all parse; otherwise the ion choices and
        // weights stay as they were.
        bool all = scan.Int(flags[0]) && scan.Int(flags[1]) && scan.Int(flags[2]);
        for (double& w : weights) all = all && scan.Double(w);
        if (all) {
            advanced.aIons = flags[0] > 0;
            advanced.bIons = flags[1] > 0;
            advanced.yIons = flags[2] > 0;
            // The weights are split on spaces and kept as the file's own words, so they are
            // written back with the file's text.
            const QStringList tokens = ionSeries.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ionSeriesWeights_ = tokens.mid(3, kIonSeriesNumbers - 3).join(QLatin1Char(' '));
        }
    }

    QString path;
    databasePath_ = store_.GetEntryString(QStringLiteral("first_database_name"), path)
                        ? path
                        : QString::fromLatin1(kUnknownDatabase);
    // A database outside the database folder keeps its whole path, so that saving writes the
    // database that was read.
    const QString folder = FolderOf(databasePath_);
    // A name with no folder, or a folder equal to the database folder apart from trailing slashes,
    // shows only the file name.
    const bool inDatabaseFolder =
        folder.isEmpty() || WithoutFinalSeparator(PortablePath(folder)) ==
                                WithoutFinalSeparator(PortablePath(basic.databaseDirectory));
    basic.databaseName = inDatabaseFolder ? GetFileNamePart(databasePath_) : databasePath_;

    // Reset first, so a file without enzyme_number shows enzyme 0 rather than the previous file's.
    basic.enzymeIndex = 0;
    LoadInt("enzyme_number", basic.enzymeIndex);
    LoadDouble("peptide_mass_tolerance", advanced.peptideTolerance);
    LoadDouble("fragment_ion_tolerance", advanced.fragmentTolerance);
    // Only Sorvex's file carries num_results.
    if (kind_ == SearchKind::Sorvex) LoadInt("num_results", advanced.numResults);
    LoadFlag("show_fragment_ions", advanced.showFragmentIons);
    LoadFlag("print_duplicate_references", advanced.printDuplicateReferences);
    LoadInt("num_output_lines", advanced.outputLines);
    LoadHeldInt("num_description_lines", held.numDescriptionLines, defaults.numDescriptionLines);
    int frame = 0;
    // A frame of 0 leaves sequenceType as it was; only a frame above 0 turns it to nucleotide.
    if (store_.GetEntryInt(QStringLiteral("nucleotide_reading_frame"), frame)) {
        basic.readingFrame = frame;
        if (frame > 0) basic.sequenceType = 1;
    }
    LoadHeldInt("mass_type_parent", held.massTypeParent, defaults.massTypeParent);
    LoadHeldInt("mass_type_fragment", held.massTypeFragment, defaults.massTypeFragment);
    LoadHeldInt("max_num_differential_AA_per_mod", held.maxDifferentialPerMod,
                defaults.maxDifferentialPerMod);
    LoadHeldInt("remove_precursor_peak", held.removePrecursorPeak, defaults.removePrecursorPeak);
    LoadHeldDouble("ion_cutoff_percentage", held.ionCutoffPercentage, defaults.ionCutoffPercentage);
    LoadInt("max_num_internal_cleavage_sites", basic.cleavageSites);
    LoadHeldInt("match_peak_count", held.matchPeakCount, defaults.matchPeakCount);
    LoadHeldInt("match_peak_allowed_error", held.matchPeakAllowedError,
                defaults.matchPeakAllowedError);
    LoadHeldDouble("match_peak_tolerance", held.matchPeakTolerance, defaults.matchPeakTolerance);
    LoadHeldText("partial_sequence", held.partialSequence, defaults.partialSequence);
    LoadHeldText("sequence_header_filter", held.sequenceHeaderFilter,
                 defaults.sequenceHeaderFilter);
    LoadHeldText("protein_mass_filter", held.proteinMassFilter, defaults.proteinMassFilter);
    for (int i = 0; i < ModificationTables::kStaticCount; ++i) {
        double mass = 0.0;
        if (store_.GetEntryDouble(modifications.GetStaticName(i), mass)) {
            modifications.SetStaticModification(i, mass);
        }
    }
    // The page shows 1 only when both keys are 1; for example parent 1 with fragment 0 shows 0.
    // loadedMassType_ lets WriteEntries tell whether the user changed it.
    basic.massType = (held.massTypeParent == 1 && held.massTypeFragment == 1) ? 1 : 0;
    loadedMassType_ = basic.massType;
}

// ---- writing ----------------------------------------------------------------------------

QString SearchParamsModel::DiffSearchOptionsText() const {
    QString text;
    for (int i = 0; i < ModificationTables::kDifferentialCount; ++i) {
        QString residues;
        double mass = 0.0;
        modifications.GetDifferentialModification(i, residues, mass);
        // An empty row is written as mass 0 with its placeholder residue, so the text always holds
        // kDifferentialCount pairs that TakeFileValues can read back: one row of 16 on M with the
        // rest empty gives "16.0000 M 0.0000 C 0.0000 S".
        if (residues.isEmpty()) {
            residues = QString::fromLatin1(kEmptyDifferentialResidues[i]);
            mass = 0.0;
        }
        if (i > 0) text += QLatin1Char(' ');
        text += QCFormat("%2.4f ", mass) + residues;
    }
    return text;
}

bool SearchParamsModel::WriteEntries() {
    // The database is resolved against the database folder before anything is written.
    databasePath_ = ResolvedDatabasePath();
    // A mass type the user chose is written to both keys; left as the file was read, the file's
    // own two stay.
    const bool massTypeChosen = heldReset_ || basic.massType != loadedMassType_;
    if (massTypeChosen) {
        held.massTypeParent = basic.massType;
        held.massTypeFragment = basic.massType;
    }
    const bool sorvex = kind_ == SearchKind::Sorvex;
    // For example a and y ions off and b ions on gives "0 1 0 " followed by the nine weights.
    const QString ionSeries = QCFormat("%d %d %d ", advanced.aIons ? 1 : 0, advanced.bIons ? 1 : 0,
                                       advanced.yIons ? 1 : 0) +
                              ionSeriesWeights_;

    CParamFile& s = store_;
    // A value no page shows is written when the file lacks it or Defaults set it back; otherwise
    // the file's own text of it stays as it is.
    const auto kept = [&](const char* key) {
        return !heldReset_ && s.HoldsKey(QString::fromLatin1(key));
    };
    const auto heldInt = [&](const char* key, int value) {
        return kept(key) || s.SetEntryInt(QString::fromLatin1(key), value);
    };
    const auto heldDouble = [&](const char* key, double value) {
        return kept(key) || s.SetEntryDouble(QString::fromLatin1(key), value);
    };
    const auto heldText = [&](const char* key, const QString& value) {
        return kept(key) || s.SetEntryString(QString::fromLatin1(key), value);
    };
    // An enzyme the list does not show (none is selected) stays as the file names it, for the
    // check of the programs' table to name.
    const bool enzymeKept = basic.enzymeIndex < 0 && s.HoldsKey(QStringLiteral("enzyme_number"));
    // The && chain stops at the first set that fails, leaving later keys as they were; false then
    // returns before the static modifications and enzyme rows are written.
    const bool written =
        s.SetEntryString(QStringLiteral("first_database_name"), databasePath_) &&
        s.SetEntryDouble(QStringLiteral("peptide_mass_tolerance"), advanced.peptideTolerance) &&
        (!sorvex || s.SetEntryInt(QStringLiteral("num_results"), advanced.numResults)) &&
        heldInt("create_output_files", held.createOutputFiles) &&
        s.SetEntryDouble(QStringLiteral("fragment_ion_tolerance"), advanced.fragmentTolerance) &&
        s.SetEntryInt(QStringLiteral("num_output_lines"), advanced.outputLines) &&
        heldInt("num_description_lines", held.numDescriptionLines) &&
        s.SetEntryInt(QStringLiteral("show_fragment_ions"), advanced.showFragmentIons ? 1 : 0) &&
        s.SetEntryInt(QStringLiteral("print_duplicate_references"),
                      advanced.printDuplicateReferences ? 1 : 0) &&
        (enzymeKept ||
         s.SetEntryInt(QStringLiteral("enzyme_number"), std::max(0, basic.enzymeIndex))) &&
        heldInt("max_num_differential_AA_per_mod", held.maxDifferentialPerMod) &&
        s.SetEntryInt(QStringLiteral("nucleotide_reading_frame"), basic.readingFrame) &&
        ((!massTypeChosen && kept("mass_type_parent")) ||
         s.SetEntryInt(QStringLiteral("mass_type_parent"), held.massTypeParent)) &&
        ((!massTypeChosen && kept("mass_type_fragment")) ||
         s.SetEntryInt(QStringLiteral("mass_type_fragment"), held.massTypeFragment)) &&
        heldInt("remove_precursor_peak", held.removePrecursorPeak) &&
        heldDouble("ion_cutoff_percentage", held.ionCutoffPercentage) &&
        s.SetEntryInt(QStringLiteral("max_num_internal_cleavage_sites"), basic.cleavageSites) &&
        heldInt("match_peak_count", held.matchPeakCount) &&
        heldInt("match_peak_allowed_error", held.matchPeakAllowedError) &&
        heldDouble("match_peak_tolerance", held.matchPeakTolerance) &&
        heldText("partial_sequence", held.partialSequence) &&
        heldText("sequence_header_filter", held.sequenceHeaderFilter) &&
        heldText("protein_mass_filter", held.proteinMassFilter) &&
        s.SetEntryString(QStringLiteral("diff_search_options"), DiffSearchOptionsText()) &&
        s.SetEntryString(QStringLiteral("ion_series"), ionSeries);
    if (!written) return false;
    // Static modifications are written under their full table names, in table order.
    for (int i = 0; i < ModificationTables::kStaticCount; ++i) {
        if (!s.SetEntryDouble(modifications.GetStaticName(i),
                              modifications.GetStaticModification(i))) {
            return false;
        }
    }
    WriteEnzymeRows();
    return true;
}

// An unnamed record becomes an empty line. For example number 1, name "Trypsin", sense 1, cleavage
// "KR" and blocking "" give "1.\tTrypsin\t\t\t\t1\tKR\t\t-\n".
QString SearchParamsModel::FormatEnzymeRow(int number, const EnzymeRecord& record) {
    if (record.name.isEmpty()) return QStringLiteral("\n");
    const auto orDash = [](const QString& residues) {
        return (residues.isEmpty() || residues == QLatin1String("-")) ? QStringLiteral("-")
                                                                      : residues;
    };
    return QStringLiteral("%1.\t%2\t\t\t\t%3\t%4\t\t%5\n")
        .arg(number)
        .arg(record.name)
        .arg(record.sense)
        .arg(orDash(record.cleavage), orDash(record.blocking));
}

void SearchParamsModel::WriteEnzymeRows() {
    if (!enzymes_) return;
    const int header =
        store_.IndexOfLineStartingWith(QString::fromLatin1(InfoOf(FileType()).enzymeHeader));
    // Without the program's enzyme header line in the store, no row is written.
    if (header < 0) return;
    // The last named record decides how many rows the section needs; rows beyond the end of
    // the file are added there (the enzyme section is the last one of the file).
    int lastNamed = -1;
    for (int i = 0; i < kEnzymeSlotCount; ++i) {
        if (!(*enzymes_)[static_cast<std::size_t>(i)].name.isEmpty()) lastNamed = i;
    }
    for (int i = 0; i < kEnzymeSlotCount; ++i) {
        const QString row = FormatEnzymeRow(i, (*enzymes_)[static_cast<std::size_t>(i)]);
        // Slot i goes on the i-th line after the header. Existing lines are overwritten, including
        // those past the last named slot, which become empty lines.
        const int line = header + 1 + i;
        if (line < store_.GetLineCount()) {
            store_.SetLine(line, row);
        } else if (i <= lastNamed) {
            // The last line gets its newline first, so the appended row starts on a line of its
            // own.
            if (store_.GetLineCount() > 0 &&
                !store_.GetLine(store_.GetLineCount() - 1).endsWith(QLatin1Char('\n'))) {
                store_.SetLine(store_.GetLineCount() - 1,
                               store_.GetLine(store_.GetLineCount() - 1) + QLatin1Char('\n'));
            }
            store_.AppendLine(row);
        }
    }
}

bool SearchParamsModel::SaveParamFile(SaveFailure* failure, bool checkProgramLimits) {
    SaveFailure why = SaveFailure::None;
    // Refusals and status from an earlier save are cleared, so each reflects only this attempt.
    refusals_.clear();
    saveStatus_ = {};
    // The database folder is stored before writing, whatever the outcome of the save.
    SetDatabaseDirectory(basic.databaseDirectory);
    if (!WriteEntries()) {
        // Nothing is written: the file is not replaced behind the user's back.
        saveStatus_ = store_.LastStatus();
        why = SaveFailure::MissingEntry;
    } else if (checkProgramLimits && !(refusals_ = CheckSearchParams(store_, FileType())).empty()) {
        why = SaveFailure::Refused;
    } else if (kind_ == SearchKind::Massmap) {
        // Massmap writes to the path read at construction.
        if (!SaveStore(paramFilePath_)) {
            saveStatus_ = store_.LastStatus();
            why = SaveFailure::WriteFailed;
        }
    } else {
        // Without a results folder there is no path (an empty one fails), so nothing lands in
        // the working folder. A search writes into the folder it holds.
        const QString folder =
            runFolder_ >= 0 ? runFolderPath_ : PortablePath(basic.resultsDirectory);
        const QString path = JoinPath(folder, QString::fromLatin1(InfoOf(FileType()).fileName));
        if (folder.isEmpty() || !SaveStore(path)) {
            // An empty results folder gets its own message; any other failure reports the store's
            // status.
            saveStatus_ = basic.resultsDirectory.isEmpty()
                              ? Status::Failed(QStringLiteral(
                                    "No results folder is set to write sorvex.params into."))
                              : store_.LastStatus();
            why = SaveFailure::WriteFailed;
        } else {
            // The next sheet opens in the folder searched last, with the file written there and
            // the extraction settings it used.
            SetSorvexResultsDirectory(folder);
            SetDtaThreshold(basic.threshold);
            SetDtaPrecursorTolerance(advanced.precursorTolerance);
            SetDtaMinIonCount(advanced.minIonCount);
            SetDtaGroupScan(advanced.groupScan);
            SetDtaMinGroupCount(advanced.minGroupCount);
            // Only a range the user typed is kept as theirs; one the program proposed (the run's
            // span) is not, so that the next run shows its own.
            const MassRangeValue& range = basic.fastaRange;
            if (IsMassRangeTyped()) {
                SetDtaMassRange(range.value.low, range.value.high);
                savedMassRange_ = range.value;
            } else {
                SetDtaMassRange(0.0, 0.0);
                savedMassRange_.reset();
            }
            // Later reads and the option summary use the folder just written.
            paramFilePath_ = path;
            optionSummaryPath_ = JoinPath(folder, QString::fromLatin1(kOptionSummaryName));
        }
    }
    // heldReset_ is cleared only on success, so after a failed save the next save still writes
    // Defaults' held values.
    if (why == SaveFailure::None) heldReset_ = false;
    if (failure) *failure = why;
    return why == SaveFailure::None;
}

void SearchParamsModel::SetRunFolder(int folder, const QString& path) {
    runFolder_ = folder;
    // A negative folder means none, and clears the path.
    runFolderPath_ = folder >= 0 ? path : QString();
    writtenParams_->CloseRead();
}

bool SearchParamsModel::SaveStore(const QString& path) {
    // With no run folder the store is saved to the given path; otherwise into the run folder under
    // the program's file name.
    if (runFolder_ < 0) return store_.SaveAs(path);
    return store_
        .SaveIn(*writtenParams_, runFolder_, runFolderPath_,
                QString::fromLatin1(InfoOf(FileType()).fileName))
        .ok();
}

// ---- options ----------------------------------------------------------------------------

MassPair SearchParamsModel::SearchMassRange() const {
    // Sorvex with an indexed database uses indexedRange. Everything else uses fastaRange, which is
    // also where SetIndexedMassRange puts Massmap's indexed range.
    if (kind_ == SearchKind::Sorvex && basic.IsIndexed()) return basic.indexedRange.value;
    return basic.fastaRange.value;
}

// Only values that differ from the program's reference, or are non-zero, are written, each as
// "-X<value> " with a trailing space. For example scans 10 to 200 of a 1 to 500 file, with
// threshold 0, range 0 to 0 and the rest at reference, give "-F10 -L200 ". CheckExtractionOptions
// reads these same words; -Y has no row there.
QString SearchParamsModel::BuildExtractionOptions() const {
    const bool sorvex = kind_ == SearchKind::Sorvex;
    const ScanPair scans = basic.scanRange;
    const MassPair range = SearchMassRange();
    QString options;
    if (!sorvex && basic.proteinMassChoice == 1 && basic.suppliedMass > 0.0) {
        options += QStringLiteral("-P%1 ").arg(OptionNumber(basic.suppliedMass, 2));
    }
    if (scans.first != basic.scanFileLimits.first) options += QCFormat("-F%d ", scans.first);
    if (scans.last != basic.scanFileLimits.last) options += QCFormat("-L%d ", scans.last);
    if (basic.threshold > 0.0)
        options += QStringLiteral("-E%1 ").arg(OptionNumber(basic.threshold, 0));
    if (advanced.precursorTolerance != AdvancedPageValues::kReferencePrecursorTolerance) {
        options += QStringLiteral("-M%1 ").arg(OptionNumber(advanced.precursorTolerance, 2));
    }
    if (sorvex && advanced.groupScan != AdvancedPageValues::kReferenceGroupScan) {
        options += QCFormat("-S%d ", advanced.groupScan);
    }
    if (advanced.minIonCount != 0) options += QCFormat("-I%d ", advanced.minIonCount);
    if (sorvex) {
        // A single scan forces a group count of 1, whatever the page holds.
        if (scans.first == scans.last) {
            options += QCFormat("-G%d ", 1);
        } else if (advanced.minGroupCount != AdvancedPageValues::kReferenceMinGroupCount) {
            options += QCFormat("-G%d ", advanced.minGroupCount);
        }
    }
    if (range.low > 0.0) options += QStringLiteral("-B%1 ").arg(OptionNumber(range.low, 2));
    if (range.high > 0.0) options += QStringLiteral("-T%1 ").arg(OptionNumber(range.high, 2));
    if (advanced.charge != 0) options += QCFormat("-C%d ", advanced.charge);
    if (!advanced.subsequence.isEmpty())
        options += QStringLiteral("-Y%1 ").arg(advanced.subsequence);
    return options;
}

QString SearchParamsModel::OptionSummaryText() const {
    const ScanPair scans = basic.scanRange;
    const MassPair range = SearchMassRange();
    QString text = basic.sequenceType == 1 ? QStringLiteral("Database type = Nucleotide\n")
                                           : QStringLiteral("Database type = Peptide\n");
    text += QCFormat("Start_scan=%d; End_scan=%d; ", scans.first, scans.last);
    text += QStringLiteral("Precursor_mass_tol =%1; ")
                .arg(OptionNumber(advanced.precursorTolerance, 2));
    text += QCFormat("Group_scan_tol =%d; ", advanced.groupScan);
    // Matches BuildExtractionOptions: a single scan reports a group count of 1.
    text +=
        QCFormat("Min_group_count =%d;\n", scans.first == scans.last ? 1 : advanced.minGroupCount);
    text += QCFormat("Min_ion_count =%d; ", advanced.minIonCount);
    text += QStringLiteral("Low_mass_limit =%1; ").arg(OptionNumber(range.low, 2));
    text += QStringLiteral("High_mass_limit =%1; ").arg(OptionNumber(range.high, 2));
    text += QCFormat("Use_charge_state =%d; ", advanced.charge);
    text += QStringLiteral("Subsequence =[%1];\n").arg(advanced.subsequence);
    return text;
}

Status SearchParamsModel::WriteOptionSummary() const {
    // Only Sorvex writes the summary; for Massmap nothing is done and no status is told.
    if (kind_ != SearchKind::Sorvex) return {};
    if (runFolder_ >= 0) {
        // Beside the parameter file, in the folder the search holds.
        CRunFolderFile file;
        Status done =
            file.Begin(runFolder_, runFolderPath_, QString::fromLatin1(kOptionSummaryName));
        if (done.ok()) {
            // The file is written even when advanced parameters are not printed; it is then empty.
            QString text = advanced.printAdvancedParameters ? OptionSummaryText() : QString();
            // CRLF is first turned into LF so the next replace does not double it, leaving every
            // line ended by CRLF.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            file.Write(text.toUtf8());
            done = file.Commit();
        }
        if (done.ok()) return {};
        // A failure only warns: the search can go on without the summary.
        return Status::Warned(
            QStringLiteral("Couldn't write option output file:\n%1\n%2\n Will be unable "
                           "to print all options in html summary file")
                .arg(file.ShownPath(), done.text));
    }
    // Beside the parameter file of the search: in the folder searched.
    const QString path = basic.resultsDirectory.isEmpty()
                             ? optionSummaryPath_
                             : JoinPath(PortablePath(basic.resultsDirectory),
                                        QString::fromLatin1(kOptionSummaryName));
    AtomicTextWriter writer(path, AtomicTextWriter::LineEnd::CRLF);
    if (path.isEmpty() || !writer.open()) {
        return Status::Warned(
            QStringLiteral("Couldn't open option output file:\n%1\n%2\n Will be unable "
                           "to print all options in html summary file")
                .arg(path, writer.errorString()));
    }
    if (advanced.printAdvancedParameters) writer.write(OptionSummaryText());
    if (!writer.commit()) {
        return Status::Warned(
            QStringLiteral("Couldn't write option output file:\n%1\n%2\n Will be unable "
                           "to print all options in html summary file")
                .arg(path, writer.errorString()));
    }
    return {};
}

// ---- defaults ---------------------------------------------------------------------------

bool SearchParamsModel::IsAtDefaults() const {
    // Values are compared with default-constructed page structs, and the threshold with the
    // reference for this kind.
    const AdvancedPageValues ref;
    const SheetHeldValues heldRef;
    const double threshold = kind_ == SearchKind::Sorvex
                                 ? BasicPageValues::kReferenceThreshold
                                 : BasicPageValues::kMassmapReferenceThreshold;
    const bool basicAtDefaults = basic.cleavageSites == BasicPageValues::kReferenceCleavageSites &&
                                 basic.readingFrame == 0 && basic.threshold == threshold;
    bool advancedAtDefaults = advanced.subsequence == ref.subsequence &&
                              advanced.peptideTolerance == ref.peptideTolerance &&
                              advanced.fragmentTolerance == ref.fragmentTolerance &&
                              advanced.outputLines == ref.outputLines &&
                              advanced.printDuplicateReferences == ref.printDuplicateReferences;
    if (kind_ == SearchKind::Sorvex) {
        // Ion choices, num_results and show_fragment_ions are compared only for Sorvex, whose
        // pages carry them.
        advancedAtDefaults = advancedAtDefaults && advanced.aIons == ref.aIons &&
                             advanced.bIons == ref.bIons && advanced.yIons == ref.yIons &&
                             advanced.numResults == ref.numResults &&
                             advanced.showFragmentIons == ref.showFragmentIons;
    }
    // create_output_files is never changed, and the held texts are not compared.
    const bool heldAtDefaults = held.numDescriptionLines == heldRef.numDescriptionLines &&
                                held.maxDifferentialPerMod == heldRef.maxDifferentialPerMod &&
                                held.removePrecursorPeak == heldRef.removePrecursorPeak &&
                                held.ionCutoffPercentage == heldRef.ionCutoffPercentage &&
                                held.matchPeakCount == heldRef.matchPeakCount &&
                                held.matchPeakAllowedError == heldRef.matchPeakAllowedError &&
                                held.matchPeakTolerance == heldRef.matchPeakTolerance &&
                                held.massTypeParent == heldRef.massTypeParent &&
                                held.massTypeFragment == heldRef.massTypeFragment;
    return basicAtDefaults && advancedAtDefaults && heldAtDefaults && modifications.IsAtDefaults();
}

void SearchParamsModel::ApplyDefaults() {
    held = SheetHeldValues{};
    // heldReset_ makes WriteEntries write every held key and both mass types, instead of keeping
    // the file's text.
    heldReset_ = true;
    basic.threshold = kind_ == SearchKind::Sorvex ? BasicPageValues::kReferenceThreshold
                                                  : BasicPageValues::kMassmapReferenceThreshold;
    basic.cleavageSites = BasicPageValues::kReferenceCleavageSites;
    basic.sequenceType = 0;
    basic.massType = 0;
    basic.readingFrame = 0;
    basic.indexedRange.value = MassRangeValue::kDefaultPair;
    basic.indexedRange.defaultPair = MassRangeValue::kDefaultPair;
    // The run's range (its precursors' for a search), which keeps every spectrum.
    basic.fastaRange.value = basic.fastaRange.defaultPair;
    basic.removeDta = true;
    basic.removeOut = true;
    basic.performGeneration = true;
    basic.performSearch = true;
    basic.trackTrace = true;
    basic.enzymeIndex = 0;
    basic.proteinMassChoice = 0;
    basic.suppliedMass = 0.0;
    // The database name becomes the folder plus the "*.fasta" filter text until a database is
    // chosen.
    SetDatabaseType(0);
    advanced = AdvancedPageValues{};
    modifications.ResetAll();
}

// ---- database ---------------------------------------------------------------------------

QString SearchParamsModel::ResolveDatabasePath(const QString& typed) const {
    // A name typed with a folder is kept as it is. Otherwise the database folder is joined with a
    // backslash when it holds one and a slash otherwise: "D:\db" with "x.fasta" gives
    // "D:\db\x.fasta". An empty folder leaves the name alone.
    if (typed.isEmpty() || IsAbsoluteStoredPath(typed)) return typed;
    QString folder = basic.databaseDirectory;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('\\')) &&
        !folder.endsWith(QLatin1Char('/'))) {
        folder += folder.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    }
    return folder + typed;
}

QString SearchParamsModel::DatabaseFilterText() const {
    // No separator is added, so the folder text is expected to end with one.
    return basic.databaseDirectory +
           (basic.IsIndexed() ? QStringLiteral("*.fasta.hdr") : QStringLiteral("*.fasta"));
}

void SearchParamsModel::SetDatabaseType(int type) {
    basic.databaseType = type;
    basic.databaseName = DatabaseFilterText();
}

Status SearchParamsModel::DatabaseStatus() const {
    // With no name the message tells where to put and choose a database, rather than naming a
    // path.
    if (basic.databaseName.isEmpty()) {
        // None named: where one goes.
        return Status::Failed(
            QStringLiteral("%1\n\nNo database is chosen. Put a FASTA database (a .fasta file) "
                           "into the database folder\n\n%2\n\nand choose it on the Basic "
                           "Parameters page (\"...\" beside the database field); Options > "
                           "Configuration names the database folder.")
                .arg(QString::fromLatin1(kInvalidDatabaseMessage),
                     QDir::toNativeSeparators(PortablePath(basic.databaseDirectory))));
    }
    const QString path = PortablePath(ResolvedDatabasePath());
    const QString why = DatabaseFault(path);
    // An empty reason from DatabaseFault means the database passed.
    if (why.isEmpty()) return {};
    return Status::Failed(InvalidDatabaseText(path, why));
}

Status SearchParamsModel::OnDatabaseChanged() {
    Status status;
    if (!basic.databaseName.isEmpty()) status = DatabaseStatus();
    // A header that cannot be read is told when the database itself passed.
    if (const Status header = ReadIndexedDatabaseHeader(); status.ok() && header.tells())
        status = header;
    return status;
}

bool SearchParamsModel::PrepareSearchDatabase() {
    const QString path = ResolvedDatabasePath();
    // The result tells whether the database was already recorded; a header range, when read,
    // replaces both the value and the bounds.
    const bool recorded = PrepareDatabaseSize(path, GetFileNamePart(basic.databaseName));
    double minimum = 0.0;
    double maximum = 0.0;
    if (basic.IsIndexed() && ReadHeaderMassRange(PortablePath(path), minimum, maximum)) {
        SetIndexedMassRange(minimum, maximum, minimum, maximum);
    }
    return recorded;
}

bool SearchParamsModel::ResultsDirectoryExists() const {
    const QString folder = PortablePath(basic.resultsDirectory);
    return !folder.isEmpty() && QDir(folder).exists();
}

Status SearchParamsModel::MakeResultsDirectory() const {
    const QString folder = PortablePath(basic.resultsDirectory);
    if (!folder.isEmpty() && QDir().mkdir(folder)) return {};
    return Status::Failed(QStringLiteral("Unable to create the results directory \n\n") +
                          basic.resultsDirectory);
}

Status SearchParamsModel::ReadIndexedDatabaseHeader() {
    // A failed status with no text when the database is not indexed or not named.
    if (!basic.IsIndexed() || basic.databaseName.isEmpty()) return Status::Failed();
    IndexedDatabaseHeader header;
    const Status read =
        zar::ReadIndexedDatabaseHeader(PortablePath(ResolvedDatabasePath()), header);
    // The header is applied only after a successful read.
    if (read.ok()) ApplyIndexedDatabaseHeader(header);
    return read;
}

void SearchParamsModel::ApplyIndexedDatabaseHeader(const IndexedDatabaseHeader& header) {
    const MassRangeValue& indexed =
        kind_ == SearchKind::Sorvex ? basic.indexedRange : basic.fastaRange;
    // A mass the header lacks keeps that end of the default pair.
    MassPair range = indexed.defaultPair;
    if (header.minimumMass) range.low = *header.minimumMass;
    if (header.maximumMass) range.high = *header.maximumMass;
    SetIndexedMassRange(range.low, range.high, range.low, range.high);

    // A name the list lacks gives index -1, which WriteEntries reads as none selected, keeping the
    // file's enzyme_number.
    if (header.enzymeName.size() > 1)
        basic.enzymeIndex = EnzymeListNames().indexOf(header.enzymeName);
    if (header.numIntCleavageSites > 0) basic.cleavageSites = header.numIntCleavageSites;
    if (header.origDatabaseType.size() > 1) {
        // A type starting with "Protein" gives 0 and any other gives 1; fields of one character or
        // less are ignored.
        basic.sequenceType = header.origDatabaseType.startsWith(QLatin1String("Protein")) ? 0 : 1;
    }
    if (header.massType.size() > 1) {
        basic.massType = header.massType.startsWith(QLatin1String("mono")) ? 1 : 0;
    }
    ApplyHeaderStaticModifications(header.staticModifications, modifications);
    std::array<DifferentialModification, ModificationTables::kDifferentialCount> diffs;
    ParseHeaderDifferentialModifications(header.differentialModifications, diffs);
    // Every differential row is replaced with what the header parse produced.
    for (int i = 0; i < ModificationTables::kDifferentialCount; ++i) {
        const DifferentialModification& d = diffs[static_cast<std::size_t>(i)];
        modifications.SetDifferentialModification(i, d.residues, d.mass);
    }
}

namespace {
// Each value goes through RoundTo001, and the default pair becomes the new value, so
// IsMassRangeTyped then reads the range as not typed.
void SetRange(MassRangeValue& range, double low, double high, double boundLow, double boundHigh) {
    range.value = {RoundTo001(low), RoundTo001(high)};
    range.defaultPair = range.value;
    range.bounds = {RoundTo001(boundLow), RoundTo001(boundHigh)};
}
}  // namespace

void SearchParamsModel::SetIndexedMassRange(double low, double high, double boundLow,
                                            double boundHigh) {
    // The Massmap page has one range edit for both kinds of database.
    MassRangeValue& range = kind_ == SearchKind::Sorvex ? basic.indexedRange : basic.fastaRange;
    SetRange(range, low, high, boundLow, boundHigh);
}

void SearchParamsModel::SetFastaMassRange(double low, double high, double boundLow,
                                          double boundHigh) {
    SetRange(basic.fastaRange, low, high, boundLow, boundHigh);
}

void SearchParamsModel::SetRunMassRange(double low, double high, double boundLow,
                                        double boundHigh) {
    SetRange(basic.fastaRange, low, high, boundLow, boundHigh);
    // With a saved range, the value becomes that range while defaultPair stays the run's, so
    // IsMassRangeTyped reads it as typed. The bounds widen to hold it: a run of 400 to 2000 and a
    // saved 300 to 1500 give bounds of 300 to 2000.
    if (!savedMassRange_) return;
    MassRangeValue& range = basic.fastaRange;
    range.value = {RoundTo001(savedMassRange_->low), RoundTo001(savedMassRange_->high)};
    range.bounds = {std::min(range.bounds.low, range.value.low),
                    std::max(range.bounds.high, range.value.high)};
}

bool SearchParamsModel::IsMassRangeTyped() const {
    // As the field shows them, to the hundredth: the proposed pair is rounded by a product
    // (64443 * 0.01) and the field's text read back by a parse ("644.43"), which may differ in
    // the last bit for the same shown range.
    const auto same = [](double a, double b) { return std::abs(a - b) < 0.005; };
    const MassRangeValue& range = basic.fastaRange;
    return !same(range.value.low, range.defaultPair.low) ||
           !same(range.value.high, range.defaultPair.high);
}

void SearchParamsModel::SetScanLimits(int first, int last, int low, int high) {
    // The file's scan limits are what BuildExtractionOptions compares against for -F and -L.
    basic.scanFileLimits = {first, last};
    basic.scanRange = {low, high};
    basic.scanBounds = {low, high};
}

void SearchParamsModel::TrackScanRange(int first, int last) {
    // The bounds always follow; the chosen range follows only while trackTrace is set.
    basic.scanBounds = {first, last};
    if (basic.trackTrace) basic.scanRange = {first, last};
}

void SearchParamsModel::SetFastaMassRangeAndRefresh(double low, double, double high, double) {
    // Only the default pair changes, so a range the user typed is now compared against the new
    // pair.
    basic.fastaRange.defaultPair = {RoundTo001(low), RoundTo001(high)};
}

bool SearchParamsModel::PrepareDatabaseSize(const QString& path, const QString& name) {
    qint64 size = 0;
    if (!path.isEmpty()) {
        QFile file(PortablePath(path));
        // The size stays 0 when no path is given or the file does not open.
        if (OpenRegularFile(file)) size = file.size();
    }
    QStringList names;
    GetDatabaseNames(names);
    // With no recorded database at all, this one is recorded with size 0 and no protein count.
    if (names.isEmpty()) {
        UpdateDatabaseSize(name, 0, 0);
        return false;
    }
    if (!names.contains(name)) {
        // An unknown database is recorded with size minus one, never below 0, so
        // UpdateDatabaseSize estimates its proteins from that size.
        UpdateDatabaseSize(name, std::max<qint64>(size - 1, 0), 0);
        basic.databaseFileSize = ClampToInt(size);
        return false;
    }
    int recordedSize = 0;
    int recordedProteins = 0;
    GetDatabaseInfo(name, recordedSize, recordedProteins);
    basic.databaseFileSize = ClampToInt(size);
    // A known database estimates one protein per 1000 bytes, or kUnknownProteinEstimate when the
    // size is 0.
    basic.proteinEstimate =
        size > 0 ? ClampToInt(size / kBytesPerProtein) : kUnknownProteinEstimate;
    return true;
}

bool SearchParamsModel::UpdateDatabaseSize(const QString& name, qint64 fileSize,
                                           int numberOfProteins) {
    // An explicit protein count wins; otherwise a non-zero size gives an estimate by extension,
    // and when both are 0 the estimate is left as it was.
    if (numberOfProteins > 0) {
        basic.proteinEstimate = numberOfProteins;
    } else if (fileSize != 0) {
        const int divisor = HasHeaderExtension(name) ? kHeaderProteinDivisor : kFastaProteinDivisor;
        basic.proteinEstimate = ClampToInt(fileSize / divisor + 1);
    }
    // Stored under the file name alone, with the size clamped to int.
    return SetDatabaseInfo(GetFileNamePart(name), ClampToInt(fileSize), basic.proteinEstimate);
}

bool SearchParamsModel::SetDatabaseSize(int count) {
    // Records the given protein count for the current database, with the file size last found.
    return UpdateDatabaseSize(basic.databaseName, basic.databaseFileSize, count);
}

}  // namespace zar
