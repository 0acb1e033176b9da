#pragma once
// Base of the result tables (the summary, its protein table, the peptide-mapping table and its
// multiple-file twin): what each does alike around its grid. The columns follow the grid's
// visible width; a right click shows the table's menu while its set is loaded and no load reads
// it; an export or a printout takes every row of the set first, and waits for the set's load.
// A table says which set it shows, how it takes every row and fits its columns, and what its
// workbook is named.

#include "frame/ZarViewWidget.h"
#include "platform/core/Status.h"

class QBoxLayout;
class QEvent;
class QObject;
class QResizeEvent;
class QString;

namespace zar {

class CGXGridWnd;
class CIncompleteSetNote;
class CRunNote;
class CSearchResults;
class CSpectraNote;
struct RunTimes;

class CResultTableView : public CZarViewWidget {
    Q_OBJECT
  public:
    // Display Options... of the table's menu.
    virtual void OnDisplayOptions() = 0;
    // Export > Excel of the table's menu: every row taken first; the exporter's code.
    Status OnExportExcel(QString* outputPath = nullptr);
    // An export or a printout takes every row of the set. False (nothing taken) while the set
    // is being read.
    virtual bool TakeEveryRow() = 0;
    // Printing waits for the set's load; it takes every row first.
    bool IsViewCommandEnabled(int id) const override;
    void OnViewCommand(int id) override;
    // File > Print, Page Setup and Page Header and Footer print the table.
    CGXGridWnd* PrintableGrid() const override { return grid_; }

  protected:
    // The workbook an export writes: its template's and its report's names.
    CResultTableView(const char* exportTemplate, const char* exportReport, QWidget* parent);
    // The table's grid: its columns are fitted whenever its visible width changes.
    void SetTableGrid(CGXGridWnd* grid);
    // The lines above the table that tell what is odd about its set (a load that stopped,
    // spectra without results, results of another run than the open one), added to `box`.
    void AddSetNotes(QBoxLayout& box);
    // They tell it of the set shown (none: they hide); the run note the times of the open run,
    // when the table shows times or filters by them.
    void ShowSetNotes(const CSearchResults* set, const RunTimes& times, bool timesWanted);
    // The document's set the table shows (null without a document).
    virtual const CSearchResults* TableSet() const = 0;
    // Whether that set is being read.
    bool SetIsLoading() const;
    // Whether that set is loaded and no load reads it.
    bool SetIsReady() const;
    virtual void FitColumns() = 0;
    // The table's menu (Display Options, Export); the summary offers one command more.
    virtual void ShowTableMenu();

    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    CGXGridWnd* grid_ = nullptr;
    CIncompleteSetNote* incomplete_ = nullptr;
    CSpectraNote* spectraNote_ = nullptr;
    CRunNote* runNote_ = nullptr;
    const char* exportTemplate_;
    const char* exportReport_;
};

}  // namespace zar
