#include "platform/grid/GridHeaderFooterDialog.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/PrintJob.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zar {

QString ExpandPageText(const QString& text, int page, int pages) {
    QString out = text;
    out.replace(QStringLiteral("$P"), QString::number(page));
    out.replace(QStringLiteral("$N"), QString::number(pages));
    out.replace(QStringLiteral("$D"),
                QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    return out;
}

namespace {

// Column widths are screen pixels: the printout lays the table out in 1/96 inch and scales it
// to the device.
constexpr double kGridUnitsPerInch = 96.0;
constexpr double kCellPadding = 3.0;  // grid units left and right of a cell's text
constexpr double kRowPadding = 8.0;   // above and below the lines of a row, together
// Texts are measured with this much to spare, so that a printer whose letters come out a
// little wider than the screen's still fits them.
constexpr double kMeasureSlack = 2.0;
// A column that wraps its texts keeps room for this many letters a line.
constexpr int kNarrowestWrap = 6;
// The share of a column's texts that decides how far a wide table shrinks: the few longest (a
// protein row's entries, a whole undigested protein) wrap instead.
constexpr double kUsualTexts = 0.9;
const QColor kTitleColour(230, 230, 230);

// The table's fonts on paper, sized in grid units: the painter's scale alone makes them the
// device's size (a point size would be taken at the device's resolution and then scaled once
// more). The size is the table's own on the screen, at most kPrintFontPoints.
struct PrintFonts {
    QFont regular;
    QFont bold;
    double points = 0;
    double lineHeight = 0;
};

PrintFonts MakePrintFonts(const QFont& tableFont) {
    PrintFonts f;
    f.points =
        std::min(tableFont.pointSizeF() > 0 ? tableFont.pointSizeF() : CGXGridWnd::kPrintFontPoints,
                 CGXGridWnd::kPrintFontPoints);
    f.regular = tableFont;
    f.regular.setPixelSize(
        std::max(1, static_cast<int>(std::lround(f.points * kGridUnitsPerInch / 72.0))));
    // The letters' own widths, as a printer draws them, not widths hinted to the screen's pixels.
    f.regular.setHintingPreference(QFont::PreferNoHinting);
    f.bold = f.regular;
    f.bold.setBold(true);
    f.lineHeight =
        std::ceil(std::max(QFontMetricsF(f.regular).height(), QFontMetricsF(f.bold).height()));
    return f;
}

// A text broken into lines of a width: at word boundaries, and inside a word only where the word
// is wider than the line (a peptide's residues). Measuring and drawing use the same breaks.
class WrappedText {
  public:
    WrappedText(const QString& text, const QFont& font, double width, double lineHeight,
                Qt::Alignment align = Qt::AlignLeft)
        : layout_(text, font) {
        QTextOption option(align & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, lines_ * lineHeight));
            ++lines_;
        }
        layout_.endLayout();
    }
    int Lines() const { return std::max(1, lines_); }
    // Only the lines inside `visible` (painter coordinates) when it is given.
    void Draw(QPainter& painter, const QPointF& topLeft, const QRectF& visible) const {
        for (int i = 0; i < layout_.lineCount(); ++i) {
            const QTextLine line = layout_.lineAt(i);
            if (visible.isNull() || visible.intersects(line.rect().translated(topLeft)))
                line.draw(&painter, topLeft);
        }
    }

  private:
    QTextLayout layout_;
    int lines_ = 0;
};

bool HasText(const std::array<QString, 3>& parts) {
    return !parts[0].isEmpty() || !parts[1].isEmpty() || !parts[2].isEmpty();
}

// Narrows the widest columns to one width, the same for all of them, so that the columns fill
// `room`; no column narrows below `narrowest` (or its need, when that is less).
std::vector<double> CapWidths(const std::vector<double>& needs, double room, double narrowest) {
    std::vector<double> sorted = needs;
    std::sort(sorted.begin(), sorted.end());
    double cap = sorted.empty() ? 0 : sorted.back();
    double used = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double share = (room - used) / static_cast<double>(sorted.size() - i);
        if (sorted[i] > share) {
            cap = share;
            break;
        }
        used += sorted[i];
    }
    cap = std::max(cap, narrowest);
    std::vector<double> widths;
    for (double need : needs) widths.push_back(std::min(need, cap));
    return widths;
}

// The printed cells of a table, merged cells as one, and how tall their texts make a row.
class PrintedCells {
  public:
    PrintedCells(const CGXGridWnd& grid, const PrintFonts& fonts, std::vector<int> columns)
        : grid_(grid),
          fonts_(fonts),
          regular_(fonts.regular),
          bold_(fonts.bold),
          spans_(*grid.GetModel()),
          columns_(std::move(columns)) {}

    // Calls cell(first, last, textRow, textCol) for each cell of the row, with the positions of
    // the printed columns it covers and where its text lies (textRow -1 for the lower rows of a
    // merge, which show no text).
    template <class Cell>
    void ForEach(int row, Cell cell) const {
        const std::size_t n = columns_.size();
        for (std::size_t i = 0; i < n;) {
            const int col = columns_[i];
            std::size_t last = i;
            int textRow = row;
            int textCol = col;
            if (const CGXGridModel::Span* s = col > 0 ? spans_.At(row, col) : nullptr) {
                while (last + 1 < n && columns_[last + 1] <= s->right) ++last;
                textRow = s->top == row ? row : -1;
                textCol = s->left;
            }
            cell(i, last, textRow, textCol);
            i = last + 1;
        }
    }
    bool Bold(int row, int col) const {
        return grid_.GetStyleRowCol(row, col).bold.value_or(false);
    }
    const QFont& Font(bool bold) const { return bold ? fonts_.bold : fonts_.regular; }
    // The width a text needs on one line in its cell.
    double OneLine(const QString& text, bool bold) const {
        return (bold ? bold_ : regular_).horizontalAdvance(text) + 2 * kCellPadding + kMeasureSlack;
    }
    double OneLineRow() const { return fonts_.lineHeight + kRowPadding; }
    // How tall the row is with the columns at these widths; `known` holds the one-line widths
    // of the row's cells by position where they were measured already.
    double RowHeight(int row, const std::vector<double>& widths,
                     const float* known = nullptr) const {
        double height = OneLineRow();
        ForEach(row, [&](std::size_t first, std::size_t last, int textRow, int textCol) {
            if (textRow < 0) return;
            const double width = Span(widths, first, last);
            if (known && known[first] <= width) return;
            const QString text = grid_.GetDisplayTextRowCol(textRow, textCol);
            const bool bold = Bold(textRow, textCol);
            if (text.isEmpty() || (!known && OneLine(text, bold) <= width)) return;
            const WrappedText wrapped(text, Font(bold), width - 2 * kCellPadding - kMeasureSlack,
                                      fonts_.lineHeight);
            height = std::max(height, wrapped.Lines() * fonts_.lineHeight + kRowPadding);
        });
        return height;
    }
    static double Span(const std::vector<double>& widths, std::size_t first, std::size_t last) {
        return std::accumulate(widths.begin() + static_cast<std::ptrdiff_t>(first),
                               widths.begin() + static_cast<std::ptrdiff_t>(last) + 1, 0.0);
    }

  private:
    const CGXGridWnd& grid_;
    const PrintFonts& fonts_;
    QFontMetricsF regular_;
    QFontMetricsF bold_;
    CGXCoveredCellIndex spans_;
    std::vector<int> columns_;
};

// The printed columns: column 0 when the rows below the titles carry headers of their own (hit
// numbers), then the visible ones; and the last row that holds a text (the grids keep spare
// empty rows below their results).
std::vector<int> PrintedColumns(const CGXGridWnd& grid, int titleRows, int& lastRow) {
    const CGXGridModel& model = *grid.GetModel();
    std::vector<int> visible;
    for (int c = 1; c <= grid.GetColCount(); ++c)
        if (!grid.IsColHidden(c)) visible.push_back(c);
    const auto holdsText = [&model](int row, int col) {
        return !model.IsEmpty(row, col) &&
               (model.IsNumber(row, col) || !model.GetValue(row, col).trimmed().isEmpty());
    };
    lastRow = titleRows - 1;
    for (int r = grid.GetRowCount(); r >= titleRows && lastRow < titleRows; --r)
        if (holdsText(r, 0) ||
            std::any_of(visible.begin(), visible.end(), [&](int c) { return holdsText(r, c); }))
            lastRow = r;
    bool rowHeaders = false;
    for (int r = titleRows; r <= lastRow && !rowHeaders; ++r) rowHeaders = holdsText(r, 0);
    std::vector<int> columns;
    if (rowHeaders) columns.push_back(0);
    columns.insert(columns.end(), visible.begin(), visible.end());
    return columns;
}

}  // namespace

GridPrintPlan CGXGridWnd::PlanPrint(double pageWidth, double pageHeight,
                                    const QString& title) const {
    const PrintFonts fonts = MakePrintFonts(font());
    GridPrintPlan plan;
    plan.fontPoints = fonts.points;
    plan.titleRows = std::clamp(printProperties_.titleRows, 1, GetRowCount() + 1);
    plan.columns = PrintedColumns(*this, plan.titleRows, plan.lastRow);
    const PrintedCells cells(*this, fonts, plan.columns);
    const std::size_t n = plan.columns.size();

    // What each column needs for its texts on one line; a merged cell's text is shared out over
    // the columns it covers.
    plan.needs.assign(
        n, 2 * kCellPadding + QFontMetricsF(fonts.regular).horizontalAdvance(QLatin1Char('0')));
    std::vector<double> titleNeeds = plan.needs;
    std::vector<float> oneLine(static_cast<std::size_t>(plan.lastRow + 1) * n, 0.0f);
    struct MergedNeed {
        std::size_t first, last;
        double width;
    };
    std::vector<MergedNeed> merged;
    std::vector<std::vector<float>> bodyWidths(n);  // of the cells below the titles, merges apart
    for (int r = 0; r <= plan.lastRow; ++r) {
        cells.ForEach(r, [&](std::size_t first, std::size_t last, int textRow, int textCol) {
            if (textRow < 0) return;
            const QString text = GetDisplayTextRowCol(textRow, textCol);
            if (text.isEmpty()) return;
            const double width = cells.OneLine(text, cells.Bold(textRow, textCol));
            oneLine[static_cast<std::size_t>(r) * n + first] = static_cast<float>(width);
            if (first != last) {
                merged.push_back({first, last, width});
                return;
            }
            plan.needs[first] = std::max(plan.needs[first], width);
            if (r < plan.titleRows)
                titleNeeds[first] = std::max(titleNeeds[first], width);
            else
                bodyWidths[first].push_back(static_cast<float>(width));
        });
    }
    for (const MergedNeed& m : merged) {
        const double covered = PrintedCells::Span(plan.needs, m.first, m.last);
        if (m.width <= covered) continue;
        const double share = (m.width - covered) / static_cast<double>(m.last - m.first + 1);
        for (std::size_t i = m.first; i <= m.last; ++i) plan.needs[i] += share;
    }
    // What the usual texts of each column need, besides its titles.
    std::vector<double> usual(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<float>& widths = bodyWidths[i];
        double longest = 0;
        if (!widths.empty()) {
            const auto at = widths.begin() +
                            static_cast<std::ptrdiff_t>(kUsualTexts * double(widths.size() - 1));
            std::nth_element(widths.begin(), at, widths.end());
            longest = *at;
            widths = {};
        }
        usual[i] = std::min(plan.needs[i], std::max(longest, titleNeeds[i]));
    }

    // Across the page: the screen's widths when they fit, else the texts' own; a table still
    // too wide shrinks until its usual texts fit, no smaller than kMinPrintFontPoints, and the
    // texts still too long wrap in their columns.
    const double smallest = std::min(1.0, kMinPrintFontPoints / fonts.points);
    const double natural = std::accumulate(plan.needs.begin(), plan.needs.end(), 0.0);
    const double narrowest = 2 * kCellPadding + kMeasureSlack +
                             kNarrowestWrap * QFontMetricsF(fonts.regular).averageCharWidth();
    const auto layoutAt = [&](double zoom) {
        GridPrintLayout l;
        l.zoom = zoom;
        l.wraps = natural * zoom > pageWidth;
        l.widths = l.wraps ? CapWidths(plan.needs, pageWidth / zoom, narrowest) : plan.needs;
        return l;
    };
    std::vector<double> screen(n);
    for (std::size_t i = 0; i < n; ++i)
        screen[i] = std::max(plan.needs[i], double(GetColWidth(plan.columns[i])));
    if (std::accumulate(screen.begin(), screen.end(), 0.0) <= pageWidth)
        plan.layouts.push_back({1.0, screen, false});
    else if (natural <= pageWidth)
        plan.layouts.push_back({1.0, plan.needs, false});
    else
        plan.layouts.push_back(layoutAt(std::clamp(
            pageWidth / std::accumulate(usual.begin(), usual.end(), 0.0), smallest, 1.0)));
    const double tableZoom = plan.layouts.front().zoom;

    // Down the page: a row is as tall as its most wrapped text.
    plan.rowHeights.resize(static_cast<std::size_t>(plan.lastRow + 1));
    for (int r = 0; r <= plan.lastRow; ++r)
        plan.rowHeights[static_cast<std::size_t>(r)] = cells.RowHeight(
            r, plan.layouts.front().widths, oneLine.data() + static_cast<std::size_t>(r) * n);

    // The pages: the titles on each, then as many whole rows as fit.
    const double oneLineRow = cells.OneLineRow();
    plan.headerBand = HasText(printProperties_.header) ? oneLineRow * 1.5 : 0.0;
    plan.footerBand = HasText(printProperties_.footer) ? oneLineRow * 1.5 : 0.0;
    plan.titleBand = title.isEmpty() ? 0.0 : oneLineRow * 1.5;
    const double tableHeight = pageHeight - plan.headerBand - plan.footerBand;
    // The room for the rows below the titles on a page of the layout, and the row's height in it.
    const auto room = [&](const GridPrintLayout& l, int row, double& height) {
        double titles = 0;
        for (int t = 0; t < plan.titleRows; ++t) titles += cells.RowHeight(t, l.widths);
        height = cells.RowHeight(row, l.widths);
        return std::max(oneLineRow, tableHeight / l.zoom - plan.titleBand - titles);
    };
    const double body =
        std::max(oneLineRow, tableHeight / tableZoom - plan.titleBand -
                                 std::accumulate(plan.rowHeights.begin(),
                                                 plan.rowHeights.begin() + plan.titleRows, 0.0));
    GridPrintPage page{plan.titleRows, plan.titleRows - 1, 0.0, 0};
    double used = 0;
    for (int r = plan.titleRows; r <= plan.lastRow; ++r) {
        const double height = plan.rowHeights[static_cast<std::size_t>(r)];
        if (height > body) {
            // A row taller than a page gets a page of its own, shrunk (its widest columns
            // widening) until it holds the row; one taller still at the smallest size goes on
            // over several pages, whole lines on each.
            if (page.firstRow <= page.lastRow) plan.pages.push_back(page);
            double low = smallest;
            double high = tableZoom;
            double tall = 0;
            GridPrintLayout fit = layoutAt(low);
            const double roomLow = room(fit, r, tall);
            if (tall <= roomLow) {
                for (int step = 0; step < 12; ++step) {
                    const double middle = (low + high) / 2;
                    GridPrintLayout l = layoutAt(middle);
                    double h = 0;
                    const double space = room(l, r, h);
                    if (h <= space) {
                        low = middle;
                        fit = std::move(l);
                    } else {
                        high = middle;
                    }
                }
                plan.layouts.push_back(std::move(fit));
                plan.pages.push_back({r, r, 0.0, static_cast<int>(plan.layouts.size()) - 1});
            } else {
                plan.layouts.push_back(std::move(fit));
                const int linesPerPage =
                    std::max(1, static_cast<int>((roomLow - kRowPadding) / fonts.lineHeight));
                const double step = linesPerPage * fonts.lineHeight;
                for (double offset = 0; offset < tall - kRowPadding - 0.5; offset += step)
                    plan.pages.push_back({r, r, offset, static_cast<int>(plan.layouts.size()) - 1});
            }
            page = {r + 1, r, 0.0, 0};
            used = 0;
            continue;
        }
        if (used + height > body && page.firstRow <= page.lastRow) {
            plan.pages.push_back(page);
            page = {r, r - 1, 0.0, 0};
            used = 0;
        }
        page.lastRow = r;
        used += height;
    }
    if (page.firstRow <= page.lastRow || plan.pages.empty()) plan.pages.push_back(page);
    return plan;
}

int CGXGridWnd::PaintPages(QPainter& painter, const QRectF& page, double resolution,
                           const std::function<void()>& newPage, const QString& title, int fromPage,
                           int toPage) const {
    painter.save();
    painter.translate(page.topLeft());
    const double scale = (resolution > 0 ? resolution : kGridUnitsPerInch) / kGridUnitsPerInch;
    painter.scale(scale, scale);
    const double pageWidth = page.width() / scale;
    const double pageHeight = page.height() / scale;
    const GridPrintPlan plan = PlanPrint(pageWidth, pageHeight, title);
    const PrintFonts fonts = MakePrintFonts(font());
    const PrintedCells cells(*this, fonts, plan.columns);
    const double oneLineRow = cells.OneLineRow();
    const GridPrintProperties& props = printProperties_;
    const int pages = static_cast<int>(plan.pages.size());
    const int first = std::max(1, fromPage);
    const int last = toPage > 0 ? std::min(pages, toPage) : pages;

    // visible: the part of a row taller than a page that this page shows (null: all of it).
    auto drawRow = [&](int row, double y, double height, const std::vector<double>& left,
                       const QRectF& visible) {
        const bool titleRow = row < plan.titleRows;
        cells.ForEach(row, [&](std::size_t from, std::size_t to, int textRow, int textCol) {
            const QRectF cell(left[from], y, left[to + 1] - left[from], height);
            const int col = plan.columns[from];
            const CGXStyle st = GetStyleRowCol(textRow < 0 ? row : textRow, textCol);
            if (titleRow || col == 0)
                painter.fillRect(cell, kTitleColour);
            else if (st.interior && *st.interior != QColor(Qt::white))
                painter.fillRect(cell, *st.interior);
            painter.setPen(Qt::black);
            painter.drawRect(cell);
            if (textRow < 0) return;
            const QString text = GetDisplayTextRowCol(textRow, textCol);
            if (text.isEmpty()) return;
            const bool strong = st.bold.value_or(false);
            Qt::Alignment align = st.alignment.value_or(
                titleRow || col == 0
                    ? Qt::AlignCenter
                    : (GetModel()->IsNumber(textRow, textCol) ? Qt::AlignRight | Qt::AlignVCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter));
            // In a row of several lines every text starts at its top.
            if (height > oneLineRow + 0.5)
                align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            const QRectF area =
                cell.adjusted(kCellPadding, kRowPadding / 2, -kCellPadding, -kRowPadding / 2);
            if (area.width() <= 0) return;
            painter.setPen(st.textColor.value_or(QColor(Qt::black)));
            painter.setFont(cells.Font(strong));
            // A line cut by the page's edge belongs to the neighbouring page.
            const double half = fonts.lineHeight / 2;
            const QRectF inside = visible.isNull() ? QRectF() : visible.adjusted(0, half, 0, -half);
            if (cells.OneLine(text, strong) <= cell.width()) {
                const QRectF firstLine(area.left(), area.top(), area.width(), fonts.lineHeight);
                if (inside.isNull() || inside.intersects(firstLine))
                    painter.drawText(area, static_cast<int>(align), text);
                return;
            }
            painter.save();
            painter.setClipRect(cell, Qt::IntersectClip);
            WrappedText(text, cells.Font(strong), area.width() - kMeasureSlack, fonts.lineHeight,
                        align)
                .Draw(painter, area.topLeft(), inside);
            painter.restore();
        });
    };
    auto drawBand = [&](const std::array<QString, 3>& parts, double y, int number) {
        const QRectF band(0, y, pageWidth, oneLineRow);
        const Qt::Alignment where[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        painter.setFont(fonts.regular);
        painter.setPen(Qt::black);
        for (int i = 0; i < 3; ++i)
            painter.drawText(band, static_cast<int>(where[i] | Qt::AlignVCenter),
                             ExpandPageText(parts[static_cast<std::size_t>(i)], number, pages));
    };

    for (int number = first; number <= last; ++number) {
        if (number > first && newPage) newPage();
        const GridPrintPage& p = plan.pages[static_cast<std::size_t>(number - 1)];
        const GridPrintLayout& layout = plan.layouts[static_cast<std::size_t>(p.layout)];
        const auto heightOf = [&](int row) {
            return p.layout == 0 ? plan.rowHeights[static_cast<std::size_t>(row)]
                                 : cells.RowHeight(row, layout.widths);
        };
        std::vector<double> left(layout.widths.size() + 1, 0.0);
        std::partial_sum(layout.widths.begin(), layout.widths.end(), left.begin() + 1);
        if (plan.headerBand > 0) drawBand(props.header, 0, number);
        if (plan.footerBand > 0) drawBand(props.footer, pageHeight - oneLineRow, number);
        painter.save();
        painter.translate(0, plan.headerBand);
        painter.scale(layout.zoom, layout.zoom);
        double y = 0;
        if (!title.isEmpty()) {
            painter.setFont(fonts.regular);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, y, pageWidth / layout.zoom, oneLineRow),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(fonts.regular)
                                 .elidedText(title, Qt::ElideRight, pageWidth / layout.zoom));
            y += plan.titleBand;
        }
        for (int r = 0; r < plan.titleRows && r <= plan.lastRow; ++r) {
            const double height = heightOf(r);
            drawRow(r, y, height, left, QRectF());
            y += height;
        }
        const double body = std::max(
            oneLineRow, (pageHeight - plan.headerBand - plan.footerBand) / layout.zoom - y);
        const double rowHeight = p.firstRow <= p.lastRow ? heightOf(p.firstRow) : 0;
        if (p.firstRow == p.lastRow && rowHeight > body + 0.5) {
            // One page of a row taller than a page: its lines from the offset on, whole.
            const double lines = std::max(1.0, std::floor((body - kRowPadding) / fonts.lineHeight));
            const double top = p.offset > 0 ? kRowPadding / 2 : 0;
            const double bottom =
                std::min(kRowPadding / 2 + lines * fonts.lineHeight, rowHeight - p.offset);
            const QRectF visible(0, y + top, left.back() + 1, bottom - top);
            painter.save();
            painter.setClipRect(visible, Qt::IntersectClip);
            drawRow(p.firstRow, y - p.offset, rowHeight, left, visible);
            painter.restore();
        } else {
            for (int r = p.firstRow; r <= p.lastRow; ++r) {
                const double height = heightOf(r);
                drawRow(r, y, height, left, QRectF());
                y += height;
            }
        }
        painter.restore();
    }
    painter.restore();
    return pages;
}

void CGXGridWnd::SetPrintMargins(const GridPrintMargins& m) {
    printProperties_.margins = QMarginsF(m.left, m.top, m.right, m.bottom);
}

void CGXGridWnd::PrepareForPrinting(QPrinter& printer) const {
    if (printProperties_.pageLayout) {
        printer.setPageLayout(*printProperties_.pageLayout);
        return;
    }
    if (printProperties_.margins)
        printer.setPageMargins(*printProperties_.margins, QPageLayout::Point);
    // Without a page set-up of the user's own, a table that would print small on upright paper
    // is proposed across it; the print dialog shows the choice.
    printer.setPageOrientation(QPageLayout::Portrait);
    const QSizeF upright =
        printer.pageLayout().paintRect(QPageLayout::Point).size() * (kGridUnitsPerInch / 72.0);
    const GridPrintPlan plan = PlanPrint(upright.width(), upright.height());
    if (plan.layouts.front().zoom * plan.fontPoints < kLandscapeBelowPoints)
        printer.setPageOrientation(QPageLayout::Landscape);
}

int CGXGridWnd::PrintPages(QPainter& painter, QPrinter& printer, const QString& title) const {
    // The painter's origin is the printable area's corner.
    const QRectF area(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const bool range = printer.printRange() == QPrinter::PageRange;
    return PaintPages(
        painter, area, printer.resolution(), [&printer] { printer.newPage(); }, title,
        range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}

bool CGXGridWnd::Print(QPrinter* printer, const QString& title) const {
    if (!printer) return false;
    PrepareForPrinting(*printer);
    return PrintOnPrinter(*printer, [this, &title](QPainter& painter, QPrinter& p) {
        PrintPages(painter, p, title);
    });
}

bool CGXGridWnd::PrintWithDialog(QPrinter& printer, QWidget* parent,
                                 const QString& documentName) const {
    PrepareForPrinting(printer);
    return RunPrintDialog(printer, parent, documentName, PrintDialogOptions{},
                          [this](QPainter& painter, QPrinter& p) { PrintPages(painter, p); });
}

bool CGXGridWnd::OnPageSetup(QPrinter& printer, QWidget* parent) {
    PrepareForPrinting(printer);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    printProperties_.pageLayout = printer.pageLayout();
    return true;
}

bool CGXGridWnd::OnPageHeaderFooter(QWidget* parent) {
    CGXHeaderFooterDialog dialog(printProperties_, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.GetTexts(printProperties_);
    return true;
}

}  // namespace zar
