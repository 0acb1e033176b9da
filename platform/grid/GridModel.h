#pragma once
// The cell store behind a grid: values (text or number) and styles of rows 0..R and
// columns 0..C in grid numbering, kept compact so that a table of 100,000 rows stays small and
// fills fast: cells are stored column by column, numbers as numbers, a text that repeats once.
// Row 0 holds the titles and column 0 the row headers; the table model shows rows 1..R and
// columns 1..C, and formats each cell only when the view asks for it.

#include "platform/core/MappedBlock.h"
#include "platform/grid/GridStyle.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zar {

class CGXGridSnapshot;

// A cell's value as the owner of a table's rows gives it (CGXRowSource).
struct CGXCellValue {
    enum class Kind : std::uint8_t { Empty, Text, Number };
    Kind kind = Kind::Empty;
    double number = 0.0;
    QString text;
    // An empty text is an empty cell.
    static CGXCellValue Text(QString text) {
        CGXCellValue v;
        if (!text.isEmpty()) {
            v.kind = Kind::Text;
            v.text = std::move(text);
        }
        return v;
    }
    static CGXCellValue Number(double number) {
        CGXCellValue v;
        v.kind = Kind::Number;
        v.number = number;
        return v;
    }
};

// Rows of a table that its owner formats when they are read, instead of a text stored in every
// cell: a table of 200,000 rows holds what its owner keeps of them, and a new order or filter is
// a new source rather than millions of cells written and freed. A source is read from any
// thread that holds it (an export reads a snapshot of the table on its worker), so it must not
// change once a model has it: its owner gives the model a new one instead.
class CGXRowSource {
  public:
    virtual ~CGXRowSource() = default;
    // The rows it gives, from row 1.
    virtual int RowCount() const = 0;
    // The cell of row `row` (from 1) and column `col` (from 0, the row header).
    virtual CGXCellValue Cell(int row, int col) const = 0;
    // The cell as the screen shows it, which cuts a text after `mostCharacters` characters: a
    // text longer than that may be given as any start of it longer than that (not a rich-edit
    // cell's markup). A source whose texts run to hundreds of thousands of characters makes their
    // start alone.
    virtual CGXCellValue ShownCell(int row, int col, qsizetype mostCharacters) const {
        (void)mostCharacters;
        return Cell(row, col);
    }
};

class CGXGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit CGXGridModel(QObject* parent = nullptr);

    // Grid numbering: rows 1..rowCount() and columns 1..colCount() hold data.
    int GetRowCount() const { return rows_; }
    int GetColCount() const { return cols_; }
    // A table cut to a small part of its room gives the rest back, unless `keepRoom` (rows a
    // filter hid that the next may show again).
    void SetRowCount(int rows, bool keepRoom = false);
    void SetColCount(int cols);
    void InsertRows(int before, int count);
    void RemoveRows(int from, int to);

    void SetValue(int row, int col, const QString& text);
    void SetNumber(int row, int col, double value);
    void ClearValue(int row, int col);
    // Empties the cells of rows top..bottom in columns left..right (clipped to the table) at
    // once, announcing them together.
    void ClearRange(int top, int left, int bottom, int right);
    // Rows 1..from.size() take the cells (values, styles and row headers) of the rows that
    // `from` names, in that order: from[k] is the row whose cells row k + 1 gets, 0 an empty row.
    // The rows below them are emptied, and so are the cells of rows no entry names. A row may be
    // named once at most. Spans stay where they are.
    void RearrangeRows(const std::vector<int>& from);
    // Rows 1.. of the table take their values from the source where a cell holds none of its
    // own (as far as the table has rows); null drops it. Cells stored, cleared and moved by
    // the calls above are the table's own: a source's rows stay where they are.
    void SetRowSource(std::shared_ptr<const CGXRowSource> source);
    const std::shared_ptr<const CGXRowSource>& GetRowSource() const { return source_; }
    // The value's text as stored (numbers as "%.13g"); empty outside the table.
    QString GetValue(int row, int col) const;
    // The text the cell shows (numbers through the cell's number format).
    QString GetDisplayText(int row, int col) const;
    bool IsNumber(int row, int col) const;
    bool IsEmpty(int row, int col) const;
    double GetNumber(int row, int col) const;

    void SetStyle(const CGXRange& range, const CGXStyle& style);
    // The cell's effective style: grid, column, row and cell attributes laid over each other.
    CGXStyle GetStyle(int row, int col) const;
    void SetDefaultStyle(const CGXStyle& style) { defaultStyle_ = style; }
    // Drops the styles of every column, row and cell (the grid's own default stays): a table
    // laid out anew takes nothing of its earlier layout.
    void ClearStyles();

    // A model of its own holding the same cells, values, styles and spans (its cells copied in
    // blocks, its texts and row source shared), announcing nothing and allowing no edits.
    std::unique_ptr<CGXGridModel> Copy() const;
    // The table as it is now, for work on another thread; cheap to take (GridSnapshot.h).
    virtual std::shared_ptr<const CGXGridSnapshot> TakeSnapshot() const;

    // For checks: how many texts have been written into cells.
    long long TextsWritten() const { return textsWritten_; }
    // For checks: the slots of the text pool, in use or given back.
    std::size_t TextSlots() const { return texts_.size(); }
    // For checks: the rows the cells' block has room for.
    std::size_t CellRoom() const { return cells_.Room(); }
    // For checks: how many texts have been given back to the pool one at a time.
    long long TextsReleased() const { return textsReleased_; }

    // While locked, changes are not announced; unlocking announces them with one reset.
    void LockUpdate(bool lock);
    bool IsUpdateLocked() const { return locked_ > 0; }

    // Covered cells (spans), in grid numbering.
    struct Span {
        int top, left, bottom, right;
    };
    void SetCoveredCells(int top, int left, int bottom, int right);
    void ClearCoveredCells();
    const std::vector<Span>& GetCoveredCells() const { return spans_; }
    // The span a cell lies in, or nullptr.
    const Span* CoveredCellAt(int row, int col) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whether a cell may enter editing; the grid window decides.
    using EditPolicy = std::function<bool(int row, int col)>;
    void SetEditPolicy(EditPolicy policy) { editPolicy_ = std::move(policy); }

  signals:
    // A title cell changed (the header repaints).
    void titlesChanged();

  private:
    friend class CGXCellStoreSnapshot;
    enum class Kind : std::uint8_t { Empty, Text, Number };
    // A number, or the index of a text in the text pool; which one the cell's kind says.
    union Value {
        double number;
        std::int32_t text;
    };
    // The kinds and values of every column's cells in one block of memory, room for the same
    // number of rows in each column: a large table's cells are one mapped block (see
    // MappedBlock.h) instead of a pair of arrays a column. The block comes zeroed, so every cell
    // starts empty; values are read only where a cell's kind says it holds one. Cells past the
    // rows and columns in use are kept empty.
    class CellBlock {
      public:
        CellBlock() = default;
        CellBlock(std::size_t columns, std::size_t room);
        CellBlock(CellBlock&& other) noexcept { *this = std::move(other); }
        CellBlock& operator=(CellBlock&& other) noexcept;
        ~CellBlock();
        std::size_t Columns() const { return columns_; }
        std::size_t Room() const { return room_; }
        Kind* Kinds(std::size_t col) const { return reinterpret_cast<Kind*>(base_) + col * room_; }
        Value* Values(std::size_t col) const {
            return reinterpret_cast<Value*>(base_ + valuesOffset_) + col * room_;
        }

      private:
        void release();
        char* base_ = nullptr;
        std::size_t mappedBytes_ = 0;  // 0: taken from the heap
        std::size_t columns_ = 0;
        std::size_t room_ = 0;
        std::size_t valuesOffset_ = 0;
    };
    // The cells of one column, rows 0..rows_, stored by type: a kind byte per cell, and numbers as
    // numbers and texts as pool indexes side by side (both in the cell block).
    struct Column {
        Kind* kinds = nullptr;
        Value* values = nullptr;
        std::vector<std::uint16_t>
            styles;  // empty until a cell of the column gets a style of its own
        // Texts are looked up in the pool while the column's texts repeat; a column of unique texts
        // (scan numbers, file names) stops looking.
        bool intern = true;
        std::int32_t textsStored = 0;
        std::int32_t textsNew = 0;
        // The pool indexes of the texts the column looked up last (-1: none yet).
        std::array<std::int32_t, 4> recentTexts{-1, -1, -1, -1};
        std::size_t nextRecent = 0;
    };

    bool inTable(int row, int col) const {
        return row >= 0 && col >= 0 && row <= rows_ && col <= cols_;
    }
    Column& column(int col) { return columns_[static_cast<std::size_t>(col)]; }
    const Column& column(int col) const { return columns_[static_cast<std::size_t>(col)]; }
    Kind kindAt(int row, int col) const { return column(col).kinds[static_cast<std::size_t>(row)]; }
    // Whether the cell (in the table) takes its value from the row source.
    bool sourced(int row, int col) const {
        return source_ && row >= 1 && row <= sourceRows_ && kindAt(row, col) == Kind::Empty;
    }
    // The cell's value, stored or from the source; `sourceValue` keeps the source's for the
    // other roles of one call. `shown`: as the screen shows it (a long text's start alone), for
    // the view's roles.
    const CGXCellValue* sourceValue(int row, int col, std::optional<CGXCellValue>& value,
                                    bool shown = false) const;
    std::uint16_t styleAt(int row, int col) const {
        const Column& c = column(col);
        return c.styles.empty() ? 0 : c.styles[static_cast<std::size_t>(row)];
    }
    // Moves the cells to a block with room for `room` rows in `columns` columns, keeping those
    // in use, and points the columns at it.
    void reserveCells(std::size_t columns, std::size_t room);
    // Room for `room` rows in every column, moving the cells to a larger block when needed.
    void ensureRoom(std::size_t room);
    void pointColumns();
    // Empties rows from .. to of every column without giving texts back (they are gone already).
    void emptyRows(int from, int to);
    // The cell's effective style, worked out on the first call for a cell and kept in `style`.
    const CGXStyle& styleOnce(int row, int col, std::optional<CGXStyle>& style) const;
    QString displayText(int row, int col, std::optional<CGXStyle>& style,
                        std::optional<CGXCellValue>& value, bool shown = false) const;
    QVariant roleData(int row, int col, int role, std::optional<CGXStyle>& style,
                      std::optional<CGXCellValue>& value) const;
    std::uint16_t internStyle(const CGXStyle& style);
    void cellChanged(int row, int col);
    void storeText(int row, int col, const QString& text);
    // Empties a cell, giving its text back to the pool.
    void dropValue(Column& c, int row);
    void dropValues(Column& c, int fromRow, int toRow);
    std::int32_t addText(Column& c, const QString& text);
    void rememberText(Column& c, std::int32_t id);
    void releaseText(std::int32_t id);
    // Runs drop, which empties cells in bulk: the texts that go are freed on the thread that
    // gives memory back, not on the window's (a list of 138,000 rows took most of File > New).
    template <typename Drop>
    void dropInBulk(std::size_t cells, Drop drop);
    // Empties rows top..bottom of columns left..right when they are most of the table: the texts
    // of the cells that stay go into a pool of their own, and the old pool goes whole to the
    // thread that gives memory back, instead of a text at a time (a list of 138,000 rows held the
    // window's thread for a third of a second doing that). False, having done nothing, when
    // the cells that stay are too many for it to pay.
    bool dropMostCells(int top, int left, int bottom, int right);
    // After cells were emptied in bulk: a pool whose slots are mostly given back is made again
    // from the texts in use, and the memory of the rest goes back.
    void compactTextsIfMostlyFree();

    int rows_ = 0;
    int cols_ = 0;
    CellBlock cells_;
    // Every cell of every column from this row on is empty, in the block's whole room: what
    // empties, cuts or lays out a table (a summary of 200,000 sourced rows holds cells in its
    // titles alone) reads and writes no further, where reading the untouched rows would take a
    // page of the block a few thousand cells.
    int filledRows_ = 0;
    // A cell of `row` is to hold something.
    void noteFilled(int row) { filledRows_ = std::max(filledRows_, row + 1); }
    // The last row (at most `to`) that may hold a cell.
    int lastFilled(int to) const { return std::min(to, filledRows_ - 1); }
    std::shared_ptr<const CGXRowSource> source_;
    int sourceRows_ = 0;  // the source's rows the table has
    void fitSourceRows() { sourceRows_ = source_ ? std::min(source_->RowCount(), rows_) : 0; }
    std::vector<Column> columns_;
    // Every cell text once per distinct text where the columns repeat them, with the number of
    // cells that hold it; freed slots are reused.
    std::vector<QString, MappedAllocator<QString>> texts_;
    std::vector<std::uint32_t, MappedAllocator<std::uint32_t>> textUses_;
    // Whether the text is in textIndex_ (texts of columns that stopped looking up are not).
    std::vector<std::uint8_t, MappedAllocator<std::uint8_t>> textInterned_;
    std::vector<std::int32_t> freeTexts_;
    QHash<QString, std::int32_t> textIndex_;
    std::vector<QString>* goneTexts_ = nullptr;  // while cells are emptied in bulk
    std::vector<CGXStyle> styles_;               // index 0 unused
    std::unordered_map<int, CGXStyle> colStyles_;
    std::unordered_map<int, CGXStyle> rowStyles_;
    CGXStyle defaultStyle_;
    std::vector<Span> spans_;
    // The spans by their top row, so that a new span finds the ones it overlaps without walking
    // them all: a table that covers cells on each of its rows sets thousands, one at a time.
    // Made again when spans move or go (rows inserted or removed above them).
    std::multimap<int, Span> spansByTop_;
    int tallestSpan_ = 0;  // the most rows any indexed span reaches below its top
    bool spanIndexValid_ = false;
    void indexSpan(const Span& s);
    bool overlapsSpan(int top, int left, int bottom, int right);
    int locked_ = 0;
    bool dirty_ = false;
    long long textsWritten_ = 0;
    long long textsReleased_ = 0;
    EditPolicy editPolicy_;
};

// The span a cell lies in, for walking a whole table: the spans are sorted by row once instead
// of searched for every cell.
class CGXCoveredCellIndex {
  public:
    explicit CGXCoveredCellIndex(const CGXGridModel& model);
    // Only the rows firstRow to lastRow.
    CGXCoveredCellIndex(const CGXGridModel& model, int firstRow, int lastRow);
    // The span of the cell, or nullptr.
    const CGXGridModel::Span* At(int row, int col) const;
    // Whether the cell lies under a span without being its first (top left) cell.
    bool IsCovered(int row, int col) const {
        const CGXGridModel::Span* s = At(row, col);
        return s && (s->top != row || s->left != col);
    }

  private:
    std::unordered_map<int, std::vector<CGXGridModel::Span>> byRow_;
};

}  // namespace zar
