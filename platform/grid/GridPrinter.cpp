#include "platform/grid/GridPrinter.h"

#include "platform/core/FreedMemory.h"
#include "platform/core/ParallelFor.h"
#include "platform/grid/GridHeaderFooterDialog.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/PrintJob.h"
#include "platform/messages/WindowWorker.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <unordered_map>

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
constexpr double kCellPadding = 2.5;  // grid units left and right of a cell's text
constexpr double kRowPadding = 6.0;   // above and below the lines of a row, together
// Texts are measured with this much to spare, so that a printer whose letters come out a
// little wider than the screen's still fits them.
constexpr double kMeasureSlack = 1.0;
// A text whose one-line width is at most this much wider than its cell still takes one line: the
// widths a plan keeps of its texts are single-precision, and a column as wide as its longest
// text must hold that text on one line however its width was summed.
constexpr double kFitSlack = 1e-3;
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

// Widths for columns that need more than `room` together, so that as few rows as can be wrap a
// text: each column gives up width from its own longest texts down, taking first the steps that
// give up the most width for each row they make wrap, and ending with the step, in any column,
// that makes the fewest rows wrap for what is still wanting (rows are counted column by column,
// an estimate from above). `body` holds each column's texts' one-line widths, longest first; no
// column narrows below its `floor`. Empty when even the floors do not fit.
std::vector<double> ShareWidths(const std::vector<double>& needs, const std::vector<double>& floors,
                                const std::vector<std::vector<float>>& body, double room) {
    const std::size_t n = needs.size();
    double excess = std::accumulate(needs.begin(), needs.end(), 0.0) - room;
    std::vector<double> widths = needs;
    if (excess <= 0) return widths;
    // A column's choices: (rows wrapped, width given up, width left), at each of its text widths.
    struct Point {
        double rows, saved, width;
    };
    struct Step {
        std::size_t column;
        std::size_t from, to;  // points of the column's curve
    };
    std::vector<std::vector<Point>> curves(n);
    std::vector<Step> steps;
    for (std::size_t i = 0; i < n; ++i) {
        const double floor = std::min(floors[i], needs[i]);
        std::vector<Point>& curve = curves[i];
        const std::vector<float>& w = body[i];
        // What the column gives up wrapping none of its texts (its need came from a title or a
        // merged cell wider than them).
        const double top = std::max(floor, w.empty() ? floor : double(w.front()));
        curve.push_back({0, needs[i] - top, top});
        for (std::size_t k = 1; k <= w.size(); ++k) {
            const double next = k < w.size() ? std::max(floor, double(w[k])) : floor;
            if (next >= curve.back().width) continue;
            curve.push_back({double(k), needs[i] - next, next});
        }
        // Its upper hull: the steps that give up most width for each row wrapped.
        std::vector<std::size_t> hull{0};
        for (std::size_t k = 1; k < curve.size(); ++k) {
            while (hull.size() >= 2) {
                const Point& a = curve[hull[hull.size() - 2]];
                const Point& b = curve[hull.back()];
                // b lies on or under the line from a to the new point.
                if ((b.saved - a.saved) * (curve[k].rows - a.rows) <=
                    (curve[k].saved - a.saved) * (b.rows - a.rows))
                    hull.pop_back();
                else
                    break;
            }
            hull.push_back(k);
        }
        for (std::size_t k = 1; k < hull.size(); ++k) steps.push_back({i, hull[k - 1], hull[k]});
    }
    // First what costs no row, column by column.
    std::vector<std::size_t> at(n, 0);  // each column's point
    for (std::size_t i = 0; i < n && excess > 0; ++i) {
        const double take = std::min(excess, curves[i].front().saved);
        widths[i] = needs[i] - take;
        excess -= take;
    }
    if (excess <= 0) return widths;
    const auto slope = [&curves](const Step& s) {
        const Point& a = curves[s.column][s.from];
        const Point& b = curves[s.column][s.to];
        return (b.saved - a.saved) / (b.rows - a.rows);
    };
    std::stable_sort(steps.begin(), steps.end(),
                     [&](const Step& a, const Step& b) { return slope(a) > slope(b); });
    // The cheapest way to give up what is still wanting in one column, from where each stands.
    const auto finish = [&] {
        std::size_t best = n;
        std::size_t bestPoint = 0;
        double bestRows = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::vector<Point>& curve = curves[i];
            const double wanted = curve[at[i]].saved + excess;
            const auto it =
                std::lower_bound(curve.begin() + static_cast<std::ptrdiff_t>(at[i]), curve.end(),
                                 wanted, [](const Point& p, double w) { return p.saved < w; });
            if (it == curve.end()) continue;
            const double rows = it->rows - curve[at[i]].rows;
            if (best == n || rows < bestRows) {
                best = i;
                bestPoint = static_cast<std::size_t>(it - curve.begin());
                bestRows = rows;
            }
        }
        return std::make_tuple(best, bestPoint, bestRows);
    };
    for (std::size_t s = 0;; ++s) {
        const auto [column, point, rows] = finish();
        const bool stepFinishes =
            s >= steps.size() || curves[steps[s].column][steps[s].to].saved -
                                         curves[steps[s].column][steps[s].from].saved >=
                                     excess;
        if (column < n &&
            (stepFinishes || rows <= curves[steps[s].column][steps[s].to].rows -
                                         curves[steps[s].column][steps[s].from].rows)) {
            const std::vector<Point>& curve = curves[column];
            widths[column] = std::max(curve[point].width, curve[at[column]].width - excess);
            return widths;
        }
        if (s >= steps.size()) return {};
        const Step& step = steps[s];
        const std::vector<Point>& curve = curves[step.column];
        excess -= curve[step.to].saved - curve[step.from].saved;
        at[step.column] = step.to;
        widths[step.column] = curve[step.to].width;
    }
}

// One-line widths of texts, measured once each for as many texts as is worth it: a column of
// repeated texts (references, charges, scores) is measured by its few distinct ones. Where the
// texts seldom repeat (a column of masses), keeping them costs more than measuring them again,
// and they are no longer kept.
class TextWidths {
  public:
    explicit TextWidths(const QFont& font) : metrics_(font) {}
    double Of(const QString& text) {
        if (!keeping_ || text.size() > kLongestKept) return metrics_.horizontalAdvance(text);
        ++looks_;
        if (const auto it = known_.constFind(text); it != known_.constEnd()) {
            ++found_;
            return *it;
        }
        const double width = metrics_.horizontalAdvance(text);
        if (looks_ == kTrialLooks && found_ * kFoundOneIn < looks_) {
            keeping_ = false;
            known_ = {};
        } else if (known_.size() < kMostKept) {
            known_.insert(text, width);
        }
        return width;
    }

  private:
    static constexpr qsizetype kLongestKept = 200;
    static constexpr qsizetype kMostKept = 200000;
    // After this many texts, those kept must have been found again for one in kFoundOneIn.
    static constexpr long long kTrialLooks = 512;
    static constexpr long long kFoundOneIn = 4;
    QFontMetricsF metrics_;
    QHash<QString, double> known_;
    long long looks_ = 0;
    long long found_ = 0;
    bool keeping_ = true;
};

// The one-line widths of the texts of each printed column, regular and bold.
class ColumnTextWidths {
  public:
    ColumnTextWidths(const PrintFonts& fonts, std::size_t columns) {
        regular_.reserve(columns);
        bold_.reserve(columns);
        for (std::size_t i = 0; i < columns; ++i) {
            regular_.emplace_back(fonts.regular);
            bold_.emplace_back(fonts.bold);
        }
    }
    double Of(std::size_t position, const QString& text, bool bold) {
        return (bold ? bold_ : regular_)[position].Of(text);
    }

  private:
    std::vector<TextWidths> regular_;
    std::vector<TextWidths> bold_;
};

// The printed cells of a table, merged cells as one, and how tall their texts make a row.
// Used by one thread at a time.
class PrintedCells {
  public:
    PrintedCells(const GridPrintSource& source, const PrintFonts& fonts, std::vector<int> columns,
                 int lastRow)
        : cells_(*source.cells),
          fonts_(fonts),
          regular_(fonts.regular),
          bold_(fonts.bold),
          spans_(*source.cells, 0, lastRow),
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
    const CGXGridSnapshot& Cells() const { return cells_; }
    bool Bold(int row, int col) const {
        return cells_.GetStyleRowCol(row, col).bold.value_or(false);
    }
    const QFont& Font(bool bold) const { return bold ? fonts_.bold : fonts_.regular; }
    // The width a text needs on one line in its cell.
    double OneLine(const QString& text, bool bold) const {
        return OneLineOf((bold ? bold_ : regular_).Of(text));
    }
    // The width a text of that one-line advance needs in its cell.
    static double OneLineOf(double advance) { return advance + 2 * kCellPadding + kMeasureSlack; }
    // The one measure by which a text stands on one line in a cell `width` wide or wraps: the
    // plan (from the widths it keeps, or measuring again) and the drawing (measuring again)
    // take the same single-precision width and the same cell width, and so never disagree.
    static float OneLineMeasure(double oneLine) { return static_cast<float>(oneLine); }
    static bool FitsOneLine(float oneLine, double width) { return oneLine <= width + kFitSlack; }
    bool FitsOneLine(const QString& text, bool bold, double width) const {
        return FitsOneLine(OneLineMeasure(OneLine(text, bold)), width);
    }
    // The width a wrapped text's lines take in a cell `width` wide.
    static double LineWidth(double width) { return width - 2 * kCellPadding - kMeasureSlack; }
    double OneLineRow() const { return fonts_.lineHeight + kRowPadding; }
    // How tall the row is with the columns at these widths; `known` holds the one-line widths
    // of the row's cells by position where they were measured already.
    double RowHeight(int row, const std::vector<double>& widths,
                     const float* known = nullptr) const {
        double height = OneLineRow();
        ForEach(row, [&](std::size_t first, std::size_t last, int textRow, int textCol) {
            if (textRow < 0) return;
            const double width = Span(widths, first, last);
            if (known && FitsOneLine(known[first], width)) return;
            const QString text = cells_.GetDisplayTextRowCol(textRow, textCol);
            const bool bold = Bold(textRow, textCol);
            if (text.isEmpty() || (!known && FitsOneLine(text, bold, width))) return;
            const WrappedText wrapped(text, Font(bold), LineWidth(width), fonts_.lineHeight);
            height = std::max(height, wrapped.Lines() * fonts_.lineHeight + kRowPadding);
        });
        return height;
    }
    static double Span(const std::vector<double>& widths, std::size_t first, std::size_t last) {
        return std::accumulate(widths.begin() + static_cast<std::ptrdiff_t>(first),
                               widths.begin() + static_cast<std::ptrdiff_t>(last) + 1, 0.0);
    }

  private:
    const CGXGridSnapshot& cells_;
    const PrintFonts& fonts_;
    mutable TextWidths regular_;
    mutable TextWidths bold_;
    CGXSnapshotSpans spans_;
    std::vector<int> columns_;
};

// The printed columns: column 0 when the rows below the titles carry headers of their own (hit
// numbers), then the visible ones; and the last row that holds a text (the grids keep spare
// empty rows below their results).
std::vector<int> PrintedColumns(const GridPrintSource& source, int titleRows, int& lastRow) {
    const CGXGridSnapshot& cells = *source.cells;
    std::vector<int> visible;
    for (int c = 1; c <= cells.GetColCount(); ++c)
        if (static_cast<std::size_t>(c) >= source.hiddenColumns.size() ||
            !source.hiddenColumns[static_cast<std::size_t>(c)])
            visible.push_back(c);
    const auto holdsText = [&cells](int row, int col) {
        return !cells.IsEmpty(row, col) &&
               (cells.IsNumber(row, col) || !cells.GetText(row, col).trimmed().isEmpty());
    };
    lastRow = titleRows - 1;
    for (int r = cells.GetRowCount(); r >= titleRows && lastRow < titleRows; --r)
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

bool Cancelled(const GridPrintControl* control) {
    return control && control->cancelled && control->cancelled();
}

void Tell(const GridPrintControl* control, int percent, const QString& status) {
    if (control && control->progress) control->progress(percent, status);
}

// Shares of the progress: measuring the texts, the rows' heights, then the pages.
constexpr int kMeasureShare = 15;
constexpr int kLayoutShare = 20;
// Rows between two looks at Cancel.
constexpr int kRowsAtOnce = 1000;
// Rows measured by one thread at least, and the stretches they are cut into at most, when the
// caller waits for the layout.
constexpr std::size_t kRowsMeasuredTogether = 256;
constexpr std::size_t kMostStretches = 64;

// The plan's start: its type size, title rows, printed columns and last row.
GridPrintPlan StartedPlan(const GridPrintSource& source, const PrintFonts& fonts) {
    GridPrintPlan plan;
    plan.fontPoints = fonts.points;
    plan.titleRows = std::clamp(source.properties.titleRows, 1, source.cells->GetRowCount() + 1);
    plan.columns = PrintedColumns(source, plan.titleRows, plan.lastRow);
    return plan;
}

// A table laid out on pages of a size, step by step: its texts measured, the columns' widths
// across the page, the rows' heights down it, then the pages. Used once.
class GridPrintPlanner {
  public:
    // Every row measured, or (a quick look) the titles and about `sampleRows` rows spread over
    // the table.
    GridPrintPlanner(const GridPrintSource& source, double pageWidth, double pageHeight,
                     const QString& title, int sampleRows, const GridPrintControl* control)
        : source_(source),
          grid_(*source.cells),
          fonts_(MakePrintFonts(source.font)),
          plan_(StartedPlan(source, fonts_)),
          cells_(source, fonts_, plan_.columns, plan_.lastRow),
          n_(plan_.columns.size()),
          bodyRows_(plan_.lastRow - plan_.titleRows + 1),
          stride_(sampleRows > 0 && bodyRows_ > sampleRows
                      ? (bodyRows_ + sampleRows - 1) / sampleRows
                      : 1),
          pageWidth_(pageWidth),
          pageHeight_(pageHeight),
          title_(title),
          control_(control),
          smallest_(std::min(1.0, CGXGridWnd::kMinPrintFontPoints / fonts_.points)),
          narrowest_(2 * kCellPadding + kMeasureSlack +
                     kNarrowestWrap * QFontMetricsF(fonts_.regular).averageCharWidth()),
          oneLineRow_(cells_.OneLineRow()) {}

    // Empty when cancelled; no pages when only a sample of the rows was measured.
    GridPrintPlan Plan() {
        if (!MeasureTexts()) return {};
        natural_ = std::accumulate(plan_.needs.begin(), plan_.needs.end(), 0.0);
        SetBands();
        plan_.layouts.push_back(TableLayout());
        bodyWidths_ = {};
        if (stride_ != 1) return std::move(plan_);
        if (!MeasureRowHeights()) return {};
        Paginate();
        return std::move(plan_);
    }

  private:
    struct MergedNeed {
        std::size_t first, last;
        double width;
    };
    // What a stretch of the rows below the titles needs, in the order of its rows.
    struct MeasuredRows {
        explicit MeasuredRows(std::size_t n) : needs(n, 0.0), bodyWidths(n) {}
        std::vector<double> needs;
        std::vector<std::vector<float>> bodyWidths;
        std::vector<std::pair<std::size_t, MergedNeed>> merged;  // by row * n + first
    };

    // What each column needs for its texts on one line; a merged cell's text is shared out over
    // the columns it covers. Then the columns' texts below the titles, longest first. False when
    // cancelled.
    bool MeasureTexts() {
        const std::size_t n = n_;
        plan_.needs.assign(
            n,
            2 * kCellPadding + QFontMetricsF(fonts_.regular).horizontalAdvance(QLatin1Char('0')));
        titleNeeds_ = plan_.needs;
        titleWords_.assign(n, 0.0);
        oneLine_.assign(stride_ == 1 ? static_cast<std::size_t>(plan_.lastRow + 1) * n : 0, 0.0f);
        for (int r = 0; r < plan_.titleRows && r <= plan_.lastRow; ++r) MeasureTitleRow(r);
        std::vector<int> rows;
        for (int r = plan_.titleRows; r <= plan_.lastRow; r += stride_) rows.push_back(r);
        std::vector<MeasuredRows> measured;
        if (control_) {
            // Followed work goes row after row, telling how far it is and looking at Cancel.
            measured.emplace_back(n);
            ColumnTextWidths widths(fonts_, n);
            for (std::size_t k = 0; k < rows.size(); ++k) {
                if (k % kRowsAtOnce == 0) {
                    if (Cancelled(control_)) return false;
                    Tell(control_,
                         static_cast<int>(kMeasureShare * static_cast<long long>(rows[k]) /
                                          std::max(plan_.lastRow, 1)),
                         QStringLiteral("Laying out the table..."));
                }
                MeasureBodyRow(rows[k], cells_, widths, measured.front());
            }
        } else {
            // Work the caller waits for (the quick look before the print dialog) is spread over
            // the cores, each stretch of rows measured with fonts of its thread's own.
            const std::size_t stretches =
                std::clamp<std::size_t>(rows.size() / kRowsMeasuredTogether, 1, kMostStretches);
            const std::size_t each = (rows.size() + stretches - 1) / stretches;
            for (std::size_t k = 0; k < stretches; ++k) measured.emplace_back(n);
            ParallelFor(stretches, [&](std::size_t k) {
                const PrintFonts fonts = MakePrintFonts(source_.font);
                const PrintedCells cells(source_, fonts, plan_.columns, plan_.lastRow);
                ColumnTextWidths widths(fonts, n);
                const std::size_t last = std::min(rows.size(), (k + 1) * each);
                for (std::size_t i = k * each; i < last; ++i)
                    MeasureBodyRow(rows[i], cells, widths, measured[k]);
            });
        }
        // The stretches in the order of their rows, as one pass over them would have found them.
        bodyWidths_.assign(n, {});
        for (MeasuredRows& m : measured) {
            for (std::size_t i = 0; i < n; ++i) {
                plan_.needs[i] = std::max(plan_.needs[i], m.needs[i]);
                bodyWidths_[i].insert(bodyWidths_[i].end(), m.bodyWidths[i].begin(),
                                      m.bodyWidths[i].end());
            }
            for (const auto& [key, need] : m.merged) {
                merged_.push_back(need);
                mergedLast_[key] = need.last;
            }
        }
        for (const MergedNeed& m : merged_) {
            const double covered = PrintedCells::Span(plan_.needs, m.first, m.last);
            if (m.width <= covered) continue;
            const double share = (m.width - covered) / static_cast<double>(m.last - m.first + 1);
            for (std::size_t i = m.first; i <= m.last; ++i) plan_.needs[i] += share;
        }
        for (std::vector<float>& widths : bodyWidths_)
            std::sort(widths.begin(), widths.end(), std::greater<float>());
        return true;
    }

    // A title row's texts: the columns' needs, their titles' needs and longest words.
    void MeasureTitleRow(int r) {
        const std::size_t n = n_;
        cells_.ForEach(r, [&](std::size_t first, std::size_t last, int textRow, int textCol) {
            if (textRow < 0) return;
            const QString text = grid_.GetDisplayTextRowCol(textRow, textCol);
            if (text.isEmpty()) return;
            const bool bold = cells_.Bold(textRow, textCol);
            const double width = cells_.OneLine(text, bold);
            if (!oneLine_.empty())
                oneLine_[static_cast<std::size_t>(r) * n + first] =
                    PrintedCells::OneLineMeasure(width);
            if (first != last) {
                merged_.push_back({first, last, width});
                mergedLast_[static_cast<std::size_t>(r) * n + first] = last;
                return;
            }
            plan_.needs[first] = std::max(plan_.needs[first], width);
            titleNeeds_[first] = std::max(titleNeeds_[first], width);
            for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                titleWords_[first] = std::max(titleWords_[first], cells_.OneLine(word, bold));
        });
    }

    // A row below the titles, measured with `cells`' fonts into `into`; its one-line widths go
    // to the row's own place in oneLine_.
    void MeasureBodyRow(int r, const PrintedCells& cells, ColumnTextWidths& widths,
                        MeasuredRows& into) {
        const std::size_t n = n_;
        cells.ForEach(r, [&](std::size_t first, std::size_t last, int textRow, int textCol) {
            if (textRow < 0) return;
            const QString text = grid_.GetDisplayTextRowCol(textRow, textCol);
            if (text.isEmpty()) return;
            const double width =
                PrintedCells::OneLineOf(widths.Of(first, text, cells.Bold(textRow, textCol)));
            if (!oneLine_.empty())
                oneLine_[static_cast<std::size_t>(r) * n + first] =
                    PrintedCells::OneLineMeasure(width);
            if (first != last) {
                into.merged.push_back(
                    {static_cast<std::size_t>(r) * n + first, MergedNeed{first, last, width}});
                return;
            }
            into.needs[first] = std::max(into.needs[first], width);
            into.bodyWidths[first].push_back(PrintedCells::OneLineMeasure(width));
        });
    }

    // What the usual texts of each column need, besides its titles.
    std::vector<double> UsualNeeds() const {
        std::vector<double> usual(n_);
        for (std::size_t i = 0; i < n_; ++i) {
            const std::vector<float>& widths = bodyWidths_[i];
            const double longest =
                widths.empty() ? 0.0
                               : widths[static_cast<std::size_t>(
                                     (1.0 - kUsualTexts) * double(widths.size() - 1) + 0.5)];
            usual[i] = std::min(plan_.needs[i], std::max(longest, titleNeeds_[i]));
        }
        return usual;
    }

    // A merged cell's text stays on one line: each column it covers keeps the share of it that
    // its need gives it.
    std::vector<double> MergedFloors() const {
        std::vector<double> floors(n_, 0.0);
        for (const MergedNeed& m : merged_) {
            const double covered = PrintedCells::Span(plan_.needs, m.first, m.last);
            for (std::size_t i = m.first; i <= m.last; ++i)
                floors[i] = std::max(floors[i], plan_.needs[i] * m.width / covered);
        }
        return floors;
    }

    // The header's, footer's and title's heights on every page.
    void SetBands() {
        const GridPrintProperties& props = source_.properties;
        const int headerLines =
            (HasText(props.header) ? 1 : 0) + (source_.caveat.isEmpty() ? 0 : 1);
        plan_.headerBand = headerLines > 0 ? oneLineRow_ * (headerLines + 0.5) : 0.0;
        plan_.footerBand = HasText(props.footer) ? oneLineRow_ * 1.5 : 0.0;
        plan_.titleBand = title_.isEmpty() ? 0.0 : oneLineRow_ * 1.5;
    }

    // The columns at their texts' widths at a zoom, the widest narrowed to fit across the page.
    GridPrintLayout LayoutAt(double zoom) const {
        GridPrintLayout l;
        l.zoom = zoom;
        l.wraps = natural_ * zoom > pageWidth_;
        l.widths = l.wraps ? CapWidths(plan_.needs, pageWidth_ / zoom, narrowest_) : plan_.needs;
        return l;
    }

    // Rows below the titles that wrap a text at these widths, and the title row's wrapping
    // counted as the lines it adds, one a page.
    double WrapCost(const std::vector<double>& widths, double zoom) const {
        const std::size_t n = n_;
        double rows = 0;
        if (!oneLine_.empty()) {
            for (int r = plan_.titleRows; r <= plan_.lastRow; ++r) {
                const float* line = oneLine_.data() + static_cast<std::size_t>(r) * n;
                for (std::size_t i = 0; i < n; ++i) {
                    const auto merge = mergedLast_.find(static_cast<std::size_t>(r) * n + i);
                    const double room = merge == mergedLast_.end()
                                            ? widths[i]
                                            : PrintedCells::Span(widths, i, merge->second);
                    if (!PrintedCells::FitsOneLine(line[i], room)) {
                        ++rows;
                        break;
                    }
                }
            }
        } else {
            for (std::size_t i = 0; i < n; ++i)
                rows += double(std::count_if(
                            bodyWidths_[i].begin(), bodyWidths_[i].end(),
                            [&](float w) { return !PrintedCells::FitsOneLine(w, widths[i]); })) *
                        stride_;
        }
        bool titlesWrap = false;
        for (std::size_t i = 0; i < n; ++i)
            titlesWrap = titlesWrap || titleNeeds_[i] > widths[i] + 1e-3;
        if (titlesWrap) {
            const double page = (pageHeight_ - plan_.headerBand - plan_.footerBand) / zoom -
                                plan_.titleBand - (plan_.titleRows + 1) * oneLineRow_;
            const double perPage = std::max(1.0, std::floor(page / oneLineRow_));
            rows += std::ceil(std::max(bodyRows_, 1) / perPage);
        }
        return rows;
    }

    // Across the page: the screen's widths when they fit, else the texts' own. A table still too
    // wide shrinks until its usual texts fit, no smaller than kMinPrintFontPoints; then each
    // column takes its own texts' width, the columns giving up width where that wraps fewest
    // rows. The titles are kept on one line, or wrap where that spares more rows than the taller
    // title row costs (a line on every page).
    GridPrintLayout TableLayout() const {
        std::vector<double> screen(n_);
        for (std::size_t i = 0; i < n_; ++i) {
            const auto col = static_cast<std::size_t>(plan_.columns[i]);
            const double shown =
                col < source_.columnWidths.size() ? source_.columnWidths[col] : 0.0;
            screen[i] = std::max(plan_.needs[i], shown);
        }
        if (std::accumulate(screen.begin(), screen.end(), 0.0) <= pageWidth_)
            return {1.0, screen, false};
        if (natural_ <= pageWidth_) return {1.0, plan_.needs, false};
        return ShrunkLayout();
    }

    // The layout of a table too wide for the page at its texts' widths.
    GridPrintLayout ShrunkLayout() const {
        const std::size_t n = n_;
        const std::vector<double> usual = UsualNeeds();
        const std::vector<double> mergedFloors = MergedFloors();
        const double zoom = std::clamp(
            pageWidth_ / std::accumulate(usual.begin(), usual.end(), 0.0), smallest_, 1.0);
        // Titles whole, or broken between their words only.
        std::vector<double> titlesWhole(n);
        std::vector<double> titlesWrapped(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double body = bodyWidths_[i].empty() ? 0.0 : bodyWidths_[i].front();
            titlesWhole[i] = std::max(narrowest_, titleNeeds_[i]);
            titlesWrapped[i] = std::max(std::min(narrowest_, body), titleWords_[i]);
        }
        GridPrintLayout l{zoom, {}, true};
        // Merged cells whole where the page allows.
        for (const bool mergesWhole : {true, false}) {
            for (std::vector<double> floors : {titlesWhole, titlesWrapped}) {
                if (mergesWhole)
                    for (std::size_t i = 0; i < n; ++i)
                        floors[i] = std::max(floors[i], mergedFloors[i]);
                std::vector<double> widths =
                    ShareWidths(plan_.needs, floors, bodyWidths_, pageWidth_ / zoom);
                if (!widths.empty() &&
                    (l.widths.empty() || WrapCost(widths, zoom) < WrapCost(l.widths, zoom)))
                    l.widths = std::move(widths);
            }
            if (!l.widths.empty()) break;
        }
        if (l.widths.empty()) l = LayoutAt(zoom);
        return l;
    }

    // Down the page: a row is as tall as its most wrapped text. False when cancelled.
    bool MeasureRowHeights() {
        plan_.rowHeights.resize(static_cast<std::size_t>(plan_.lastRow + 1));
        for (int r = 0; r <= plan_.lastRow; ++r) {
            if (r % kRowsAtOnce == 0) {
                if (Cancelled(control_)) return false;
                Tell(control_,
                     kMeasureShare +
                         static_cast<int>((kLayoutShare - kMeasureShare) *
                                          static_cast<long long>(r) / std::max(plan_.lastRow, 1)),
                     QStringLiteral("Laying out the table..."));
            }
            plan_.rowHeights[static_cast<std::size_t>(r)] =
                cells_.RowHeight(r, plan_.layouts.front().widths,
                                 oneLine_.data() + static_cast<std::size_t>(r) * n_);
        }
        return true;
    }

    // The room for the rows below the titles on a page of the layout, and the row's height in it.
    double Room(const GridPrintLayout& l, int row, double& height) const {
        const double tableHeight = pageHeight_ - plan_.headerBand - plan_.footerBand;
        double titles = 0;
        for (int t = 0; t < plan_.titleRows; ++t) titles += cells_.RowHeight(t, l.widths);
        height = cells_.RowHeight(row, l.widths);
        return std::max(oneLineRow_, tableHeight / l.zoom - plan_.titleBand - titles);
    }

    // The pages: the titles on each, then as many whole rows as fit.
    void Paginate() {
        const double tableZoom = plan_.layouts.front().zoom;
        const double tableHeight = pageHeight_ - plan_.headerBand - plan_.footerBand;
        const double body = std::max(
            oneLineRow_, tableHeight / tableZoom - plan_.titleBand -
                             std::accumulate(plan_.rowHeights.begin(),
                                             plan_.rowHeights.begin() + plan_.titleRows, 0.0));
        GridPrintPage page{plan_.titleRows, plan_.titleRows - 1, 0.0, 0};
        double used = 0;
        for (int r = plan_.titleRows; r <= plan_.lastRow; ++r) {
            const double height = plan_.rowHeights[static_cast<std::size_t>(r)];
            if (height > body) {
                if (page.firstRow <= page.lastRow) plan_.pages.push_back(page);
                PlaceTallRow(r, tableZoom);
                page = {r + 1, r, 0.0, 0};
                used = 0;
                continue;
            }
            if (used + height > body && page.firstRow <= page.lastRow) {
                plan_.pages.push_back(page);
                page = {r, r - 1, 0.0, 0};
                used = 0;
            }
            page.lastRow = r;
            used += height;
        }
        if (page.firstRow <= page.lastRow || plan_.pages.empty()) plan_.pages.push_back(page);
    }

    // A row taller than a page gets a page of its own, shrunk (its widest columns widening)
    // until it holds the row; one taller still at the smallest size goes on over several pages,
    // whole lines on each.
    void PlaceTallRow(int r, double tableZoom) {
        double low = smallest_;
        double high = tableZoom;
        double tall = 0;
        GridPrintLayout fit = LayoutAt(low);
        const double roomLow = Room(fit, r, tall);
        if (tall <= roomLow) {
            for (int step = 0; step < 12; ++step) {
                const double middle = (low + high) / 2;
                GridPrintLayout l = LayoutAt(middle);
                double h = 0;
                const double space = Room(l, r, h);
                if (h <= space) {
                    low = middle;
                    fit = std::move(l);
                } else {
                    high = middle;
                }
            }
            plan_.layouts.push_back(std::move(fit));
            plan_.pages.push_back({r, r, 0.0, static_cast<int>(plan_.layouts.size()) - 1});
        } else {
            plan_.layouts.push_back(std::move(fit));
            const int linesPerPage =
                std::max(1, static_cast<int>((roomLow - kRowPadding) / fonts_.lineHeight));
            const double step = linesPerPage * fonts_.lineHeight;
            for (double offset = 0; offset < tall - kRowPadding - 0.5; offset += step)
                plan_.pages.push_back({r, r, offset, static_cast<int>(plan_.layouts.size()) - 1});
        }
    }

    const GridPrintSource& source_;
    const CGXGridSnapshot& grid_;
    const PrintFonts fonts_;
    GridPrintPlan plan_;
    const PrintedCells cells_;
    const std::size_t n_;
    const int bodyRows_;
    const int stride_;  // 1: every row measured
    const double pageWidth_;
    const double pageHeight_;
    const QString title_;
    const GridPrintControl* const control_;
    const double smallest_;   // the zoom of the smallest type
    const double narrowest_;  // a column that wraps
    const double oneLineRow_;
    // The texts' one-line widths, as MeasureTexts finds them.
    std::vector<double> titleNeeds_;
    std::vector<double> titleWords_;  // the longest word of each column's titles
    std::vector<float> oneLine_;      // by row and position, when every row is measured
    std::vector<MergedNeed> merged_;
    std::unordered_map<std::size_t, std::size_t> mergedLast_;  // row * n + first -> last
    std::vector<std::vector<float>> bodyWidths_;  // of the cells below the titles, merges apart
    double natural_ = 0;                          // the needs together
};

// Draws the pages of a plan, in grid units: the header and footer bands, the title, the title
// rows, then the page's rows.
class GridPagePainter {
  public:
    GridPagePainter(const GridPrintSource& source, const GridPrintPlan& plan, QPainter& painter,
                    double pageWidth, double pageHeight, const QString& title)
        : source_(source),
          plan_(plan),
          painter_(painter),
          grid_(*source.cells),
          fonts_(MakePrintFonts(source.font)),
          cells_(source, fonts_, plan.columns, plan.lastRow),
          oneLineRow_(cells_.OneLineRow()),
          pageWidth_(pageWidth),
          pageHeight_(pageHeight),
          title_(title),
          pages_(static_cast<int>(plan.pages.size())),
          caveat_(source.caveat) {
        // What the table lacks heads every page, above the user's header.
        if (!caveat_.isEmpty()) caveat_[0] = caveat_[0].toUpper();
    }

    // The page numbered from 1.
    void DrawPage(int number) const {
        const GridPrintPage& p = plan_.pages[static_cast<std::size_t>(number - 1)];
        const GridPrintLayout& layout = plan_.layouts[static_cast<std::size_t>(p.layout)];
        const auto heightOf = [&](int row) {
            return p.layout == 0 ? plan_.rowHeights[static_cast<std::size_t>(row)]
                                 : cells_.RowHeight(row, layout.widths);
        };
        std::vector<double> left(layout.widths.size() + 1, 0.0);
        std::partial_sum(layout.widths.begin(), layout.widths.end(), left.begin() + 1);
        DrawBands(number);
        painter_.save();
        painter_.translate(0, plan_.headerBand);
        painter_.scale(layout.zoom, layout.zoom);
        double y = 0;
        if (!title_.isEmpty()) {
            painter_.setFont(fonts_.regular);
            painter_.setPen(Qt::black);
            painter_.drawText(QRectF(0, y, pageWidth_ / layout.zoom, oneLineRow_),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetricsF(fonts_.regular)
                                  .elidedText(title_, Qt::ElideRight, pageWidth_ / layout.zoom));
            y += plan_.titleBand;
        }
        for (int r = 0; r < plan_.titleRows && r <= plan_.lastRow; ++r) {
            const double height = heightOf(r);
            DrawRow(r, y, height, layout.widths, left, QRectF());
            y += height;
        }
        const double body = std::max(
            oneLineRow_, (pageHeight_ - plan_.headerBand - plan_.footerBand) / layout.zoom - y);
        const double rowHeight = p.firstRow <= p.lastRow ? heightOf(p.firstRow) : 0;
        if (p.firstRow == p.lastRow && rowHeight > body + 0.5) {
            DrawTallRowPart(p, y, body, rowHeight, layout.widths, left);
        } else {
            for (int r = p.firstRow; r <= p.lastRow; ++r) {
                const double height = heightOf(r);
                DrawRow(r, y, height, layout.widths, left, QRectF());
                y += height;
            }
        }
        painter_.restore();
    }

  private:
    // The caveat and the header above the table, the footer below it.
    void DrawBands(int number) const {
        const GridPrintProperties& props = source_.properties;
        if (plan_.headerBand > 0) {
            double y = 0;
            if (!caveat_.isEmpty()) {
                DrawBand({caveat_, QString(), QString()}, y, number);
                y += oneLineRow_;
            }
            if (HasText(props.header)) DrawBand(props.header, y, number);
        }
        if (plan_.footerBand > 0) DrawBand(props.footer, pageHeight_ - oneLineRow_, number);
    }

    void DrawBand(const std::array<QString, 3>& parts, double y, int number) const {
        const QRectF band(0, y, pageWidth_, oneLineRow_);
        const Qt::Alignment where[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        painter_.setFont(fonts_.regular);
        painter_.setPen(Qt::black);
        for (int i = 0; i < 3; ++i)
            painter_.drawText(band, static_cast<int>(where[i] | Qt::AlignVCenter),
                              ExpandPageText(parts[static_cast<std::size_t>(i)], number, pages_));
    }

    // One page of a row taller than a page: its lines from the page's offset on, whole.
    void DrawTallRowPart(const GridPrintPage& p, double y, double body, double rowHeight,
                         const std::vector<double>& widths, const std::vector<double>& left) const {
        const double lines = std::max(1.0, std::floor((body - kRowPadding) / fonts_.lineHeight));
        const double top = p.offset > 0 ? kRowPadding / 2 : 0;
        const double bottom =
            std::min(kRowPadding / 2 + lines * fonts_.lineHeight, rowHeight - p.offset);
        const QRectF visible(0, y + top, left.back() + 1, bottom - top);
        painter_.save();
        painter_.setClipRect(visible, Qt::IntersectClip);
        DrawRow(p.firstRow, y - p.offset, rowHeight, widths, left, visible);
        painter_.restore();
    }

    // visible: the part of a row taller than a page that this page shows (null: all of it).
    // `widths` are the layout's, from which the plan measured the row; `left` where each column
    // starts.
    void DrawRow(int row, double y, double height, const std::vector<double>& widths,
                 const std::vector<double>& left, const QRectF& visible) const {
        const bool titleRow = row < plan_.titleRows;
        cells_.ForEach(row, [&](std::size_t from, std::size_t to, int textRow, int textCol) {
            const QRectF cell(left[from], y, left[to + 1] - left[from], height);
            const int col = plan_.columns[from];
            const CGXStyle st = grid_.GetStyleRowCol(textRow < 0 ? row : textRow, textCol);
            if (titleRow || col == 0)
                painter_.fillRect(cell, kTitleColour);
            else if (st.interior && *st.interior != QColor(Qt::white))
                painter_.fillRect(cell, *st.interior);
            painter_.setPen(Qt::black);
            painter_.drawRect(cell);
            if (textRow < 0) return;
            const QString text = grid_.GetDisplayTextRowCol(textRow, textCol);
            if (text.isEmpty()) return;
            const bool strong = st.bold.value_or(false);
            Qt::Alignment align = st.alignment.value_or(
                titleRow || col == 0
                    ? Qt::AlignCenter
                    : (grid_.IsNumber(textRow, textCol) ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter));
            // In a row of several lines every text starts at its top.
            if (height > oneLineRow_ + 0.5)
                align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            const QRectF area =
                cell.adjusted(kCellPadding, kRowPadding / 2, -kCellPadding, -kRowPadding / 2);
            if (area.width() <= 0) return;
            painter_.setPen(st.textColor.value_or(QColor(Qt::black)));
            painter_.setFont(cells_.Font(strong));
            // A line cut by the page's edge belongs to the neighbouring page.
            const double half = fonts_.lineHeight / 2;
            const QRectF inside = visible.isNull() ? QRectF() : visible.adjusted(0, half, 0, -half);
            // One line or wrapped as the plan measured the row: at the cell's width as the
            // layout's widths sum it, not as the page's positions of its edges do.
            const double width = PrintedCells::Span(widths, from, to);
            if (cells_.FitsOneLine(text, strong, width)) {
                const QRectF firstLine(area.left(), area.top(), area.width(), fonts_.lineHeight);
                if (inside.isNull() || inside.intersects(firstLine))
                    painter_.drawText(area, static_cast<int>(align), text);
                return;
            }
            painter_.save();
            painter_.setClipRect(cell, Qt::IntersectClip);
            WrappedText(text, cells_.Font(strong), PrintedCells::LineWidth(width),
                        fonts_.lineHeight, align)
                .Draw(painter_, area.topLeft(), inside);
            painter_.restore();
        });
    }

    const GridPrintSource& source_;
    const GridPrintPlan& plan_;
    QPainter& painter_;
    const CGXGridSnapshot& grid_;
    const PrintFonts fonts_;
    const PrintedCells cells_;
    const double oneLineRow_;
    const double pageWidth_;
    const double pageHeight_;
    const QString title_;
    const int pages_;
    QString caveat_;  // as it heads the pages
};

}  // namespace

GridPrintSource TakePrintSource(const CGXGridWnd& grid) {
    GridPrintSource source;
    source.cells = grid.GetModel()->TakeSnapshot();
    source.font = grid.font();
    const int cols = grid.GetColCount();
    source.columnWidths.resize(static_cast<std::size_t>(cols) + 1);
    source.hiddenColumns.resize(static_cast<std::size_t>(cols) + 1);
    for (int c = 1; c <= cols; ++c) {
        source.columnWidths[static_cast<std::size_t>(c)] = grid.GetColWidth(c);
        source.hiddenColumns[static_cast<std::size_t>(c)] = grid.IsColHidden(c);
    }
    source.properties = grid.PrintProperties();
    source.caveat = GridCaveat(grid);
    return source;
}

GridPrintPlan PlanGridPrint(const GridPrintSource& source, double pageWidth, double pageHeight,
                            const QString& title, int sampleRows, const GridPrintControl* control) {
    return GridPrintPlanner(source, pageWidth, pageHeight, title, sampleRows, control).Plan();
}

int PaintGridPages(const GridPrintSource& source, QPainter& painter, const QRectF& page,
                   double resolution, const std::function<void()>& newPage, const QString& title,
                   int fromPage, int toPage, const GridPrintControl* control) {
    const double scale = (resolution > 0 ? resolution : kGridUnitsPerInch) / kGridUnitsPerInch;
    const double pageWidth = page.width() / scale;
    const double pageHeight = page.height() / scale;
    const GridPrintPlan plan = PlanGridPrint(source, pageWidth, pageHeight, title, 0, control);
    if (plan.pages.empty()) return -1;  // cancelled
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    const GridPagePainter pagePainter(source, plan, painter, pageWidth, pageHeight, title);
    const int pages = static_cast<int>(plan.pages.size());
    const int first = std::max(1, fromPage);
    const int last = toPage > 0 ? std::min(pages, toPage) : pages;
    int drawn = 0;
    for (int number = first; number <= last; ++number) {
        if (Cancelled(control)) {
            painter.restore();
            return -1;
        }
        Tell(control,
             kLayoutShare + static_cast<int>((100 - kLayoutShare) * static_cast<long long>(drawn) /
                                             std::max(last - first + 1, 1)),
             QStringLiteral("Printing page %1 of %2").arg(number).arg(pages));
        if (number > first && newPage) newPage();
        ++drawn;
        pagePainter.DrawPage(number);
    }
    painter.restore();
    Tell(control, 100, QString());
    return pages;
}

int PrintGridPages(const GridPrintSource& source, QPainter& painter, QPrinter& printer,
                   const QString& title, const GridPrintControl* control) {
    // The painter's origin is the printable area's corner.
    const QRectF area(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const bool range = printer.printRange() == QPrinter::PageRange;
    return PaintGridPages(
        source, painter, area, printer.resolution(), [&printer] { printer.newPage(); }, title,
        range ? printer.fromPage() : 0, range ? printer.toPage() : 0, control);
}

void PrepareGridPrinter(const GridPrintSource& source, QPrinter& printer) {
    const GridPrintProperties& props = source.properties;
    if (props.pageLayout) {
        printer.setPageLayout(*props.pageLayout);
        return;
    }
    if (props.margins) printer.setPageMargins(*props.margins, QPageLayout::Point);
    // Without a page set-up of the user's own, a table that would print small on upright paper
    // is proposed across it; the print dialog shows the choice. A sample of the rows tells: the
    // dialog shows at once whatever the table's size.
    printer.setPageOrientation(QPageLayout::Portrait);
    const QSizeF upright =
        printer.pageLayout().paintRect(QPageLayout::Point).size() * (kGridUnitsPerInch / 72.0);
    const GridPrintPlan plan =
        PlanGridPrint(source, upright.width(), upright.height(), QString(), kSampledPlanRows);
    if (plan.layouts.front().zoom * plan.fontPoints < CGXGridWnd::kLandscapeBelowPoints)
        printer.setPageOrientation(QPageLayout::Landscape);
}

bool PrintGridInBackground(const GridPrintSource& source, QPrinter& printer, QWidget* parent,
                           const QString& title) {
    return PrintInBackground(
        printer, parent, [source, title](QPainter& painter, QPrinter& p, WorkerTask& task) {
            GridPrintControl control;
            control.cancelled = [&task] { return task.Cancelled(); };
            control.progress = [&task](int percent, const QString& status) {
                task.SetProgress(percent);
                if (!status.isEmpty()) task.SetStatus(status);
            };
            const bool printed = PrintGridPages(source, painter, p, title, &control) >= 0;
            // The pages' layouts and texts of a long printout go back.
            GiveFreedMemoryBack();
            return printed;
        });
}

GridPrintPlan CGXGridWnd::PlanPrint(double pageWidth, double pageHeight,
                                    const QString& title) const {
    return PlanGridPrint(TakePrintSource(*this), pageWidth, pageHeight, title);
}

int CGXGridWnd::PaintPages(QPainter& painter, const QRectF& page, double resolution,
                           const std::function<void()>& newPage, const QString& title, int fromPage,
                           int toPage) const {
    return PaintGridPages(TakePrintSource(*this), painter, page, resolution, newPage, title,
                          fromPage, toPage);
}

void CGXGridWnd::SetPrintMargins(const GridPrintMargins& m) {
    printProperties_.margins = QMarginsF(m.left, m.top, m.right, m.bottom);
}

void CGXGridWnd::PrepareForPrinting(QPrinter& printer) const {
    PrepareGridPrinter(TakePrintSource(*this), printer);
}

int CGXGridWnd::PrintPages(QPainter& painter, QPrinter& printer, const QString& title) const {
    return PrintGridPages(TakePrintSource(*this), painter, printer, title);
}

bool CGXGridWnd::Print(QPrinter* printer, const QString& title) const {
    if (!printer) return false;
    const GridPrintSource source = TakePrintSource(*this);
    PrepareGridPrinter(source, *printer);
    return PrintOnPrinter(*printer, [&source, &title](QPainter& painter, QPrinter& p) {
        PrintGridPages(source, painter, p, title);
    });
}

bool CGXGridWnd::PrintWithDialog(QPrinter& printer, QWidget* parent,
                                 const QString& documentName) const {
    // The table as it is now: the dialog and the printout wait in event loops of their own,
    // where the grid may go.
    const GridPrintSource source = TakePrintSource(*this);
    PrepareGridPrinter(source, printer);
    if (!ShowPrintDialog(printer, parent, documentName, PrintDialogOptions{})) return false;
    return PrintGridInBackground(source, printer, parent);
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
