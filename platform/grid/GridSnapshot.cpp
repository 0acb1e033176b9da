#include "platform/grid/GridSnapshot.h"

#include "platform/grid/GridRichText.h"

#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace zar {

CGXGridSnapshot::~CGXGridSnapshot() = default;

QString CGXGridSnapshot::GetValueRowCol(int row, int col) const {
    if (IsNumber(row, col)) return FormatGridNumber(GetNumber(row, col), CGXStyle());
    return GetText(row, col);
}

QString CGXGridSnapshot::GetDisplayTextRowCol(int row, int col) const {
    if (IsNumber(row, col)) return FormatGridNumber(GetNumber(row, col), GetStyleRowCol(row, col));
    const QString text = GetText(row, col);
    // A rich-edit cell shows (and prints) its letters, not its markup.
    if (IsRichText(text) && GetStyleRowCol(row, col).control == GridControl::RichEdit)
        return ParseRichText(text).plainText();
    return text;
}

CGXSnapshotSpans::CGXSnapshotSpans(const CGXGridSnapshot& cells, int firstRow, int lastRow) {
    for (const CGXGridModel::Span& s : cells.GetCoveredCells())
        for (int r = std::max(s.top, firstRow); r <= std::min(s.bottom, lastRow); ++r)
            byRow_[r].push_back(s);
}

const CGXGridModel::Span* CGXSnapshotSpans::At(int row, int col) const {
    const auto it = byRow_.find(row);
    if (it == byRow_.end()) return nullptr;
    for (const CGXGridModel::Span& s : it->second)
        if (col >= s.left && col <= s.right) return &s;
    return nullptr;
}

namespace {
constexpr char kCaveatProperty[] = "zarGridCaveat";
}  // namespace

void SetGridCaveat(QObject& grid, const QString& caveat) {
    grid.setProperty(kCaveatProperty, caveat);
}

QString GridCaveat(const QObject& grid) {
    return grid.property(kCaveatProperty).toString();
}

// The cells of a cell store as they lie: the kinds and values of a column that holds many cells
// copied in one block each, those of a column that holds few (a table whose rows come from a
// row source stores almost none: copying its empty cells held the window a third of a second
// at 200,000 rows) listed by row; the texts' slots copied as shared strings (no text is read or
// measured), the styles as they are, and the row source shared (it never changes once a model
// has it): its rows are formatted when read.
class CGXCellStoreSnapshot final : public CGXGridSnapshot {
  public:
    explicit CGXCellStoreSnapshot(const CGXGridModel& model)
        : rows_(model.rows_),
          cols_(model.cols_),
          room_(static_cast<std::size_t>(model.rows_) + 1),
          texts_(model.texts_.begin(), model.texts_.end()),
          styles_(model.styles_),
          colStyles_(model.colStyles_),
          rowStyles_(model.rowStyles_),
          defaultStyle_(model.defaultStyle_),
          spans_(model.spans_),
          source_(model.source_),
          sourceRows_(model.sourceRows_) {
        const std::size_t columns = static_cast<std::size_t>(cols_) + 1;
        columns_.resize(columns);
        cellStyles_.resize(columns);
        // No row past the model's last filled one holds a cell: those are not read.
        const std::size_t filled =
            std::min(room_, static_cast<std::size_t>(std::max(model.filledRows_, 0)));
        for (std::size_t c = 0; c < columns && c < model.columns_.size(); ++c) {
            const CGXGridModel::Column& from = model.columns_[c];
            Column& to = columns_[c];
            const auto* kinds = from.kinds;
            const std::size_t held =
                filled - static_cast<std::size_t>(
                             std::count(kinds, kinds + filled, CGXGridModel::Kind::Empty));
            to.dense = held * kDenseShare > room_;
            const std::size_t size = to.dense ? room_ : held;
            to.kinds = std::make_unique_for_overwrite<CGXGridModel::Kind[]>(size);
            to.values = std::make_unique_for_overwrite<CGXGridModel::Value[]>(size);
            if (to.dense) {
                std::memcpy(to.kinds.get(), kinds, room_ * sizeof(CGXGridModel::Kind));
                std::memcpy(to.values.get(), from.values, room_ * sizeof(CGXGridModel::Value));
            } else {
                to.rows.reserve(held);
                for (std::size_t r = 0; r < filled; ++r) {
                    if (kinds[r] == CGXGridModel::Kind::Empty) continue;
                    to.kinds[to.rows.size()] = kinds[r];
                    to.values[to.rows.size()] = from.values[r];
                    to.rows.push_back(static_cast<std::int32_t>(r));
                }
            }
            if (!from.styles.empty()) cellStyles_[c] = from.styles;
        }
    }

    int GetRowCount() const override { return rows_; }
    int GetColCount() const override { return cols_; }
    bool IsEmpty(int row, int col) const override {
        if (!inTable(row, col)) return true;
        if (sourced(row, col)) return sourceCell(row, col).kind == CGXCellValue::Kind::Empty;
        return kind(row, col) == CGXGridModel::Kind::Empty;
    }
    bool IsNumber(int row, int col) const override {
        if (!inTable(row, col)) return false;
        if (sourced(row, col)) return sourceCell(row, col).kind == CGXCellValue::Kind::Number;
        return kind(row, col) == CGXGridModel::Kind::Number;
    }
    double GetNumber(int row, int col) const override {
        if (!inTable(row, col)) return 0.0;
        if (sourced(row, col)) {
            const CGXCellValue& v = sourceCell(row, col);
            return v.kind == CGXCellValue::Kind::Number ? v.number : 0.0;
        }
        return kind(row, col) == CGXGridModel::Kind::Number ? value(row, col).number : 0.0;
    }
    QString GetText(int row, int col) const override {
        if (!inTable(row, col)) return QString();
        if (sourced(row, col)) {
            const CGXCellValue& v = sourceCell(row, col);
            return v.kind == CGXCellValue::Kind::Text ? v.text : QString();
        }
        if (kind(row, col) != CGXGridModel::Kind::Text) return QString();
        return texts_[static_cast<std::size_t>(value(row, col).text)];
    }
    CGXStyle GetStyleRowCol(int row, int col) const override {
        CGXStyle s = defaultStyle_;
        if (auto it = colStyles_.find(col); it != colStyles_.end()) s.mergeFrom(it->second);
        if (auto it = rowStyles_.find(row); it != rowStyles_.end()) s.mergeFrom(it->second);
        if (inTable(row, col)) {
            const std::vector<std::uint16_t>& own = cellStyles_[static_cast<std::size_t>(col)];
            if (!own.empty())
                if (const std::uint16_t i = own[static_cast<std::size_t>(row)])
                    s.mergeFrom(styles_[i]);
        }
        return s;
    }
    const std::vector<CGXGridModel::Span>& GetCoveredCells() const override { return spans_; }

  private:
    bool inTable(int row, int col) const {
        return row >= 0 && col >= 0 && row <= rows_ && col <= cols_;
    }
    // A column's cells: every row's when it holds many, else the rows that hold a value.
    struct Column {
        bool dense = false;
        std::unique_ptr<CGXGridModel::Kind[]> kinds;
        std::unique_ptr<CGXGridModel::Value[]> values;
        std::vector<std::int32_t> rows;  // ascending; a column listed by row only
    };
    // A column is copied whole when more than one cell in this many holds a value.
    static constexpr std::size_t kDenseShare = 16;
    // Where the cell's kind and value lie in its column; -1 for an empty listed cell.
    std::ptrdiff_t slot(int row, int col) const {
        const Column& c = columns_[static_cast<std::size_t>(col)];
        if (c.dense) return row;
        const auto it = std::lower_bound(c.rows.begin(), c.rows.end(), row);
        return it != c.rows.end() && *it == row ? it - c.rows.begin() : -1;
    }
    CGXGridModel::Kind kind(int row, int col) const {
        const std::ptrdiff_t at = slot(row, col);
        return at < 0 ? CGXGridModel::Kind::Empty
                      : columns_[static_cast<std::size_t>(col)].kinds[static_cast<std::size_t>(at)];
    }
    // The source's cell, formatted once for the reads of one cell in a row (is it empty, a
    // number, which): kept per thread, since every read may come from any thread.
    const CGXCellValue& sourceCell(int row, int col) const {
        struct Last {
            std::uint64_t snapshot = 0;
            int row = -1;
            int col = -1;
            CGXCellValue value;
        };
        thread_local Last last;
        if (last.snapshot != id_ || last.row != row || last.col != col) {
            last.value = source_->Cell(row, col);
            last.snapshot = id_;
            last.row = row;
            last.col = col;
        }
        return last.value;
    }
    // Whether the cell takes its value from the row source (as the model decides it).
    bool sourced(int row, int col) const {
        return source_ && row >= 1 && row <= sourceRows_ &&
               kind(row, col) == CGXGridModel::Kind::Empty;
    }
    // The value of a cell whose kind says it holds one.
    const CGXGridModel::Value& value(int row, int col) const {
        return columns_[static_cast<std::size_t>(col)]
            .values[static_cast<std::size_t>(slot(row, col))];
    }

    int rows_;
    int cols_;
    std::size_t room_;
    std::vector<Column> columns_;
    std::vector<QString> texts_;
    std::vector<std::vector<std::uint16_t>> cellStyles_;
    std::vector<CGXStyle> styles_;
    std::unordered_map<int, CGXStyle> colStyles_;
    std::unordered_map<int, CGXStyle> rowStyles_;
    CGXStyle defaultStyle_;
    std::vector<CGXGridModel::Span> spans_;
    std::shared_ptr<const CGXRowSource> source_;
    int sourceRows_;
    // Tells this snapshot's cells from those of one that lay at the same address before.
    std::uint64_t id_ = nextId_.fetch_add(1) + 1;
    static inline std::atomic<std::uint64_t> nextId_{0};
};

std::shared_ptr<const CGXGridSnapshot> CGXGridModel::TakeSnapshot() const {
    return std::make_shared<const CGXCellStoreSnapshot>(*this);
}

}  // namespace zar
