#pragma once
// The one document of the program: owns the run being viewed, the search-result sets, the
// engines of the interpretation and database tools, the enzyme table, the display options of
// the result tables and the selections one view makes and another reads. Views are made and
// dropped as the main frame switches layouts; they meet here.

#include "document/ResultsDisplayOptions.h"
#include "document/SelectedResult.h"
#include "document/ViewKinds.h"
#include "document/hub/MSnPrecursorList.h"
#include "document/hub/ZarDocFrame.h"
#include "interpretation/DenovoTypes.h"
#include "interpretation/ZarmassTypes.h"
#include "platform/fileio/VXConfiguration.h"
#include "platform/fileio/VXResults.h"

#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QRect;

namespace zar {

class VRawfile;
struct RawChroRequest;
struct RawOpenOptions;
class CSearchResults;
class CSorvexResults;
class CMassmapResults;
class CMultiConsensusResults;
class CZarmassTransform;
class CZarmassDeconvolution;
struct XpressSettings;
class CDenovoEngine;
class CPepmapEngine;
class CEnzymeTable;
class CPepmatchData;

// The trace definitions of a run the user has defined none for: its TIC and base peak.
CVXUserTraceDefWrapper DefaultTraceDefinitions();

class CZarDoc {
  public:
    // Spectra the de novo loader takes at the most.
    static constexpr int kMaxDenovoSpectra = 62;
    static constexpr int kMaxDenovoSelectionText = 100;

    CZarDoc();
    ~CZarDoc();
    CZarDoc(const CZarDoc&) = delete;
    CZarDoc& operator=(const CZarDoc&) = delete;

    // The document of the process; null before it is made and after it is gone.
    static CZarDoc* GetDoc();

    void SetFrame(CZarDocFrame* frame) { frame_ = frame; }
    CZarDocFrame* GetFrame() const { return frame_; }

    // Views.
    void AddView(CZarView* view);
    void RemoveView(CZarView* view);
    void UpdateAllViews(CZarView* sender, int hint);

    // Document life.
    bool OnNewDocument();
    // Opens a run; false (nothing else changed, no recent-file entry) when it cannot be read.
    bool OnOpenDocument(const QString& path);
    // The same with a reader that opened the run elsewhere (on a worker, with RunOpenOptions);
    // a reader that failed to open it is told as the document's own failing open would be.
    bool OnOpenDocument(const QString& path, std::unique_ptr<VRawfile> opened);
    // A run's open from its start (before its reader's worker) to its end (OnOpenDocument, or a
    // failed or cancelled open): results the user asks for meanwhile are the latest wish. A set
    // whose load began meanwhile is not emptied by the open, nor one whose view that load showed
    // meanwhile; that view is the one shown when both are done, whichever ends first (a load
    // still running shows its view at its end). Results asked for before the open are not: the
    // run's view shows when both are done, whichever ends first.
    void BeginRunOpen();
    void EndRunOpen();
    void NoteResultsLoadBegun();
    // A load's view is about to show: false when it is not to (its load was asked for before a
    // run opened after it; its table is there to be chosen).
    bool NoteResultsViewShown(ViewType type);
    // The document has no file of its own to save: says so and reports success.
    bool OnSaveDocument(const QString& path);
    QString GetTitle() const;
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified) { modified_ = modified; }
    QString GetPathName() const { return pathName_; }

    // The results window.
    bool ShowResultsWindow(const SelectedResult& item);

    // Printing.
    bool PrintPageHeader(QPainter& painter, const QRect& rect, int dpiX, int dpiY) const;
    bool PrintPageFooter(QPainter& painter, const QString& leftUpper, const QString& leftLower,
                         int page, int pages, const QRect& rect, int dpiX, int dpiY) const;

    // Owned objects.
    VRawfile* GetRawFile() const { return rawFile_.get(); }
    CVXfile* GetFileHolder() const { return holder_.get(); }
    CVXResults* GetCurrentResults() const {
        return holder_ ? holder_->GetCurrentResults() : nullptr;
    }
    CSorvexResults* GetSorvexResults() const { return sorvex_.get(); }
    CMassmapResults* GetMassmapResults() const { return massmap_.get(); }
    CMultiConsensusResults* GetMultiConsensusResults() const { return multi_.get(); }
    // The set of a result-set kind; null for none.
    CSearchResults* GetResultsOfKind(ResultKind kind) const;
    CZarmassTransform* GetZarmassTransform() const { return transform_.get(); }
    CZarmassDeconvolution* GetZarmassDeconvolution() const { return deconvolution_.get(); }
    CDenovoEngine* GetDenovoEngine() const { return denovo_.get(); }
    CPepmapEngine* GetPepmapEngine() const { return pepmap_.get(); }
    CPepmatchData* GetPepmatchData() const { return pepmatch_.get(); }
    // Gives the search-engine result set the XPRESS engine with the current XPRESS settings.
    void InstallXpressSettings();
    CEnzymeTable* GetEnzymeTable() const { return enzymes_.get(); }

    ResultsDisplayOptions& SummaryOptions() { return summaryOptions_; }
    ResultsDisplayOptions& MassmapOptions() { return massmapOptions_; }
    ResultsDisplayOptions& MultiConsensusOptions() { return multiOptions_; }
    QString GetSorvexResultsDirectory() const { return sorvexResultsDirectory_; }
    void SetSorvexResultsDirectory(const QString& folder) { sorvexResultsDirectory_ = folder; }

    // Accessors.
    QString GetRawFilePath() const;
    void SetSequence(const QString& text) { sequence_ = text; }
    QString GetSequence() const { return sequence_; }
    double GetCurrentRetentionTime() const;
    void SetCurrentScanRange(int first, int last);
    void GetCurrentScanRange(int& first, int& last) const {
        first = currentScanFirst_;
        last = currentScanLast_;
    }
    // The detector type of the current user result's trace (0: the mass spectrometer); -1 when
    // no trace is current.
    int GetCurrentResultType() const;
    void SetDisplayFlags(int summaryMode, int consensusMode, int entries);
    void SetSummaryRange(double low, double high);
    void SetMassmapRange(double low, double high);
    DenovoParams GetDenovoParameters() const { return denovoParams_; }
    void SetDenovoParameters(const DenovoParams& params) { denovoParams_ = params; }
    void GetDenovoSelection(int& a, int& b, QString& text) const;
    void SetDenovoSelection(int a, int b, const QString& text);
    void GetSelectedRange(double& low, double& high) const {
        low = selectedLow_;
        high = selectedHigh_;
    }
    void SetSelectedRange(double low, double high) {
        selectedLow_ = low;
        selectedHigh_ = high;
    }
    // The smoothing the deconvolution pages apply before they calculate.
    SmoothingRecord& GetSmoothing() { return smoothing_; }
    const SmoothingRecord& GetSmoothing() const { return smoothing_; }
    void GetSelection(int& first, int& last) const {
        first = selectionFirst_;
        last = selectionLast_;
    }
    void SetSelection(int first, int last) {
        selectionFirst_ = first;
        selectionLast_ = last;
    }
    void SetSorvexSelection(HitNumber hit, int column) { sorvexSelection_ = {column, hit}; }
    void SetMassmapSelection(HitNumber hit, int column) { massmapSelection_ = {column, hit}; }
    HitNumber GetSorvexSelectedHit() const { return sorvexSelection_.second; }
    // The retention time of the selected hit's scans in the open run; -1 for a hit of another
    // run (or with no run open): its scans are not the open run's.
    double GetMassmapHitRetentionTime() const;
    double GetSorvexHitRetentionTime() const;
    QString GetXpressResidue() const { return xpressResidue_; }
    double GetXpressDifference() const { return xpressDifference_; }
    double GetXpressTolerance() const { return xpressTolerance_; }
    // The residue and tolerance for the rest of this run of the program (the settings keep
    // theirs); later passes over the search-engine results take them.
    void SetXpressResidue(const QString& residue);
    void SetXpressTolerance(double tolerance);
    // What every XPRESS quantitation uses: the document's residue and tolerance, the configured
    // mass difference and scan window.
    XpressSettings GetXpressSettings() const;
    // The main frame's view type, kept with the current results; -1 when there are none.
    ViewType GetViewType() const;
    void SetViewType(ViewType type);
    // Entries of the open run (its scans); 0 when no run is open.
    int GetEntryCount() const;
    HitNumber GetXpressEntry() const { return xpressEntry_; }
    void SetXpressEntry(HitNumber entry) { xpressEntry_ = entry; }
    QChar ListSeparator() const { return listSeparator_; }
    // The plot configuration: room beside the axes, axis titles and scale types per detector.
    CVXConfiguration& GetConfiguration() { return configuration_; }
    // The left and right axes widths of the chromatograms (characters): a side's custom spacing,
    // 0.0 (automatic) when the side is automatic.
    void GetChroTraceInfo(double& left, double& right) const;
    // The Y scale type of a spectrum display: of user result `index` (byIndex), of the current
    // user result (current), else the configuration's for detector type `index`.
    int GetSpectrumDisplay(int index, bool byIndex, bool current) const;
    // Puts the axis titles on every chromatogram display of the current results: the given four,
    // or (no arguments) those the configuration holds for each trace's detector type.
    void ApplyDisplaySettings(const QString& xChromatogram, const QString& xSpectrum,
                              const QString& yRelative, const QString& yAbsolute);
    void ApplyDisplaySettings();
    QChar DecimalSeparator() const { return decimalSeparator_; }

    // Loads MSn scans of the run into the de novo engine and tells the main window.
    int LoadDenovoSpectra(const std::vector<int>& scans);

    // ---- the run (ZarDocRawFile.cpp) ----
    bool OpenRawFile(bool readTraces, bool readAll);
    // What a reader opening a run for the document reads beside it: the traces of the user's
    // definitions (the run's TIC and base peak when none is enabled), which the open then makes
    // as it reads the peaks; and, once the run is open, the MSn list on the reader's thread.
    RawOpenOptions RunOpenOptions() const;
    void ResetContents();
    double ScanToRetentionTime(int scan) const;
    int RetentionTimeToScan(double time) const;
    double GetStartTime() const;
    double GetEndTime() const;
    // Index of the scan of a time-sorted list nearest a time (mode 0 lower, 1 upper, 2 nearer).
    static int FindScanIndex(double time, const std::vector<double>& times, int mode);
    int FindNearestScan(const std::vector<double>& times) const;
    QStringList GetScanFilterList();
    void LoadScanFilterList();
    void ParseMSnFilter();
    const CMSnPrecursorList* GetMSnPrecursorList() const { return msnList_.get(); }
    // A scan's peaks and header; false (with a message) when it cannot be read.
    bool ReadScan(int scan, std::vector<CVXDataPeak>& peaks,
                  struct RawScanHeader* header = nullptr);
    // The spectrum of controller (type, number) at a time: the scan nearest the time among those
    // the filter passes (none: every scan). Fills the spectrum (peaks, the scan's mass range as
    // one segment, header) and the scan's filter. Without a controller of that type and number
    // nothing is read and the result is false; a failed read says so.
    bool ReadSpectrum(int type, int number, const CVXFilter* filterObject, double time,
                      CVXSpec* spectrum, CVXFilter* filter);
    // The header of the scan nearest a time; of a scan. The filter, when given, becomes the
    // scan's filter.
    bool ReadSpectrumHeader(double time, CVXSpec* spectrum, CVXFilter* filter);
    bool ReadScanHeader(int scan, CVXSpec* spectrum, CVXFilter* filter);
    // A detector's spectrum (type 3) states its smallest and largest intensity, each with its
    // position, in the header; nothing changes without peaks.
    static void TakeIntensityExtremes(const std::vector<CVXDataPeak>& peaks,
                                      CVXSpectrumHeaderData& header);

    // The chromatogram request from the user's trace definitions (resetTraces: the run's TIC
    // and base peak when none is enabled), its read, and the user results and trace layout
    // made of it. Each is false, with a message, when the run cannot answer.
    static constexpr int kDefaultTracesPerPage = 2;
    bool ReadChromatogram(bool resetTraces, bool build);
    bool ReadChromatogramsRange(bool a, bool b, bool c);
    bool ReadChromatograms(bool a, bool b, bool c);
    // A request's mass ranges: a range whose ends are equal becomes the mass plus and minus
    // the tolerance (unit 0 milli-mass units, 1 ppm, 2 mass units).
    static std::vector<CVX_MassRange> WidenedRanges(const std::vector<CVX_MassRange>& ranges,
                                                    double tolerance, int unit);
    // The value (intensity) of the point of a time-sorted list nearest a time; -1.0 for no list
    // or an empty one.
    static double GetRangeValue(const std::vector<CVXDataPeak>* list, double time);

  private:
    // Gives what the document freed back to the system, now and once the window's loop has
    // deleted the views it replaced, on a thread of its own (the window does not wait); with
    // `everyHeap` (a New: nothing is left to reuse it), every heap's free memory after that.
    static void ReleaseFreedMemory(bool everyHeap);
    double hitRetentionTime(const class CSearchResults* set, HitNumber selected) const;
    // OpenRawFile; with `opened`, the reader already holds the run (or failed to open it).
    bool OpenRawFile(bool readTraces, bool readAll, bool opened);
    // The request of the enabled trace definitions, added to the general request.
    static void AddTraceRequests(const CVXUserTraceDefWrapper& defs, CVXGeneralChroResult& general);
    // The reader's requests of the general request's traces of the mass spectrometer; each
    // request's index among them, -1 for a trace of another detector, in requestOf.
    static std::vector<RawChroRequest> RunRequests(const CVXGeneralChroResult& general,
                                                   std::vector<int>* requestOf);

    // The set of a results view; null for another view.
    CSearchResults* SetOfView(ViewType type) const;
    // After a run's open: empties the old run's sets, but never one a load is filling (a load
    // begun before the open stops) or one the user asked for while the run opened; the view to
    // show.
    ViewType DropOldRunsResults();

    CZarDocFrame* frame_ = nullptr;
    std::vector<CZarView*> views_;
    bool runOpening_ = false;
    bool loadBegunWhileOpening_ = false;
    ViewType shownWhileOpening_ = ViewType::None;
    // The load running keeps the view of a run opened after it was asked for.
    bool holdLoadedView_ = false;
    QChar listSeparator_;
    QChar decimalSeparator_;
    QString rawFilePath_;
    QString pathName_;
    bool modified_ = false;
    std::unique_ptr<VRawfile> rawFile_;
    std::unique_ptr<CVXfile> holder_;
    std::unique_ptr<CSorvexResults> sorvex_;
    ResultsDisplayOptions summaryOptions_;
    QString sorvexResultsDirectory_;
    std::unique_ptr<CMassmapResults> massmap_;
    ResultsDisplayOptions massmapOptions_;
    std::unique_ptr<CMultiConsensusResults> multi_;
    ResultsDisplayOptions multiOptions_;
    std::unique_ptr<CZarmassTransform> transform_;
    std::unique_ptr<CZarmassDeconvolution> deconvolution_;
    std::unique_ptr<CDenovoEngine> denovo_;
    DenovoParams denovoParams_;
    int denovoSelectionA_ = 0;
    int denovoSelectionB_ = 0;
    QString denovoSelectionText_;
    std::unique_ptr<CPepmapEngine> pepmap_;
    std::unique_ptr<CPepmatchData> pepmatch_;
    double selectedLow_ = 0.0;
    double selectedHigh_ = 0.0;
    QString sequence_;
    QString xpressResidue_;
    double xpressDifference_ = 0.0;
    double xpressTolerance_ = 0.0;
    std::unique_ptr<CEnzymeTable> enzymes_;
    SmoothingRecord smoothing_;
    int selectionFirst_ = 0;
    int selectionLast_ = 0;
    std::pair<int, HitNumber> massmapSelection_{0, HitNumber()};  // column, hit
    std::pair<int, HitNumber> sorvexSelection_{0, HitNumber()};
    std::unique_ptr<CMSnPrecursorList> msnList_;
    // The MSn list of the run that the last reader given RunOpenOptions read, made on the
    // thread that read it; taken (or dropped) by the next open of a run.
    struct MSnListMade;
    mutable std::shared_ptr<MSnListMade> msnListMade_;
    // The MSn list made beside `made`'s run when it is the run now open: set, and true.
    bool TakeMSnList(const std::shared_ptr<MSnListMade>& made);
    CVXConfiguration configuration_;
    HitNumber xpressEntry_;
    int currentScanFirst_ = 0;
    int currentScanLast_ = 0;
};

}  // namespace zar
