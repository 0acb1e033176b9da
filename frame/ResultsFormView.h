#pragma once
// Base of the form views of the results window. The window hands each view the descriptor of
// the selected result and passes it the messages of the database-search workers while it is
// shown; a view overrides only what it handles.

#include "document/HitNumber.h"
#include "document/SelectedResult.h"
#include "platform/messages/Messages.h"

#include <QRect>
#include <QWidget>

#include <any>
#include <functional>
#include <vector>

class QPrinter;

namespace zar {

// What the form views ask of the window that shows them (the results window).
class CResultsFormHost {
  public:
    virtual ~CResultsFormHost() = default;
    // The window, target of the views' posted messages.
    virtual QObject* HostObject() = 0;
    virtual QString HostTitle() const = 0;
    // The window's title follows the shown view's (after SetTitle of a view).
    virtual void UpdateTitle() = 0;
    // The window's own title.
    virtual void SetTitle(const QString& name) = 0;
    // The reading frame chosen for translated look-ups (1-based).
    virtual int ReadingFrame() const = 0;
    // The tool bar's list of the spectrum's hits.
    virtual void ResetToolBarCombo() = 0;
    virtual void FillToolBarCombo(const std::vector<HitNumber>& hits, HitNumber selected) = 0;
    // The window's commands follow what the shown view may do now.
    virtual void UpdateCommandUI() = 0;
};

class CResultsFormView : public QWidget {
    Q_OBJECT
  public:
    CResultsFormView(CResultsFormHost* owner, QWidget* parent);
    CResultsFormHost* Owner() const { return owner_; }

    // The view's own title, naming what it shows; the results window carries the title of the
    // view it shows (the view's name while it has none).
    QString Title() const { return title_; }
    void SetTitle(const QString& title);

    virtual void OnInitialUpdate() {}
    // What a descriptor of the view's type runs (its look-up or its file).
    virtual void Display(const SelectedResult&) {}
    // A new reading frame was chosen while the view is shown.
    virtual void ReadingFrameChanged(const SelectedResult&) {}

    // Worker messages routed to the shown view.
    virtual void SetSequenceRecord(WPARAM) {}    // 0x409B
    virtual void ShowPeptide(WPARAM) {}          // 0x409C
    virtual void ShowCoverage(WPARAM) {}         // 0x409D
    virtual void SetRowCount(WPARAM, LPARAM) {}  // 0x409E
    virtual void SetIonsValue(double) {}         // 0x40AB
    virtual void SetMassList(WPARAM, LPARAM) {}  // 0x40AC
    virtual void DeleteSearch() {}               // 0x40B6
    virtual void UpdateData() {}                 // 0x40B7
    // The look-up's result that 0x40B6 carries, handed over just before DeleteSearch.
    virtual void TakeSearchResult(std::any&) {}

    // Commands of the window (printing, zoom) that the shown view answers.
    virtual void OnCommand(int) {}
    virtual bool IsCommandEnabled(int) const { return false; }

  private:
    CResultsFormHost* owner_;
    QString title_;
};

// Asks the user for a printer for a view's report (no page range, no selection to choose);
// false when the user cancels.
bool ChooseReportPrinter(QPrinter& printer, QWidget* parent, const QString& documentName);

// A printed page of a view's report: quarter-inch margins, a band of `band` pixels at the top
// for the document's page header and one at the bottom for its footer, the report between.
struct ReportPage {
    QRect header;
    QRect body;
    QRect footer;
};
ReportPage LayOutReportPage(const QRect& paper, int dpi, int band);

// Makers of the form views that the subsystems provide, by results-window view type. A type
// without a maker shows an empty pane.
using ResultsFormViewMaker = std::function<CResultsFormView*(CResultsFormHost* owner)>;
void RegisterResultsFormView(ResultsViewType viewType, ResultsFormViewMaker maker);
ResultsFormViewMaker FindResultsFormView(ResultsViewType viewType);

}  // namespace zar
