#pragma once
// Base of the result tables (the summary, its protein table, the peptide-mapping table and its
// multiple-file twin): what each does alike around its grid. The columns follow the grid's
// visible width; a right click shows the table's menu while its set is loaded and no load reads
// it; an export or a printout takes every row of the set first, and waits for the set's load.
// A table says which set it shows, how it takes every row and fits its columns, and what its
// workbook is named.

#include "frame/ZarViewWidget.h"
#include "platform/core/Status.h"

#include <functional>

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
    // Lays the view out: the set's notes (withNotes) above the grid, named `name`, which is then
    // the table's grid.
    void PlaceTable(CGXGridWnd* grid, const QString& name, bool withNotes);
    // The grid as the table starts: `rows` rows of `columns` columns, read-only, printed within
    // the result tables' margins.
    void StartTable(int rows, int columns);
    // Lays the grid out for `rows` rows of `columns` columns with nothing of an earlier layout's
    // cells or styles left: read-only, the columns as `styleColumns` styles them, the titles in
    // the header's own look. `keepRoom`: a table a filter cut keeps the room of its rows for the
    // next filter's.
    void LayOutRows(int rows, int columns, const std::function<void()>& styleColumns,
                    bool keepRoom = false);
    // The hints the summary and its protein table answer alike: a new reading of the set or a
    // new layout refills the table (fill(true)) and repaints it; a new filter refills it
    // (fill(false)) and repaints it when that changed it; a repaint repaints it. False for any
    // other hint.
    bool AnswerTableHint(int hint, const std::function<bool(bool takeAgain)>& fill);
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
