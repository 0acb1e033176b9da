#pragma once
// The grid window every table of the program derives from: a QTableView over a CGXGridModel,
// numbered like the tables it replaces (row 0 the titles, column 0 the row headers, data from
// 1). Derived grids add only what must live inside the grid: what a click does, which cells may
// be edited, how an edited value is checked, and how a right click reaches the owner.

#include "platform/grid/GridModel.h"
#include "platform/grid/GridStyle.h"
#include "platform/messages/Messages.h"

#include <QPageLayout>
#include <QPoint>
#include <QTableView>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;

namespace zar {

class CGXGridHeaderView;

constexpr unsigned WM_CONTEXTMENU = 0x007B;

// What a grid prints besides its rows: the page layout chosen in its page set-up and the texts
// above and below every page (left, centre, right), in which "$P" stands for the page number,
// "$N" for the page count and "$D" for the date.
struct GridPrintProperties {
    std::optional<QPageLayout> pageLayout;  // none: the printer's own
    // The page margins the grid's owner gives (points); the page set-up's layout, once chosen,
    // carries its own. None: the printer's margins.
    std::optional<QMarginsF> margins;
    std::array<QString, 3> header;
    std::array<QString, 3> footer{QString(), QString(), QStringLiteral("Page $P of $N")};
    // The rows at the top of the table that are its titles (row 0, and a second title row where
    // the table has one): printed again at the top of every page.
    int titleRows = 1;
};

// How a table lies on its printed pages. Sizes are grid units (1/96 inch) before the zoom.
struct GridPrintLayout {
    double zoom = 1.0;           // below 1: shrunk to fit across the page
    std::vector<double> widths;  // of the printed columns
    bool wraps = false;          // some texts wrap onto several lines
};
struct GridPrintPage {
    int firstRow = 0;  // the rows below the titles on the page; firstRow > lastRow: none
    int lastRow = -1;
    // A row taller than a page goes on over several: where this page starts within it.
    double offset = 0;
    // The page's layout: 0 the table's; the page of a row too tall for it has its own.
    int layout = 0;
};
struct GridPrintPlan {
    // Column 0 when the rows carry headers of their own (hit numbers), then the visible columns.
    std::vector<int> columns;
    std::vector<double> needs;  // what each printed column needs to hold its texts on one line
    std::vector<GridPrintLayout> layouts;
    double fontPoints = 0;  // the printed text size before the zoom
    int titleRows = 1;
    // The last row holding a text: the grid's spare empty rows below it are not printed.
    int lastRow = 0;
    std::vector<double> rowHeights;  // rows 0..lastRow in the table's layout
    double headerBand = 0;           // before the zoom, like the header and footer texts
    double footerBand = 0;
    double titleBand = 0;
    std::vector<GridPrintPage> pages;
};

// Margins of a printed table (points), in the order the table owners give them.
struct GridPrintMargins {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};
// The result tables (summary, consensus, peptide mapping and its multiple-file twin) and the
// lists of one result (candidates, proteins, ions) print with these.
inline constexpr GridPrintMargins kResultTablePrintMargins{48, 48, 72, 24};
inline constexpr GridPrintMargins kResultListPrintMargins{72, 48, 48, 24};

// A header or footer text with its fields filled in.
QString ExpandPageText(const QString& text, int page, int pages);

class CGXGridWnd : public QTableView {
    Q_OBJECT
  public:
    explicit CGXGridWnd(QWidget* parent = nullptr);
    ~CGXGridWnd() override;

    CGXGridModel* GetModel() const { return model_; }

    // The value the owner gave; derived grids that need their owner do nothing while it is 0.
    void SetGridOwner(std::uintptr_t owner) { owner_ = owner; }
    std::uintptr_t GetGridOwner() const { return owner_; }
    template <class T>
    T* GetGridOwnerAs() const {
        return reinterpret_cast<T*>(owner_);
    }

    // Counts and values (grid numbering).
    int GetRowCount() const { return model_->GetRowCount(); }
    int GetColCount() const { return model_->GetColCount(); }
    // A table cut to a small part of a long one (a list of 137,000 rows emptied) gives back the
    // memory its rows held: the model's cells and the row header's room for every row; with
    // `keepRoom` (rows a filter hid, which the next may show again) it keeps both.
    void SetRowCount(int rows, bool keepRoom = false);
    void SetColCount(int cols);
    void InsertRows(int before, int count) { model_->InsertRows(before, count); }
    void RemoveRows(int from, int to) { model_->RemoveRows(from, to); }
    void SetValueRange(int row, int col, const QString& text) { model_->SetValue(row, col, text); }
    void SetValueRange(int row, int col, double number) { model_->SetNumber(row, col, number); }
    QString GetValueRowCol(int row, int col) const { return model_->GetValue(row, col); }
    QString GetDisplayTextRowCol(int row, int col) const {
        return model_->GetDisplayText(row, col);
    }
    void ClearCells(const CGXRange& range);
    void SetStyleRange(const CGXRange& range, const CGXStyle& style) {
        model_->SetStyle(range, style);
    }
    CGXStyle GetStyleRowCol(int row, int col) const { return model_->GetStyle(row, col); }
    void SetCoveredCellsRowCol(int top, int left, int bottom, int right);
    // Removes every covered range, the titles' too.
    void ClearCoveredCells();

    // Layout.
    void SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    void HideCols(int from, int to, bool hide = true);
    bool IsColHidden(int col) const;
    void SetRowHeight(int height);
    // The row headers at least as wide as this text needs: the header measures only the first
    // and last rows, and a table sorted otherwise holds its widest numbers in between.
    void FitRowHeaderTo(const QString& widest);

    // Drawing: lock around a fill so the view is told once, at the end.
    void LockUpdate(bool lock) { model_->LockUpdate(lock); }
    void Redraw();

    // Current cell, selection, hit testing.
    bool GetCurrentCell(int& row, int& col) const;
    void SetCurrentCell(int row, int col);
    std::vector<int> GetSelectedRows() const;
    // Cell under a point of the viewport; row 0 for the titles. False outside every cell.
    bool HitTest(const QPoint& viewportPoint, int& row, int& col) const;

    // Editing: the text of the current cell's edit control while it is validated, and the
    // warning the user is shown when validation fails.
    QString GetCurrentText() const { return currentText_; }
    void SetWarningText(const QString& text) { warning_ = text; }
    // Runs the edit path a user's entry takes: validate, then store and announce; false when the
    // entry was refused (the warning has been shown and the cell holds the replacement).
    bool StoreEditedText(int row, int col, const QString& text);
    // Clears the selected cells the way the Delete key does.
    void DeleteSelectedCells();

    // Printing: the table with its titles repeated on every page, under the grid's header and
    // above its footer, on the grid's page layout when it has one. Every table prints the same
    // way: PrepareForPrinting gives the printer the grid's layout, or its margins and the
    // orientation that suits the table (across the paper when upright it would print smaller
    // than kLandscapeBelowPoints), PrintPages draws on a painter started on that printer.
    // False when the printer cannot be opened or the printout could not be finished (the user
    // has been told).
    bool Print(QPrinter* printer, const QString& title = QString()) const;
    void PrepareForPrinting(QPrinter& printer) const;
    // The print dialog (named documentName) on the printer, then the pages; false when the
    // user cancels or printing fails.
    bool PrintWithDialog(QPrinter& printer, QWidget* parent, const QString& documentName) const;
    // The pages on a started printer: in its printable area, only the pages of its page range
    // when one was chosen. Returns the number of pages of the whole table.
    int PrintPages(QPainter& painter, QPrinter& printer, const QString& title = QString()) const;
    // Draws the pages into a painter (page: the printable area in device pixels, resolution:
    // the device's dots per inch); newPage is called between two drawn pages. Pages outside
    // fromPage..toPage (1-based; 0: no limit) are left out. Returns the number of pages.
    // Rows after the last filled one are left out. Every row is printed across the page whole,
    // on one page: the columns take the widths the screen gives them when those fit the page,
    // else what their texts need; a table still too wide is shrunk until its usual texts fit,
    // down to a text size of kMinPrintFontPoints, and its longest texts wrap within their
    // rows. A row too tall for a page gets a page of its own, shrunk to hold it (one taller
    // still at the smallest size goes on over several). Merged cells print as one.
    int PaintPages(QPainter& painter, const QRectF& page, double resolution,
                   const std::function<void()>& newPage, const QString& title = QString(),
                   int fromPage = 0, int toPage = 0) const;
    // The layout PaintPages draws, on a printable area of that size (grid units).
    GridPrintPlan PlanPrint(double pageWidth, double pageHeight,
                            const QString& title = QString()) const;
    // Margins of the printed page in points, in the order the table owners give them.
    void SetPrintMargins(const GridPrintMargins& margins);
    // The largest printed text size (points, 1/72 inch); the table's own font size when smaller.
    static constexpr double kPrintFontPoints = 10.0;
    // The smallest text size a wide table is shrunk to.
    static constexpr double kMinPrintFontPoints = 6.0;
    static constexpr double kLandscapeBelowPoints = 8.0;
    GridPrintProperties& PrintProperties() { return printProperties_; }
    const GridPrintProperties& PrintProperties() const { return printProperties_; }
    // Qt's page set-up dialog on the printer, starting from the grid's layout; OK keeps the
    // layout for the grid's printing.
    bool OnPageSetup(QPrinter& printer, QWidget* parent);
    // The header and footer dialog; OK keeps the texts.
    bool OnPageHeaderFooter(QWidget* parent);

  protected:
    // Notifications a derived grid overrides.
    virtual bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers flags,
                                        const QPoint& pt);
    virtual bool CanEditCell(int row, int col);
    virtual bool OnValidateCell(int row, int col);
    virtual void OnModifyCell(int row, int col);
    virtual void OnCellChanged(int row, int col);
    virtual bool OnGridKeyDown(int key, Qt::KeyboardModifiers modifiers);
    virtual void OnLButtonDownRowCol(int row, int col);
    // The keyboard moved the current cell (arrow keys, page keys, Home, End, Tab).
    virtual void OnMovedCurrentCell(int row, int col);
    // Whether a right click posts WM_CONTEXTMENU to the parent.
    virtual bool HasContextMenu() const { return true; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    // The library's own validation of a cell no rule of the derived grid checks.
    bool defaultValidate(int row, int col, const QString& text);
    void onTitleClicked(int col);
    // The row header as every grid has it: fixed heights, and only the changes it shows.
    void setUpRowHeader();
    // The view lays out again only for the model's header changes `shows` lets through.
    void takeOnlyShownHeaderChanges(QAbstractItemView& view,
                                    std::function<bool(Qt::Orientation)> shows);

    CGXGridModel* model_;
    CGXGridHeaderView* header_;
    std::uintptr_t owner_ = 0;
    QString currentText_;
    QString warning_;
    QPoint pressPos_;
    bool pressed_ = false;
    GridPrintProperties printProperties_;

    friend class CGXGridDelegate;
};

// Reads a cell text as a number the way the grids check entries: the whole text must be a
// finite number (so "12abc", "abc", "inf" and "nan" are not).
bool ReadGridNumber(const QString& text, double& value);

}  // namespace zar
