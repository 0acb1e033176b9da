#pragma once
// Everything of a search-parameter sheet that is not a window: the values of its pages, which
// parameter-file key each one is kept under, the checks made when the file is read, the
// defaults, the option text for the extraction program, the option summary and the database
// look-ups. The Sorvex and the Massmap sheets share it; the pages bind to its plain fields.

#include "platform/core/Status.h"
#include "search/DatabaseHeader.h"
#include "search/ModificationTables.h"
#include "search/ParamFile.h"
#include "search/ParamFileRestore.h"
#include "search/RunFolderFile.h"
#include "search/SearchLimits.h"

#include "document/EnzymeTable.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zar {

enum class SearchKind { Sorvex, Massmap };

struct ScanPair {
    int first = 0;
    int last = 0;
    bool operator==(const ScanPair&) const = default;
};

struct MassPair {
    double low = 0.0;
    double high = 0.0;
    bool operator==(const MassPair&) const = default;
};

// A mass-range edit: the one pair it holds, the pair put back when it is cleared, its bounds.
struct MassRangeValue {
    static constexpr MassPair kDefaultPair{700.0, 3500.0};
    static constexpr MassPair kEditBounds{0.0, 10000.0};
    MassPair value = kDefaultPair;
    MassPair defaultPair = kDefaultPair;
    MassPair bounds = kEditBounds;
};

// Limits of the numeric fields. The numbers are the programs' table's (SearchLimits.h).
struct IntLimits {
    int low;
    int high;
    bool Contains(int v) const { return v >= low && v <= high; }
};
struct DoubleLimits {
    double low;
    double high;
    bool Contains(double v) const { return v >= low && v <= high; }
};
// A limit of the table for a field of whole numbers.
IntLimits WholeLimits(const ProgramLimit& limit);

// The basic page: Sorvex "Basic Parameters" (General) and Massmap "Basic Parameters".
struct BasicPageValues {
    static constexpr double kReferenceThreshold = 100000.0;
    static constexpr double kMassmapReferenceThreshold = 500000.0;
    static constexpr int kReferenceCleavageSites = 2;
    static constexpr ScanPair kDefaultScanPair{0, 100};
    static constexpr int kNucleotideReadingFrame = 9;

    QString resultsDirectory;   // Sorvex only
    QString databaseDirectory;  // as the settings keep it ("C:\Veltrix\Database\")
    ScanPair scanFileLimits;    // first and last scan of the raw file (the scan edit's bounds)
    ScanPair scanRange = kDefaultScanPair;  // the scan edit's pair
    ScanPair scanBounds;                    // the traced range
    bool trackTrace = true;
    MassRangeValue indexedRange;  // Sorvex only; Massmap has one range, fastaRange
    MassRangeValue fastaRange;
    double threshold = kReferenceThreshold;
    // Shown on the Sorvex basic page and the Massmap advanced page.
    int cleavageSites = kReferenceCleavageSites;
    bool removeDta = true;
    bool removeOut = true;
    bool performGeneration = true;
    bool performSearch = true;
    int databaseType = 0;  // 0 FASTA, 1 indexed
    int massType = 0;      // 0 average, 1 monoisotopic
    int sequenceType = 0;  // 0 protein, 1 nucleotide
    int readingFrame = 0;
    int enzymeIndex = 0;  // entry of the enzyme list, -1 none
    QString databaseName;
    int databaseFileSize = 100000;
    int proteinEstimate = 7000;
    // Massmap only
    int proteinMassChoice = 0;  // 0 base peak / precursor, 1 supplied mass
    double suppliedMass = 0.0;

    bool IsIndexed() const { return databaseType == 1; }
    // The protein and nucleotide choice; nucleotide searches all six reading frames.
    void SetSequenceType(int type);
};

// The advanced page: Sorvex "Advanced Parameters" and the upper part of the Massmap one.
struct AdvancedPageValues {
    static constexpr double kReferencePrecursorTolerance = 1.4;
    static constexpr int kReferenceGroupScan = 1;
    static constexpr int kReferenceMinGroupCount = 2;
    static constexpr int kReferenceMinIonCount = 35;

    double precursorTolerance = kReferencePrecursorTolerance;
    int groupScan = kReferenceGroupScan;          // Sorvex only
    int minGroupCount = kReferenceMinGroupCount;  // Sorvex only
    int minIonCount = kReferenceMinIonCount;
    int charge = 0;  // 0 none; on the Massmap basic page
    QString subsequence;
    double peptideTolerance = 1.0;
    double fragmentTolerance = 0.0;
    int numResults = 500;  // Sorvex only
    // The page gives the a ions no value of its own; Defaults clears them, as the default
    // file's ion series does.
    bool aIons = false;
    bool bIons = true;
    bool yIons = true;
    int outputLines = 10;
    bool showFragmentIons = false;  // Sorvex only
    bool printDuplicateReferences = true;
    bool printAdvancedParameters = true;  // Sorvex only

    bool operator==(const AdvancedPageValues&) const = default;
};

// Values of the file that no page shows.
struct SheetHeldValues {
    int numDescriptionLines = 3;
    int createOutputFiles = 1;
    int maxDifferentialPerMod = 4;
    int removePrecursorPeak = 0;
    double ionCutoffPercentage = 0.0;
    int matchPeakCount = 0;
    int matchPeakAllowedError = 1;
    double matchPeakTolerance = 1.0;
    int massTypeParent = 0;
    int massTypeFragment = 0;
    QString partialSequence;
    QString sequenceHeaderFilter;
    QString proteinMassFilter = QStringLiteral("0 0");

    bool operator==(const SheetHeldValues&) const = default;
};

// The Sorvex Queue page.
struct QueueChoice {
    int runChoice = 0;  // 0 directly, 1 through the queue
    int priority = 1;   // 0 high, 1 normal, 2 low
    // "High", "Normal" or "Low" when the queue is chosen, else empty.
    QString PriorityText() const;
};

// Initial values of a new sheet that come from the program's settings.
struct SearchSettings {
    QString resultsDirectory;  // Sorvex or peptide-mapping results folder
    QString databaseDirectory;
    double dtaThreshold = 100000.0;
    double dtaPrecursorTolerance = 1.4;
    int dtaGroupScan = 1;
    int dtaMinIonCount = 35;
    int dtaMinGroupCount = 2;
    // The Sorvex Mass Range the user saved last: it wins over the run's.
    std::optional<MassPair> dtaMassRange;

    // Read from the settings store (Sorvex or peptide-mapping results folder by kind).
    static SearchSettings FromStore(SearchKind kind);
};

// Where the installed default parameter files are (the program folder); empty when the data
// system's core path is not known.
QString DefaultParamFileFolder();

class SearchParamsModel {
  public:
    SearchParamsModel(SearchKind kind, const SearchSettings& settings);

    SearchKind Kind() const { return kind_; }
    ParamFileType FileType() const;

    BasicPageValues basic;
    AdvancedPageValues advanced;
    ModificationTables modifications;
    SheetHeldValues held;
    QueueChoice queue;

    CParamFile& Store() { return store_; }
    const CParamFile& Store() const { return store_; }
    QString ParamFilePath() const { return paramFilePath_; }
    QString OptionSummaryPath() const { return optionSummaryPath_; }
    // The database path of the file as read ("unknown" when it has none) or last written.
    QString DatabasePathFromFile() const { return databasePath_; }

    // The enzyme records behind the enzyme list (not owned); the list shows the named ones.
    void SetEnzymeTable(const CEnzymeTable::Records* records) { enzymes_ = records; }
    QStringList EnzymeListNames() const;

    // Reading the file when the sheet is made. A missing file gives the defaults, without a word.
    // An entry the file lacks is no fault of it: the sheet fills it in with the sheet's own
    // default for it (num_description_lines 3, a value a page shows as the page holds it), says
    // so, and the file holds it once saved. A file that holds values the programs do not take (by
    // the programs' own table), or names no database, has them named, as written; where the user
    // agrees only those are set to their defaults (a mass type to the other mass type's value, so
    // that the page's one choice is what is searched) and the file is written so at once, its
    // other lines as they were; otherwise the file is left as it is and the sheet is not to be
    // opened.
    struct ReadResult {
        bool opened = false;
        std::vector<ProgramRefusal> faults;  // as the file held them
        QStringList filled;    // the entries the file lacked, as filled in ("key = value")
        bool mended = false;   // the user agreed: the named values now hold what was said
        bool refused = false;  // the user did not: the sheet is not to be opened
        // A file that is there but could not be read, or not mended; else what was filled in.
        Status status;
    };
    ReadResult ReadParamFile(InvalidParamsPrompt& prompt);
    // The question that names the faults of the file.
    QString MendQuestion(const std::vector<ProgramRefusal>& faults) const;

    // Copies the file's values into the pages and the held values (missing keys as the
    // mapping says: kept, or the held default).
    void LoadPages();

    // Why saving failed: an entry missing from the store, a value the search programs would
    // refuse (Refusals() tells them), or the file could not be written (the old file left in
    // place). SaveStatus() says why, for the window to show.
    enum class SaveFailure { None, MissingEntry, Refused, WriteFailed };
    // Writes the pages and held values into the store and saves it into the results folder
    // (Massmap: its parameter-file path). Nothing is saved on a missing entry, nor when
    // checkProgramLimits finds a value the programs refuse. True only when the file was written.
    bool SaveParamFile(SaveFailure* failure = nullptr, bool checkProgramLimits = false);
    // The folder a search holds while it runs (its descriptor, the path it was opened at; -1
    // when none): the parameter file and the option summary are written in it, through the
    // descriptor, rather than at their paths.
    void SetRunFolder(int folder, const QString& path);
    // Reads the parameter file the last save wrote into the run folder, from its start; -1 when
    // none was written there. The model keeps it open until the next save or run folder.
    int WrittenParamsDescriptor() const { return writtenParams_->ReadDescriptor(); }
    const Status& SaveStatus() const { return saveStatus_; }
    // What the programs would refuse, as the last checked save found it.
    const std::vector<ProgramRefusal>& Refusals() const { return refusals_; }
    // The store part of saving: entries in order, then the enzyme rows. False on a missing
    // entry (its message shown).
    bool WriteEntries();

    // The nine ion-series weights of the file ("0.0 1.0 ..."), written back as read: no control
    // edits them.
    QString IonSeriesWeights() const { return ionSeriesWeights_; }

    // The option text for the extraction program; each option ends in a blank.
    QString BuildExtractionOptions() const;
    // "sorvex_options.params": the ten option texts when "Print Advanced Parameters" is
    // checked, else an empty file. Empty when written, else why it could not be.
    Status WriteOptionSummary() const;
    QString OptionSummaryText() const;

    bool IsAtDefaults() const;
    // The sheet's Defaults: every page and held value back to its reference.
    void ApplyDefaults();

    // The one rule for the database path, used for checking it and for writing it: a typed
    // path with a drive or a root is taken as typed, a bare name is looked for in the
    // database folder.
    QString ResolveDatabasePath(const QString& typed) const;
    QString ResolvedDatabasePath() const { return ResolveDatabasePath(basic.databaseName); }
    // The database-name field's text when the database type changes or defaults are applied.
    QString DatabaseFilterText() const;
    void SetDatabaseType(int type);

    // The basic page's database checks. Why the database the search would use is no usable
    // database, with its path (empty when it is one); OnDatabaseChanged (leaving the database
    // field) also takes the header's settings of an indexed database either way.
    Status DatabaseStatus() const;
    bool HasValidDatabase() const { return DatabaseStatus().ok(); }
    Status OnDatabaseChanged();
    // When a search starts: records the database's size, and for an indexed database takes
    // its mass range from the header. True when the database was recorded before.
    bool PrepareSearchDatabase();
    // The results folder, and making it (one level) when it does not exist; empty when made.
    bool ResultsDirectoryExists() const;
    Status MakeResultsDirectory() const;

    // Takes an indexed database's settings from its header (the basic page's reader): only for
    // an indexed database with a name (else a failure with nothing to tell); a header that
    // cannot be read fails with its path and why.
    Status ReadIndexedDatabaseHeader();
    void ApplyIndexedDatabaseHeader(const IndexedDatabaseHeader& header);

    // Range setters of the basic page; values are rounded to two decimals.
    void SetIndexedMassRange(double low, double high, double boundLow, double boundHigh);
    void SetFastaMassRange(double low, double high, double boundLow, double boundHigh);
    // The FASTA range of a run: its pair and bounds, then the range the user saved, when there is
    // one, as the value (the bounds widened to hold it). Clearing the field, and Defaults, give
    // the run's pair back.
    void SetRunMassRange(double low, double high, double boundLow, double boundHigh);
    // Whether the Mass Range is one the user chose: it differs from the one proposed (the run's
    // span). Only such a range is kept as the user's.
    bool IsMassRangeTyped() const;
    void SetScanLimits(int first, int last, int low, int high);
    // The trace view's range: kept as the scan bounds, and the scan pair while tracking.
    void TrackScanRange(int first, int last);
    // The trace view's mass range: the rounded first and third values become the FASTA
    // range's default pair.
    void SetFastaMassRangeAndRefresh(double low, double, double high, double);
    // The range of the database the options use: the indexed one for an indexed Sorvex search.
    MassPair SearchMassRange() const;

    // Database size records (settings "Database" key). PrepareDatabaseSize returns true when
    // the database was recorded before (the launcher then runs its tally again).
    bool PrepareDatabaseSize(const QString& path, const QString& name);
    bool UpdateDatabaseSize(const QString& name, qint64 fileSize, int numberOfProteins);
    bool SetDatabaseSize(int count);

    // Formats one enzyme row of the parameter file; an unnamed record gives an empty line.
    static QString FormatEnzymeRow(int number, const EnzymeRecord& record);

  private:
    // Steps of reading: what the file holds that the programs do not take, mending it, and the
    // values taken from the file before the pages are loaded.
    std::vector<ProgramRefusal> FileFaults() const;
    // Adds the entries the file lacks with the sheet's defaults; what was added ("key = value").
    QStringList FillMissingEntries();
    // The text the sheet gives a key the file lacks.
    QString SheetDefaultOf(const QString& key) const;
    void MendFaults(const std::vector<ProgramRefusal>& faults);
    void TakeFileValues();
    // The keys the sheet writes, in the order it writes them.
    QStringList WrittenKeys() const;
    // The text a key is looked for by in a file, and its default value.
    static QString LookupKey(const QString& key);
    QString DefaultValueOf(const QString& key) const;
    // What mending a fault of the file writes: its default, or for a mass type beside a sound
    // other mass type (its partner), the partner's value.
    QString MendValueOf(const QString& key, const std::vector<ProgramRefusal>& faults) const;
    QString MassTypePartner(const QString& key, const std::vector<ProgramRefusal>& faults) const;
    // The default file, naming a database of the configured database folder.
    void LoadMachineDefaults();
    QString MachineDefaultDatabase() const;
    void LoadInt(const char* key, int& field) const;
    void LoadDouble(const char* key, double& field) const;
    void LoadFlag(const char* key, bool& field) const;
    void LoadHeldInt(const char* key, int& field, int fallback) const;
    void LoadHeldDouble(const char* key, double& field, double fallback) const;
    void LoadHeldText(const char* key, QString& field, const QString& fallback) const;
    void WriteEnzymeRows();
    QString DiffSearchOptionsText() const;
    // Saves the store at `path`, or into the run folder while a search holds one.
    bool SaveStore(const QString& path);

    SearchKind kind_;
    CParamFile store_;
    QString paramFilePath_;
    QString optionSummaryPath_;
    QString databasePath_;
    const CEnzymeTable::Records* enzymes_ = nullptr;
    QString ionSeriesWeights_;
    std::optional<MassPair> savedMassRange_;
    std::vector<ProgramRefusal> refusals_;
    Status saveStatus_;
    int runFolder_ = -1;
    QString runFolderPath_;
    // Shared by copies of the model: one file was written.
    std::shared_ptr<CRunFolderFile> writtenParams_ = std::make_shared<CRunFolderFile>();
    // The held values were set back to their defaults: they are written; otherwise the file's
    // own text of a value no page shows stays as it is.
    bool heldReset_ = false;
    // The mass type the pages showed as the file was read: a choice the user did not change
    // leaves the file's two mass types as they are.
    int loadedMassType_ = -1;
};

}  // namespace zar
