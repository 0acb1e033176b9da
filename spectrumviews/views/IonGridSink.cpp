/*
 * Adapts a grid window to the fragment-ion engine's cell-writing interface and supplies helpers
 * the ion-grid views share: column setup, mass column width, print margins and the right-click
 * menu. The sink only forwards each cell write to the grid with a style. Text cells become
 * read-only centred text. Number cells hold a double when the text parses, and take a colour when
 * matched. The menu helpers pair IsGridContextMenu with FollowsGridRightClick, so one right click
 * on the grid opens one menu even though the parent also receives a context-menu event for it.
 */
#include "spectrumviews/views/IonGridSink.h"

#include "platform/controls/ColorLabel.h"
#include "platform/grid/GridWnd.h"
#include "spectrumviews/views/PaneSupport.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPrinter>

#include <algorithm>

#include "platform/messages/Messages.h"

namespace zar {

int CIonGridSink::rowCount() const {
    return grid_.GetRowCount();
}

int CIonGridSink::columnCount() const {
    return grid_.GetColCount();
}

void CIonGridSink::clearCells(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    grid_.ClearCells(CGXRange::cells(firstRow, firstColumn, lastRow, lastColumn));
    // A cell coloured by an earlier match shows in the plain colour again.
    grid_.SetStyleRange(CGXRange::cells(firstRow, firstColumn, lastRow, lastColumn),
                        CGXStyle().setTextColor(Qt::black));
}

// The value goes in first, then the style marks the cell as text, centred and read-only, so
// residue cells cannot be edited in the grid.
void CIonGridSink::setTextCell(int row, int column, const QString& text) {
    grid_.SetValueRange(row, column, text);
    grid_.SetStyleRange(CGXRange::cell(row, column), CGXStyle()
                                                         .setValueType(GridValueType::Text)
                                                         .setAlignment(Qt::AlignCenter)
                                                         .setReadOnly(true));
}

void CIonGridSink::setNumberCell(int row, int column, const QString& text, bool coloured,
                                 ColorRef color) {
    double value = 0.0;
    // Text that reads as a number is stored as a double, which the fixed two-decimal column format
    // then shows: 1234.5678 is kept whole and shown as 1234.57. Other text is stored as it stands,
    // still under the Number value type set below.
    if (ReadGridNumber(text, value))
        grid_.SetValueRange(row, column, value);
    else
        grid_.SetValueRange(row, column, text);
    // An unmatched cell is written black and `color` is ignored, so a colour from an earlier write
    // does not stay on a reused cell.
    grid_.SetStyleRange(CGXRange::cell(row, column),
                        CGXStyle()
                            .setValueType(GridValueType::Number)
                            .setTextColor(coloured ? ColorFromColorref(color) : QColor(Qt::black)));
}

void SetUpIonGridColumns(CGXGridWnd& grid) {
    grid.SetColCount(kIonGridColumnCount);
    // Titles go in header row 0. Grid columns count from 1, so title c-1 of kIonGridTitles lands
    // in column c, and the table must hold kIonGridColumnCount entries.
    for (int c = 1; c <= kIonGridColumnCount; ++c)
        grid.SetValueRange(0, c, QString::fromLatin1(kIonGridTitles[c - 1]));
    // The cells hold the full masses (copied and exported as they are); narrow columns show
    // them to a hundredth.
    grid.SetStyleRange(CGXRange::cols(kIonGridMHColumn, kIonGridColumnCount),
                       CGXStyle().setFormat(GridNumberFormat::Fixed, kIonGridDecimals));
}

int IonMassColumnWidth(const CGXGridWnd& grid, int least) {
    // The sample "00000.00" is five digits plus kIonGridDecimals places, with 12 pixels of
    // padding. If it measures 80 pixels and `least` is 70, the width is 92; if it measures 50, the
    // width is 70.
    return std::max(least, grid.fontMetrics().horizontalAdvance(QStringLiteral("00000.00")) + 12);
}

void SetIonGridPrintMargins(CGXGridWnd& grid) {
    grid.SetPrintMargins(kResultListPrintMargins);
}

bool FollowsGridRightClick(const QContextMenuEvent* event, const QWidget* grid) {
    // Only a mouse-caused event whose global point falls inside the visible grid counts. A
    // keyboard request, or a click elsewhere on the parent, returns false so the parent still
    // opens its menu.
    return event && grid && event->reason() == QContextMenuEvent::Mouse && grid->isVisible() &&
           grid->rect().contains(grid->mapFromGlobal(event->globalPos()));
}

bool IsGridContextMenu(QEvent* event) {
    // The grid's request arrives as a MessageEvent carrying WM_CONTEXTMENU; any other event type
    // or message gives false.
    return event && event->type() == MessageEvent::eventType() &&
           static_cast<MessageEvent*>(event)->message() == WM_CONTEXTMENU;
}

std::unique_ptr<QMenu> BuildIonGridMenu(QWidget* parent, const IonGridMenuCommands& commands,
                                        const std::function<void(int)>& run,
                                        const std::function<bool(int)>& enabled) {
    auto menu = std::make_unique<QMenu>(parent);
    QMenu* select = menu->addMenu(QStringLiteral("&Select Ions"));
    AddCommandItem(select, commands.selectAll, "&All", run);
    AddCommandItem(select, commands.selectNone, "&None", run);
    AddCommandItem(select, commands.selectDefault, "&Default", run);
    QMenu* exportMenu = menu->addMenu(QStringLiteral("&Export"));
    AddCommandItem(exportMenu, commands.exportExcel, "&Excel", run);
    AddCommandItem(exportMenu, commands.exportXml, "Export to XML", run);
    // Enabled states are set once, while the menu is built, by walking every submenu; each
    // action's command id comes from the data that AddCommandItem stored.
    ForEachCommandItem(menu.get(), [&enabled](QAction* a, int id) { a->setEnabled(enabled(id)); });
    return menu;
}

bool OpenIonGridMenu(QEvent* event, const QWidget* grid,
                     const std::function<std::unique_ptr<QMenu>()>& build) {
    if (IsGridContextMenu(event)) {
        // The grid's own request opens at the cursor. The temporary menu is destroyed when exec
        // returns at the end of the statement.
        build()->exec(QCursor::pos());
        return true;
    }
    // Events that are not context menus are left to the caller.
    if (!event || event->type() != QEvent::ContextMenu) return false;
    const auto* click = static_cast<QContextMenuEvent*>(event);
    // The parent event that follows a grid right click is consumed (true) without a second menu.
    // Any other context-menu event opens the menu at the event's point.
    if (!FollowsGridRightClick(click, grid)) build()->exec(click->globalPos());
    return true;
}

}  // namespace zar
