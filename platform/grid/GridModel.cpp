/*
 * Stores a grid's cells in one block of per-column arrays: for each row, a one-byte kind and a
 * value slot holding a number or a text's index in a shared pool. The pool counts the uses of each
 * text and can look repeated texts up by hash. Row 0 holds the titles and column 0 the row
 * headers. Row and column changes move these arrays, release the texts of dropped cells and tell
 * the attached views; while LockUpdate holds them, the views get a single reset when the last lock
 * goes. filledRows_ bounds the rows that may hold a cell, so emptying, copying and shifting stop
 * there. A style is merged from table, column, row and cell layers in that order, and a row source
 * supplies cells that hold no value of their own.
 */
#include "platform/grid/GridModel.h"

#include "platform/core/FreedMemory.h"
#include "platform/core/MappedBlock.h"
#include "platform/grid/GridRichText.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace zar {

namespace {
// Texts a column stores before it decides whether they repeat enough to be looked up.
constexpr std::int32_t kInternProbe = 256;
// Cells emptied at once from which their texts are freed on the thread that gives memory back.
constexpr std::size_t kBulkCells = 4096;
// Texts let go at once from which they go on that thread: fewer go at once where they are let go.
// Each handing over makes that thread give the freed memory back, which holds every thread that
// allocates meanwhile, the window's among them: a filter that emptied 200,000 rows of numbers
// and a few hundred texts waited 5-9 ms on it, longer than the filter itself.
constexpr std::size_t kTextsGivenBackFrom = 16384;
// The most characters of a cell's text the view is given (wider than any screen).
constexpr qsizetype kMostShownCharacters = 2000;
// The values start on a 64-byte boundary after all the kinds.
constexpr std::size_t kValueAlignment = 64;
// A text pool smaller than this is never made again (the walk over the cells would cost more).
constexpr std::size_t kTextPoolCompactFloor = 4096;
// A table's cells with room for fewer rows than this are not moved to a smaller block when the
// table is cut.
constexpr std::size_t kRoomKeptWhenCut = 4096;

// roundUp(300, 64) gives 320: 363 / 64 is 5, times 64.
std::size_t roundUp(std::size_t n, std::size_t unit) {
    return (n + unit - 1) / unit * unit;
}

// Empties `n` cells' kinds, writing only the parts that hold something: a block's pages are
// taken from the system as they are first written, and a table laid out anew over rows that
// never held a value (a table whose rows come from a source: 200,000 rows of 15 columns)
// would otherwise take megabytes of memory to write zeros over zeros.
template <typename Kind>
void emptyKinds(Kind* kinds, std::size_t n) {
    // Writing a zero byte must mean Empty, or the memset below would not empty a cell.
    static_assert(sizeof(Kind) == 1 && static_cast<int>(Kind::Empty) == 0);
    constexpr std::size_t kPart = 4096;
    auto* bytes = reinterpret_cast<unsigned char*>(kinds);
    // Each 4096-byte part is written only when it holds a non-zero byte. For 10,000 kinds the
    // parts are 0-4095, 4096-8191 and a last one of 1,808 bytes.
    for (std::size_t first = 0; first < n; first += kPart) {
        const std::size_t length = std::min(kPart, n - first);
        unsigned char* part = bytes + first;
        if (std::any_of(part, part + length, [](unsigned char b) { return b != 0; }))
            std::memset(part, 0, length);
    }
}
}  // namespace

// One allocation holds every column's kinds and then, from valuesOffset_, every column's values.
// Three columns with room for 100 rows give kinds of 300 bytes, rounded to 320, followed by 300
// values.
CGXGridModel::CellBlock::CellBlock(std::size_t columns, std::size_t room)
    : columns_(columns), room_(room) {
    static_assert(static_cast<int>(Kind::Empty) == 0, "a zeroed block holds empty cells");
    valuesOffset_ = roundUp(columns * room * sizeof(Kind), kValueAlignment);
    const std::size_t bytes = valuesOffset_ + columns * room * sizeof(Value);
    // Blocks of kMappedBlockBytes or more are mapped instead of allocated. mappedBytes_ records
    // the size, so release knows to unmap them.
    if (bytes >= kMappedBlockBytes) {
        // Its pages are taken as cells are written, small ones: a table whose rows come from a
        // source writes few of them, and taking every page at once held the window's thread
        // (tens of milliseconds for 200,000 rows when the system had to free memory for them),
        // as did a huge page taken, zeroed and compacted for, for each column's first cell.
        base_ = static_cast<char*>(MapBlock(bytes, false, false));
        if (!base_) throw std::bad_alloc();
        mappedBytes_ = bytes;
        return;
    }
    // calloc's zeros are empty cells. At least one byte is asked for, so a block of no cells still
    // gets a base, and a null base means only a failed allocation.
    base_ = static_cast<char*>(std::calloc(std::max<std::size_t>(bytes, 1), 1));
    if (!base_) throw std::bad_alloc();
}

// Releases its own memory before taking the other's, and leaves the other empty so that its
// destructor frees nothing.
CGXGridModel::CellBlock& CGXGridModel::CellBlock::operator=(CellBlock&& other) noexcept {
    if (this == &other) return *this;
    release();
    base_ = std::exchange(other.base_, nullptr);
    mappedBytes_ = std::exchange(other.mappedBytes_, 0);
    columns_ = std::exchange(other.columns_, 0);
    room_ = std::exchange(other.room_, 0);
    valuesOffset_ = std::exchange(other.valuesOffset_, 0);
    return *this;
}

CGXGridModel::CellBlock::~CellBlock() {
    release();
}

// The way the block was obtained is read from mappedBytes_; a moved-from block has a null base and
// nothing to give back.
void CGXGridModel::CellBlock::release() {
    if (mappedBytes_)
        UnmapBlock(base_, mappedBytes_);
    else
        std::free(base_);
    base_ = nullptr;
    mappedBytes_ = 0;
}

// Style slot 0 stands for no style of the cell's own. Column 0 and room for row 0 exist from the
// start, so the title row and row headers always have storage.
CGXGridModel::CGXGridModel(QObject* parent) : QAbstractTableModel(parent) {
    styles_.emplace_back();  // index 0: no style
    columns_.resize(1);
    reserveCells(1, 1);
}

// Locks nest: only the first starts a model reset and only the last ends it, followed by
// titlesChanged. An unlock without a lock is ignored.
void CGXGridModel::LockUpdate(bool lock) {
    if (lock) {
        if (locked_++ == 0) {
            beginResetModel();
            dirty_ = false;
        }
        return;
    }
    if (locked_ == 0) return;
    if (--locked_ == 0) {
        endResetModel();
        emit titlesChanged();
    }
}

// Makes a fresh zeroed block, copies the rows that may hold a cell from each column both blocks
// have, and then repoints the columns, whose pointers still address the old block after the move.
void CGXGridModel::reserveCells(std::size_t columns, std::size_t room) {
    CellBlock block(columns, room);
    // Only rows that may hold a cell are copied: the new block is empty past them.
    const std::size_t keep = std::min(
        {room, static_cast<std::size_t>(rows_) + 1, static_cast<std::size_t>(filledRows_)});
    for (std::size_t c = 0; c < std::min(columns, cells_.Columns()); ++c) {
        std::memcpy(block.Kinds(c), cells_.Kinds(c), keep * sizeof(Kind));
        std::memcpy(block.Values(c), cells_.Values(c), keep * sizeof(Value));
    }
    cells_ = std::move(block);
    filledRows_ = static_cast<int>(keep);
    pointColumns();
}

// The copy gets a block of exactly rows_ + 1 rows. The texts, the free list and the index are
// copied with their indices, so the ids in the copied cells stay valid.
std::unique_ptr<CGXGridModel> CGXGridModel::Copy() const {
    auto copy = std::make_unique<CGXGridModel>();
    copy->rows_ = rows_;
    copy->cols_ = cols_;
    copy->columns_ = columns_;
    const auto room = static_cast<std::size_t>(rows_) + 1;
    copy->cells_ = CellBlock(columns_.size(), room);
    copy->filledRows_ = std::min(filledRows_, static_cast<int>(room));
    // columns_ was copied with pointers into this model's block, so the copy is repointed before
    // the memcpy writes into its own block.
    copy->pointColumns();
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        std::memcpy(copy->columns_[c].kinds, columns_[c].kinds, room * sizeof(Kind));
        std::memcpy(copy->columns_[c].values, columns_[c].values, room * sizeof(Value));
    }
    copy->texts_ = texts_;
    copy->textUses_ = textUses_;
    copy->textInterned_ = textInterned_;
    copy->freeTexts_ = freeTexts_;
    copy->textIndex_ = textIndex_;
    copy->styles_ = styles_;
    copy->colStyles_ = colStyles_;
    copy->rowStyles_ = rowStyles_;
    copy->defaultStyle_ = defaultStyle_;
    copy->spans_ = spans_;
    copy->source_ = source_;
    copy->sourceRows_ = sourceRows_;
    return copy;
}

// Needing room for 1,001 rows in a block of 1,000 makes room for 1,500, so the next 499 rows need
// no move.
void CGXGridModel::ensureRoom(std::size_t room) {
    // A table that grows a few rows at a time moves its cells now and then, not at every step.
    if (room > cells_.Room())
        reserveCells(columns_.size(), std::max(room, cells_.Room() + cells_.Room() / 2));
}

void CGXGridModel::pointColumns() {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        columns_[c].kinds = cells_.Kinds(c);
        columns_[c].values = cells_.Values(c);
    }
}

// Only kinds are reset here. Callers release the texts of these rows first, as SetRowCount does
// before calling it.
void CGXGridModel::emptyRows(int from, int to) {
    to = lastFilled(to);
    if (from > to) return;
    for (Column& c : columns_) emptyKinds(c.kinds + from, static_cast<std::size_t>(to - from + 1));
}

// Counts a use given up. On the last use, the text leaves the index, its string goes to the bulk
// batch when one is open (or is dropped here), and its slot joins the free list.
void CGXGridModel::releaseText(std::int32_t id) {
    ++textsReleased_;
    const auto i = static_cast<std::size_t>(id);
    if (--textUses_[i] > 0) return;
    // A text that was never looked up is not hashed to be taken out again.
    if (textInterned_[i]) {
        // Only an entry that still names this id is erased, so another slot holding the same text
        // keeps its entry.
        if (auto it = textIndex_.constFind(texts_[i]); it != textIndex_.cend() && *it == id)
            textIndex_.erase(it);
    }
    if (goneTexts_)
        goneTexts_->push_back(std::move(texts_[i]));
    else
        texts_[i] = QString();
    freeTexts_.push_back(id);
}

// Fewer than 4096 cells, or a batch already open, drop at once. Otherwise the released strings are
// gathered, and only batches of 16384 or more are handed to GiveFreedMemoryBackSoon; a smaller
// batch is destroyed when gone leaves scope.
template <typename Drop>
void CGXGridModel::dropInBulk(std::size_t cells, Drop drop) {
    if (cells < kBulkCells || goneTexts_) {
        drop();
        return;
    }
    auto gone = std::make_shared<std::vector<QString>>();
    goneTexts_ = gone.get();
    drop();
    // goneTexts_ points into the batch and is cleared before the batch can be handed away.
    goneTexts_ = nullptr;
    if (gone->size() >= kTextsGivenBackFrom) GiveFreedMemoryBackSoon(std::move(gone));
}

// When at least 4096 cells go and they number at least four times those that stay, a new pool is
// built from the kept texts instead of releasing each dropped one. With 1,000 rows and 11 columns,
// dropping rows 101 to 1000 drops 9,900 cells and keeps 1,111 (4,444 ≤ 9,900), so the pool is
// rebuilt; dropping rows 201 to 1000 keeps 2,211 (8,844 > 8,800), so it is not.
bool CGXGridModel::dropMostCells(int top, int left, int bottom, int right) {
    const auto rows = static_cast<std::size_t>(rows_) + 1;
    const std::size_t dropped =
        static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(right - left + 1);
    const std::size_t staying = rows * columns_.size() - dropped;
    // It also refuses inside an open bulk batch, where the texts must go one by one into that
    // batch.
    if (goneTexts_ || dropped < kBulkCells || 4 * staying > dropped) return false;
    // The cells that stay and hold a text, by the text's index in the old pool.
    struct Kept {
        std::int32_t id;
        std::int32_t* cell;
    };
    std::vector<Kept> kept;
    // Records each text cell of rows from..to, up to the last that may hold a cell, with its old
    // id and the address of its slot.
    const auto keep = [&kept, this](Column& c, int from, int to) {
        to = lastFilled(to);
        for (auto r = static_cast<std::size_t>(from); static_cast<int>(r) <= to; ++r)
            if (c.kinds[r] == Kind::Text) kept.push_back({c.values[r].text, &c.values[r].text});
    };
    // Columns outside left..right keep all their rows; columns inside keep only the rows above top
    // and below bottom.
    for (int col = 0; col <= cols_; ++col) {
        Column& c = column(col);
        if (col < left || col > right) {
            keep(c, 0, rows_);
            continue;
        }
        keep(c, 0, top - 1);
        keep(c, bottom + 1, rows_);
    }
    // Sorting by old id puts the cells sharing a text together, so each kept text is copied once
    // and its use count is rebuilt from the cells that hold it.
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.id < b.id; });
    struct Pool {
        decltype(texts_) texts;
        decltype(textUses_) uses;
        decltype(textInterned_) interned;
        decltype(freeTexts_) free;
        decltype(textIndex_) index;
    };
    Pool pool;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto old = static_cast<std::size_t>(kept[k].id);
        if (k == 0 || kept[k].id != kept[k - 1].id) {
            pool.texts.push_back(texts_[old]);
            pool.uses.push_back(0);
            pool.interned.push_back(textInterned_[old]);
            if (textInterned_[old])
                pool.index.insert(pool.texts.back(),
                                  static_cast<std::int32_t>(pool.texts.size() - 1));
        }
        ++pool.uses.back();
        *kept[k].cell = static_cast<std::int32_t>(pool.texts.size() - 1);
    }
    // The dropped cells are emptied without releasing their texts: those texts were not copied
    // into the new pool and leave with the old one.
    for (int col = left; col <= right && top <= lastFilled(bottom); ++col)
        emptyKinds(column(col).kinds + top, static_cast<std::size_t>(lastFilled(bottom) - top + 1));
    // The recent-text rings hold old ids, which would name the wrong texts in the new pool.
    for (Column& c : columns_) c.recentTexts.fill(-1);
    std::swap(pool.texts, texts_);
    std::swap(pool.uses, textUses_);
    std::swap(pool.interned, textInterned_);
    std::swap(pool.free, freeTexts_);
    std::swap(pool.index, textIndex_);
    // After the swap, pool holds the old pool. It is handed away when 16384 or more of its texts
    // were in use; otherwise it is destroyed on return.
    if (pool.texts.size() - pool.free.size() >= kTextsGivenBackFrom)
        GiveFreedMemoryBackSoon(std::make_shared<Pool>(std::move(pool)));
    return true;
}

// Runs only when there are at least 4096 slots and at most a quarter of them are in use. 10,000
// slots with 2,000 in use are compacted (8,000 ≤ 10,000); with 3,000 in use they are not (12,000 >
// 10,000).
void CGXGridModel::compactTextsIfMostlyFree() {
    const std::size_t inUse = texts_.size() - freeTexts_.size();
    if (texts_.size() < kTextPoolCompactFloor || 4 * inUse > texts_.size()) return;
    // Each text in use keeps its place in the cells under a new index, in the order met.
    std::vector<std::int32_t> renumbered(texts_.size(), -1);
    decltype(texts_) texts;
    decltype(textUses_) uses;
    decltype(textInterned_) interned;
    texts.reserve(inUse);
    uses.reserve(inUse);
    interned.reserve(inUse);
    // Texts get new indices in the order the cells are walked, column by column and row by row.
    // Use counts carry over unchanged, because the same cells still hold them.
    for (Column& c : columns_) {
        for (std::size_t r = 0; static_cast<int>(r) <= lastFilled(rows_); ++r) {
            if (c.kinds[r] != Kind::Text) continue;
            std::int32_t& id = c.values[r].text;
            std::int32_t& moved = renumbered[static_cast<std::size_t>(id)];
            if (moved < 0) {
                moved = static_cast<std::int32_t>(texts.size());
                texts.push_back(std::move(texts_[static_cast<std::size_t>(id)]));
                uses.push_back(textUses_[static_cast<std::size_t>(id)]);
                interned.push_back(textInterned_[static_cast<std::size_t>(id)]);
            }
            id = moved;
        }
        c.recentTexts.fill(-1);
    }
    // The index keeps naming the same strings under their new indices.
    for (auto it = textIndex_.begin(); it != textIndex_.end(); ++it)
        *it = renumbered[static_cast<std::size_t>(*it)];
    texts_ = std::move(texts);
    textUses_ = std::move(uses);
    textInterned_ = std::move(interned);
    // The new pool has no gaps, so no slot is free.
    freeTexts_ = std::vector<std::int32_t>();
}

// A number needs nothing released; a text gives up one use of its slot.
void CGXGridModel::dropValue(Column& c, int row) {
    Kind& kind = c.kinds[static_cast<std::size_t>(row)];
    if (kind == Kind::Text) releaseText(c.values[static_cast<std::size_t>(row)].text);
    kind = Kind::Empty;
}

// Releases the texts only. The caller then empties or overwrites the kinds, so these cells are not
// released twice.
void CGXGridModel::dropValues(Column& c, int fromRow, int toRow) {
    toRow = lastFilled(toRow);
    for (int r = fromRow; r <= toRow; ++r)
        if (c.kinds[static_cast<std::size_t>(r)] == Kind::Text)
            releaseText(c.values[static_cast<std::size_t>(r)].text);
}

// Views are told of the change only while no lock is held. Growing makes room; shrinking drops the
// cells past the new last row, may give the block's spare room back, and removes spans and row
// styles that no longer fit.
void CGXGridModel::SetRowCount(int rows, bool keepRoom) {
    rows = std::max(0, rows);
    if (rows == rows_) return;
    const bool announce = locked_ == 0;
    const bool growing = rows > rows_;
    if (announce) {
        if (growing)
            beginInsertRows(QModelIndex(), rows_, rows - 1);
        else
            beginRemoveRows(QModelIndex(), rows, rows_ - 1);
    }
    const auto room = static_cast<std::size_t>(rows) + 1;
    if (growing) ensureRoom(room);
    // If dropMostCells already rebuilt the pool, the rows it emptied need no further release.
    if (!growing && !dropMostCells(rows + 1, 0, rows_, cols_)) {
        dropInBulk(static_cast<std::size_t>(rows_ - rows) * columns_.size(), [&] {
            for (Column& c : columns_) dropValues(c, rows + 1, rows_);
        });
        emptyRows(rows + 1, rows_);
    }
    // A table cut to under a quarter of its room gives the rest back: the emptied cells' pages
    // stay resident in the block otherwise (a list of 137,000 rows emptied by File > New).
    const bool fitRoom =
        !keepRoom && !growing && cells_.Room() > kRoomKeptWhenCut && room * 4 < cells_.Room();
    for (Column& c : columns_) {
        if (c.styles.empty()) continue;
        // Per-cell style arrays have an entry for every row, including row 0.
        c.styles.resize(room, 0);
        if (fitRoom) c.styles.shrink_to_fit();
    }
    rows_ = rows;
    // The rows that may hold a cell never outnumber the room.
    filledRows_ = std::min(filledRows_, static_cast<int>(room));
    if (fitRoom) reserveCells(columns_.size(), room);
    fitSourceRows();
    if (!growing) compactTextsIfMostlyFree();
    if (!growing) {
        // Spans reaching past the new last row are removed whole, and the span index is marked for
        // rebuilding.
        if (std::erase_if(spans_, [&](const Span& s) { return s.bottom > rows_; }) > 0)
            spanIndexValid_ = false;
        std::erase_if(rowStyles_, [&](const auto& p) { return p.first > rows_; });
    }
    if (announce) {
        if (growing)
            endInsertRows();
        else
            endRemoveRows();
    }
}

// Changing the column count always resets the model. The columns that go have their texts released
// and their kinds zeroed first, because their part of the block is kept and would come back full
// if the count grew again.
void CGXGridModel::SetColCount(int cols) {
    cols = std::max(0, cols);
    if (cols == cols_) return;
    const bool announce = locked_ == 0;
    if (announce) beginResetModel();
    for (int c = cols + 1; c <= cols_; ++c) {
        Column& gone = column(c);
        dropValues(gone, 0, rows_);
        emptyKinds(gone.kinds, static_cast<std::size_t>(lastFilled(rows_) + 1));
    }
    columns_.resize(static_cast<std::size_t>(cols) + 1);
    // The block is remade only when there are more columns than it holds. Otherwise the columns
    // are only repointed, which also gives new entries their pointers.
    if (columns_.size() > cells_.Columns())
        reserveCells(columns_.size(), cells_.Room());
    else
        pointColumns();
    cols_ = cols;
    compactTextsIfMostlyFree();
    if (std::erase_if(spans_, [&](const Span& s) { return s.right > cols_; }) > 0)
        spanIndexValid_ = false;
    std::erase_if(colStyles_, [&](const auto& p) { return p.first > cols_; });
    if (announce) {
        endResetModel();
        emit titlesChanged();
    }
}

// before is clamped to 1 to rows_ + 1, so the title row never moves and rows may be added at the
// end.
void CGXGridModel::InsertRows(int before, int count) {
    if (count <= 0) return;
    before = std::clamp(before, 1, rows_ + 1);
    const bool announce = locked_ == 0;
    // A source's rows stay where they are: rows put among them move none of the rows a view
    // shows below them, so the view is told the table changed, not that rows came in.
    const bool amongSourced = before <= sourceRows_;
    if (announce && amongSourced) beginResetModel();
    if (announce && !amongSourced)
        beginInsertRows(QModelIndex(), before - 1, before - 1 + count - 1);
    const auto n = static_cast<std::size_t>(count);
    const std::size_t room = static_cast<std::size_t>(rows_) + 1 + n;
    ensureRoom(room);
    // Rows past the last that may hold a cell are empty, and stay so moved.
    const auto shifted = static_cast<std::size_t>(std::max(0, lastFilled(rows_) + 1 - before));
    for (Column& c : columns_) {
        if (shifted > 0) {
            std::memmove(c.kinds + before + count, c.kinds + before, shifted * sizeof(Kind));
            std::memmove(c.values + before + count, c.values + before, shifted * sizeof(Value));
            // Only the kinds of the opened gap are reset; its stale values are never read while
            // the kinds say empty.
            std::memset(c.kinds + before, static_cast<int>(Kind::Empty), n * sizeof(Kind));
        }
        // Per-cell styles shift with their rows, and the new rows get style 0.
        if (!c.styles.empty()) c.styles.insert(c.styles.begin() + before, n, 0);
    }
    // When nothing was moved, the new rows lie past the filled rows and filledRows_ stays.
    if (shifted > 0) filledRows_ += count;
    rows_ += count;
    fitSourceRows();
    // A span from row 3 to 6 with 2 rows inserted before row 5 grows to rows 3 to 8. A span wholly
    // below moves down, and the index is rebuilt because its tops change.
    for (Span& s : spans_) {
        if (s.bottom >= before) spanIndexValid_ = false;
        if (s.top >= before) s.top += count;
        if (s.bottom >= before) s.bottom += count;
    }
    std::unordered_map<int, CGXStyle> moved;
    // Row styles follow their rows; those above before keep their keys.
    for (auto& [r, st] : rowStyles_) moved[r >= before ? r + count : r] = st;
    rowStyles_ = std::move(moved);
    if (announce && amongSourced) endResetModel();
    if (announce && !amongSourced) endInsertRows();
}

void CGXGridModel::RemoveRows(int from, int to) {
    // from is at least 1, so the title row is never removed.
    from = std::max(from, 1);
    to = std::min(to, rows_);
    if (from > to) return;
    const int count = to - from + 1;
    const bool announce = locked_ == 0;
    // As for rows inserted: rows taken from among a source's rows move none of the others.
    const bool amongSourced = from <= sourceRows_;
    if (announce && amongSourced) beginResetModel();
    if (announce && !amongSourced) beginRemoveRows(QModelIndex(), from - 1, to - 1);
    const auto shifted = static_cast<std::size_t>(std::max(0, lastFilled(rows_) - to));
    for (Column& c : columns_) {
        // The removed rows' texts are released before the rows below are moved over them.
        dropValues(c, from, to);
        if (shifted > 0) {
            std::memmove(c.kinds + from, c.kinds + to + 1, shifted * sizeof(Kind));
            std::memmove(c.values + from, c.values + to + 1, shifted * sizeof(Value));
        }
        if (!c.styles.empty()) c.styles.erase(c.styles.begin() + from, c.styles.begin() + to + 1);
    }
    // The rows that held what moved down are emptied, and none past them holds a cell.
    emptyRows(std::max(from, filledRows_ - count), rows_);
    filledRows_ = std::max(from, filledRows_ - count);
    rows_ -= count;
    fitSourceRows();
    compactTextsIfMostlyFree();
    // Spans touching the removed rows are dropped whole; the later ones move up by count.
    if (std::erase_if(spans_, [&](const Span& s) { return s.bottom >= from && s.top <= to; }) > 0)
        spanIndexValid_ = false;
    for (Span& s : spans_) {
        if (s.bottom > to) spanIndexValid_ = false;
        if (s.top > to) s.top -= count;
        if (s.bottom > to) s.bottom -= count;
    }
    std::unordered_map<int, CGXStyle> moved;
    // Styles of the removed rows are dropped, and the rows below are rekeyed count rows up.
    for (auto& [r, st] : rowStyles_) {
        if (r < from)
            moved[r] = st;
        else if (r > to)
            moved[r - count] = st;
    }
    rowStyles_ = std::move(moved);
    if (announce && amongSourced) endResetModel();
    if (announce && !amongSourced) endRemoveRows();
}

// A column that interns first looks for the same string among its recent texts, then in the hash
// index, and adds a new slot only when both miss. A column that no longer interns always adds a
// slot, without hashing.
std::int32_t CGXGridModel::addText(Column& c, const QString& text) {
    if (c.intern) {
        ++c.textsStored;
        // The same string as a text the column stored lately (one the caller keeps and hands
        // over for many rows): its characters are the pool's, found without hashing them.
        for (const std::int32_t recent : c.recentTexts) {
            // A slot given back since holds no text (its uses are 0) until it is reused.
            if (recent < 0 || textUses_[static_cast<std::size_t>(recent)] == 0) continue;
            const QString& pooled = texts_[static_cast<std::size_t>(recent)];
            // A match means the two strings share the same characters, not only equal ones, so no
            // characters are compared.
            if (pooled.constData() == text.constData() && pooled.size() == text.size()) {
                ++textUses_[static_cast<std::size_t>(recent)];
                return recent;
            }
        }
        if (auto it = textIndex_.constFind(text); it != textIndex_.cend()) {
            ++textUses_[static_cast<std::size_t>(*it)];
            rememberText(c, *it);
            return *it;
        }
        ++c.textsNew;
        // After 256 texts stored, more than half of them new ends interning: 130 new of 256 gives
        // 260 > 256.
        if (c.textsStored >= kInternProbe && 2 * c.textsNew > c.textsStored) {
            // Mostly new texts: the rest of this column goes straight to the pool, which makes
            // room for a text a row once.
            c.intern = false;
            // The rest of the column is expected to add about one text a row, so room for a row's
            // worth is made now and not at each addition.
            texts_.reserve(texts_.size() + static_cast<std::size_t>(rows_));
            textUses_.reserve(texts_.capacity());
            textInterned_.reserve(texts_.capacity());
        }
    }
    std::int32_t id = 0;
    // A freed slot is reused before the pool grows.
    if (!freeTexts_.empty()) {
        id = freeTexts_.back();
        freeTexts_.pop_back();
        texts_[static_cast<std::size_t>(id)] = text;
        textUses_[static_cast<std::size_t>(id)] = 1;
        textInterned_[static_cast<std::size_t>(id)] = c.intern;
    } else {
        id = static_cast<std::int32_t>(texts_.size());
        texts_.push_back(text);
        textUses_.push_back(1);
        textInterned_.push_back(c.intern);
    }
    if (c.intern) {
        textIndex_.insert(text, id);
        rememberText(c, id);
    }
    return id;
}

// recentTexts is a ring: each remembered id overwrites the oldest.
void CGXGridModel::rememberText(Column& c, std::int32_t id) {
    c.recentTexts[c.nextRecent] = id;
    c.nextRecent = (c.nextRecent + 1) % c.recentTexts.size();
}

void CGXGridModel::storeText(int row, int col, const QString& text) {
    ++textsWritten_;
    Column& c = column(col);
    const auto r = static_cast<std::size_t>(row);
    // The new id is taken before the old text is released. A cell given the text it already holds
    // then keeps its slot, which would otherwise reach 0 uses and be freed under it.
    const std::int32_t id = addText(c, text);
    if (c.kinds[r] == Kind::Text) releaseText(c.values[r].text);
    noteFilled(row);
    c.kinds[r] = Kind::Text;
    c.values[r].text = id;
}

void CGXGridModel::SetValue(int row, int col, const QString& text) {
    if (!inTable(row, col)) return;
    // An empty text clears the cell, so a stored text is never empty.
    if (text.isEmpty()) {
        ClearValue(row, col);
        return;
    }
    storeText(row, col, text);
    cellChanged(row, col);
}

void CGXGridModel::SetNumber(int row, int col, double value) {
    if (!inTable(row, col)) return;
    Column& c = column(col);
    // Releases any text the cell held before the kind turns to Number and the slot is overwritten.
    dropValue(c, row);
    noteFilled(row);
    c.kinds[static_cast<std::size_t>(row)] = Kind::Number;
    c.values[static_cast<std::size_t>(row)].number = value;
    cellChanged(row, col);
}

void CGXGridModel::ClearValue(int row, int col) {
    // A cell that is already empty changes nothing and sends no signal.
    if (!inTable(row, col) || kindAt(row, col) == Kind::Empty) return;
    dropValue(column(col), row);
    cellChanged(row, col);
}

void CGXGridModel::ClearRange(int top, int left, int bottom, int right) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, rows_);
    right = std::min(right, cols_);
    if (top > bottom || left > right) return;
    // The range is clamped to the table. The per-cell path releases each text and zeroes the kinds
    // up to the last row that may hold a cell.
    if (!dropMostCells(top, left, bottom, right)) {
        dropInBulk(
            static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(right - left + 1),
            [&] {
                for (int col = left; col <= right && top <= lastFilled(bottom); ++col) {
                    Column& c = column(col);
                    dropValues(c, top, bottom);
                    emptyKinds(c.kinds + top,
                               static_cast<std::size_t>(lastFilled(bottom) - top + 1));
                }
            });
        compactTextsIfMostlyFree();
    }
    // Every column emptied from `top` to the last row that may hold a cell: none past `top` does.
    if (left == 0 && right == cols_ && bottom >= lastFilled(rows_))
        filledRows_ = std::min(filledRows_, top);
    if (locked_ > 0) return;
    // Row 0 is the titles and column 0 the row headers, so each part of the range is announced as
    // what it is, shifted down by one for the view.
    if (top == 0) {
        emit titlesChanged();
        if (right > 0) emit headerDataChanged(Qt::Horizontal, std::max(left, 1) - 1, right - 1);
    }
    if (left == 0 && bottom > 0)
        emit headerDataChanged(Qt::Vertical, std::max(top, 1) - 1, bottom - 1);
    if (bottom > 0 && right > 0)
        emit dataChanged(index(std::max(top, 1) - 1, std::max(left, 1) - 1),
                         index(bottom - 1, right - 1));
}

// Entry k names the old row that becomes row k + 1, and entries past rows_ are ignored. A row no
// entry names loses its cells, and an entry that names no row gives an empty row. From {3, 1} on
// three rows, row 1 gets old row 3, row 2 gets old row 1, and row 3 is emptied.
void CGXGridModel::RearrangeRows(const std::vector<int>& from) {
    const auto n =
        static_cast<int>(std::min<std::size_t>(from.size(), static_cast<std::size_t>(rows_)));
    std::vector<char> taken(static_cast<std::size_t>(rows_) + 1, 0);
    for (int k = 0; k < n; ++k)
        if (const int r = from[static_cast<std::size_t>(k)]; r >= 1 && r <= rows_)
            taken[static_cast<std::size_t>(r)] = 1;
    std::vector<Kind> kinds(static_cast<std::size_t>(n));
    std::vector<Value> values(static_cast<std::size_t>(n));
    std::vector<std::uint16_t> styles;
    for (Column& c : columns_) {
        // The texts of rows that no entry names go back to the pool.
        for (int r = 1; r <= rows_; ++r)
            if (!taken[static_cast<std::size_t>(r)]) dropValue(c, r);
        for (int k = 0; k < n; ++k) {
            const int r = from[static_cast<std::size_t>(k)];
            const bool moved = r >= 1 && r <= rows_;
            kinds[static_cast<std::size_t>(k)] = moved ? c.kinds[r] : Kind::Empty;
            if (moved) values[static_cast<std::size_t>(k)] = c.values[r];
        }
        // The moved cells are gathered first and then written, because a row may be read after its
        // place has been overwritten.
        std::copy(kinds.begin(), kinds.end(), c.kinds + 1);
        std::copy(values.begin(), values.end(), c.values + 1);
        // The rows after the last moved one are emptied up to the last row that may hold a cell.
        if (lastFilled(rows_) > n)
            std::memset(c.kinds + n + 1, static_cast<int>(Kind::Empty),
                        static_cast<std::size_t>(lastFilled(rows_) - n) * sizeof(Kind));
        if (c.styles.empty()) continue;
        styles.assign(static_cast<std::size_t>(n), 0);
        for (int k = 0; k < n; ++k) {
            const int r = from[static_cast<std::size_t>(k)];
            if (r >= 1 && r <= rows_)
                styles[static_cast<std::size_t>(k)] = c.styles[static_cast<std::size_t>(r)];
        }
        std::copy(styles.begin(), styles.end(), c.styles.begin() + 1);
    }
    // The rows moved stand in rows 1 to n; every later row is empty.
    if (filledRows_ > 1) filledRows_ = n + 1;
    if (!rowStyles_.empty()) {
        std::unordered_map<int, CGXStyle> moved;
        for (auto& [r, st] : rowStyles_)
            if (r < 1 || r > rows_) moved[r] = st;
        for (int k = 0; k < n; ++k)
            if (auto it = rowStyles_.find(from[static_cast<std::size_t>(k)]);
                it != rowStyles_.end())
                moved[k + 1] = it->second;
        rowStyles_ = std::move(moved);
    }
    compactTextsIfMostlyFree();
    if (locked_ > 0 || rows_ <= 0) return;
    emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    if (cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

// The source's cells take effect at once, so all row headers and cells are announced as changed.
void CGXGridModel::SetRowSource(std::shared_ptr<const CGXRowSource> source) {
    source_ = std::move(source);
    fitSourceRows();
    if (locked_ > 0 || rows_ <= 0) return;
    emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    if (cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

// The source is asked only for cells that hold no value of their own, and at most once per
// optional, which lets a caller reuse the answer across several questions about one cell. shown
// asks for text cut to what the view shows.
const CGXCellValue* CGXGridModel::sourceValue(int row, int col, std::optional<CGXCellValue>& value,
                                              bool shown) const {
    if (!inTable(row, col) || !sourced(row, col)) return nullptr;
    if (!value)
        value =
            shown ? source_->ShownCell(row, col, kMostShownCharacters) : source_->Cell(row, col);
    return &*value;
}

// A cell's own value comes first. Numbers are formatted with a default style here, and the source
// answers only for empty cells.
QString CGXGridModel::GetValue(int row, int col) const {
    if (!inTable(row, col)) return QString();
    const Value& v = column(col).values[static_cast<std::size_t>(row)];
    switch (kindAt(row, col)) {
        case Kind::Text:
            return texts_[static_cast<std::size_t>(v.text)];
        case Kind::Number:
            return FormatGridNumber(v.number, CGXStyle());
        case Kind::Empty:
            break;
    }
    std::optional<CGXCellValue> value;
    if (const CGXCellValue* own = sourceValue(row, col, value)) {
        if (own->kind == CGXCellValue::Kind::Number)
            return FormatGridNumber(own->number, CGXStyle());
        return own->text;
    }
    return QString();
}

QString CGXGridModel::GetDisplayText(int row, int col) const {
    std::optional<CGXStyle> style;
    std::optional<CGXCellValue> value;
    return displayText(row, col, style, value);
}

const CGXStyle& CGXGridModel::styleOnce(int row, int col, std::optional<CGXStyle>& style) const {
    if (!style) style = GetStyle(row, col);
    return *style;
}

// A cell is formatted with its own style, and that style is merged at most once per optional.
// Rich-edit cells give their plain letters.
QString CGXGridModel::displayText(int row, int col, std::optional<CGXStyle>& style,
                                  std::optional<CGXCellValue>& value, bool shown) const {
    if (!inTable(row, col)) return QString();
    if (kindAt(row, col) == Kind::Number)
        return FormatGridNumber(GetNumber(row, col), styleOnce(row, col, style));
    QString text;
    if (const CGXCellValue* own = sourceValue(row, col, value, shown)) {
        if (own->kind == CGXCellValue::Kind::Number)
            return FormatGridNumber(own->number, styleOnce(row, col, style));
        text = own->text;
    } else {
        text = GetValue(row, col);
    }
    // A rich-edit cell shows (and prints) its letters, not its markup.
    if (IsRichText(text) && styleOnce(row, col, style).control == GridControl::RichEdit)
        return ParseRichText(text).plainText();
    return text;
}

bool CGXGridModel::IsNumber(int row, int col) const {
    if (!inTable(row, col)) return false;
    if (kindAt(row, col) == Kind::Number) return true;
    std::optional<CGXCellValue> value;
    const CGXCellValue* own = sourceValue(row, col, value);
    return own && own->kind == CGXCellValue::Kind::Number;
}
bool CGXGridModel::IsEmpty(int row, int col) const {
    if (!inTable(row, col)) return true;
    if (kindAt(row, col) != Kind::Empty) return false;
    std::optional<CGXCellValue> value;
    const CGXCellValue* own = sourceValue(row, col, value);
    return !own || own->kind == CGXCellValue::Kind::Empty;
}
double CGXGridModel::GetNumber(int row, int col) const {
    if (!inTable(row, col)) return 0.0;
    if (kindAt(row, col) == Kind::Number)
        return column(col).values[static_cast<std::size_t>(row)].number;
    std::optional<CGXCellValue> value;
    const CGXCellValue* own = sourceValue(row, col, value);
    return own && own->kind == CGXCellValue::Kind::Number ? own->number : 0.0;
}

// Equal styles share one slot, found by a linear search that skips slot 0. Once the table holds
// 65,535 slots, a new style is not kept and the cell gets 0.
std::uint16_t CGXGridModel::internStyle(const CGXStyle& style) {
    for (std::size_t i = 1; i < styles_.size(); ++i)
        if (styles_[i] == style) return static_cast<std::uint16_t>(i);
    if (styles_.size() >= 0xFFFF)
        return 0;  // out of style slots: the cell keeps no style of its own
    styles_.push_back(style);
    return static_cast<std::uint16_t>(styles_.size() - 1);
}

// Each layer merges the new style into what it had. The whole table and the titles are then
// announced, whatever the range.
void CGXGridModel::SetStyle(const CGXRange& range, const CGXStyle& style) {
    switch (range.kind) {
        case CGXRange::Kind::Table:
            defaultStyle_.mergeFrom(style);
            break;
        case CGXRange::Kind::Cols:
            for (int c = std::max(0, range.left); c <= std::min(range.right, cols_); ++c)
                colStyles_[c].mergeFrom(style);
            break;
        case CGXRange::Kind::Rows:
            for (int r = std::max(0, range.top); r <= std::min(range.bottom, rows_); ++r)
                rowStyles_[r].mergeFrom(style);
            break;
        case CGXRange::Kind::Cells: {
            // The cells of a range mostly share a style: each style they had is merged once.
            std::vector<std::pair<std::uint16_t, std::uint16_t>> merges;  // style before, after
            for (int c = std::max(0, range.left); c <= std::min(range.right, cols_); ++c) {
                Column& column = this->column(c);
                if (column.styles.empty())
                    column.styles.resize(static_cast<std::size_t>(rows_) + 1, 0);
                for (int r = std::max(0, range.top); r <= std::min(range.bottom, rows_); ++r) {
                    std::uint16_t& cellStyle = column.styles[static_cast<std::size_t>(r)];
                    const auto known =
                        std::find_if(merges.begin(), merges.end(),
                                     [&](const auto& m) { return m.first == cellStyle; });
                    if (known != merges.end()) {
                        cellStyle = known->second;
                        continue;
                    }
                    CGXStyle merged = cellStyle ? styles_[cellStyle] : CGXStyle();
                    merged.mergeFrom(style);
                    const std::uint16_t before = cellStyle;
                    cellStyle = internStyle(merged);
                    merges.emplace_back(before, cellStyle);
                }
            }
            break;
        }
    }
    if (locked_ == 0) {
        if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
        emit titlesChanged();
    }
}

void CGXGridModel::ClearStyles() {
    // Swapping with an empty vector frees the per-cell arrays' memory. The table's default style
    // stays.
    for (Column& c : columns_) std::vector<std::uint16_t>().swap(c.styles);
    styles_.resize(1);
    colStyles_.clear();
    rowStyles_.clear();
    if (locked_ == 0) {
        if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
        emit titlesChanged();
    }
}

// Later layers override earlier ones: the table default, then the column, then the row, then the
// cell.
CGXStyle CGXGridModel::GetStyle(int row, int col) const {
    CGXStyle s = defaultStyle_;
    if (auto it = colStyles_.find(col); it != colStyles_.end()) s.mergeFrom(it->second);
    if (auto it = rowStyles_.find(row); it != rowStyles_.end()) s.mergeFrom(it->second);
    if (inTable(row, col)) {
        if (const std::uint16_t own = styleAt(row, col)) s.mergeFrom(styles_[own]);
    }
    return s;
}

// tallestSpan_ lets a search start far enough up to reach any span covering a row.
void CGXGridModel::indexSpan(const Span& s) {
    spansByTop_.emplace(s.top, s);
    tallestSpan_ = std::max(tallestSpan_, s.bottom - s.top);
}

// The index is rebuilt lazily after spans were removed or moved. A query from row 5 with the
// tallest span 3 rows high starts at spans whose top is 2, since a span from 2 to 5 still reaches
// it.
bool CGXGridModel::overlapsSpan(int top, int left, int bottom, int right) {
    if (!spanIndexValid_) {
        spansByTop_.clear();
        tallestSpan_ = 0;
        for (const Span& s : spans_) indexSpan(s);
        spanIndexValid_ = true;
    }
    for (auto it = spansByTop_.lower_bound(top - tallestSpan_);
         it != spansByTop_.end() && it->first <= bottom; ++it) {
        const Span& s = it->second;
        if (!(s.bottom < top || s.top > bottom || s.right < left || s.left > right)) return true;
    }
    return false;
}

// A new span replaces every span it overlaps. The index is extended when it is valid and rebuilt
// on the next query otherwise.
void CGXGridModel::SetCoveredCells(int top, int left, int bottom, int right) {
    if (bottom < top || right < left || !inTable(top, left) || !inTable(bottom, right)) return;
    if (overlapsSpan(top, left, bottom, right)) {
        std::erase_if(spans_, [&](const Span& s) {
            return !(s.bottom < top || s.top > bottom || s.right < left || s.left > right);
        });
        spanIndexValid_ = false;
    }
    spans_.push_back({top, left, bottom, right});
    if (spanIndexValid_) indexSpan(spans_.back());
    if (top == 0) emit titlesChanged();
}

void CGXGridModel::ClearCoveredCells() {
    spans_.clear();
    spansByTop_.clear();
    tallestSpan_ = 0;
    spanIndexValid_ = true;
    emit titlesChanged();
}

// A linear search; the first span that holds the cell wins.
const CGXGridModel::Span* CGXGridModel::CoveredCellAt(int row, int col) const {
    for (const Span& s : spans_)
        if (row >= s.top && row <= s.bottom && col >= s.left && col <= s.right) return &s;
    return nullptr;
}

CGXCoveredCellIndex::CGXCoveredCellIndex(const CGXGridModel& model)
    : CGXCoveredCellIndex(model, 0, std::numeric_limits<int>::max()) {}

// Each span is filed under every row it covers within firstRow..lastRow, so At looks up only one
// row's spans.
CGXCoveredCellIndex::CGXCoveredCellIndex(const CGXGridModel& model, int firstRow, int lastRow) {
    for (const CGXGridModel::Span& s : model.GetCoveredCells())
        for (int r = std::max(s.top, firstRow); r <= std::min(s.bottom, lastRow); ++r)
            byRow_[r].push_back(s);
}

const CGXGridModel::Span* CGXCoveredCellIndex::At(int row, int col) const {
    const auto it = byRow_.find(row);
    if (it == byRow_.end()) return nullptr;
    for (const CGXGridModel::Span& s : it->second)
        if (col >= s.left && col <= s.right) return &s;
    return nullptr;
}

// Row 0 changes the titles and column 0 the row headers; view indices are one less than model
// indices.
void CGXGridModel::cellChanged(int row, int col) {
    if (locked_ > 0) return;
    if (row == 0) {
        emit titlesChanged();
        if (col > 0) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return;
    }
    if (col == 0) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        return;
    }
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
}

int CGXGridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no rows.
    return parent.isValid() ? 0 : rows_;
}
int CGXGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant CGXGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    std::optional<CGXStyle> style;
    std::optional<CGXCellValue> value;
    return roleData(index.row() + 1, index.column() + 1, role, style, value);
}

// One style and one source value serve all the roles asked for one cell.
void CGXGridModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    // A delegate asks for all its roles at once: the cell's style is laid together, and a
    // source's value formatted, once.
    std::optional<CGXStyle> style;
    std::optional<CGXCellValue> value;
    for (QModelRoleData& roleData : roleDataSpan)
        roleData.setData(index.isValid() ? this->roleData(index.row() + 1, index.column() + 1,
                                                          roleData.role(), style, value)
                                         : QVariant());
}

QVariant CGXGridModel::roleData(int row, int col, int role, std::optional<CGXStyle>& style,
                                std::optional<CGXCellValue>& value) const {
    switch (role) {
        case Qt::DisplayRole: {
            // A cell shows no more than a screen holds: the view lays out the whole text it is
            // given to elide it, and a protein's list of 60,000 hits took it half a second at
            // every repaint. Printing and export read the whole text.
            QString text = displayText(row, col, style, value, true);
            // A text of 2,500 characters shows as its first 2,000 plus an ellipsis.
            if (text.size() > kMostShownCharacters) {
                text.truncate(kMostShownCharacters);
                text.append(QChar(0x2026));
            }
            return text;
        }
        case Qt::EditRole:
            return GetValue(row, col);
        case Qt::TextAlignmentRole: {
            const CGXStyle& s = styleOnce(row, col, style);
            if (s.alignment) return QVariant::fromValue(*s.alignment);
            const CGXCellValue* own = sourceValue(row, col, value, true);
            // Numbers align right and everything else left, unless the style sets an alignment.
            const bool number = own ? own->kind == CGXCellValue::Kind::Number : IsNumber(row, col);
            return QVariant::fromValue(number ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                              : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
        case Qt::FontRole: {
            const CGXStyle& s = styleOnce(row, col, style);
            // Without a font setting in the style, no font is given, and the view keeps its own.
            if (!s.bold && !s.italic && s.fontFamily.isNull() && !s.fontPointSize)
                return QVariant();
            QFont f;
            if (!s.fontFamily.isNull()) f.setFamily(s.fontFamily);
            if (s.fontPointSize) f.setPointSize(*s.fontPointSize);
            f.setBold(s.bold.value_or(false));
            f.setItalic(s.italic.value_or(false));
            return f;
        }
        case Qt::ForegroundRole: {
            const CGXStyle& s = styleOnce(row, col, style);
            return s.textColor ? QVariant(QBrush(*s.textColor)) : QVariant();
        }
        case Qt::BackgroundRole: {
            const CGXStyle& s = styleOnce(row, col, style);
            return s.interior ? QVariant(QBrush(*s.interior)) : QVariant();
        }
        case Qt::ToolTipRole: {
            const CGXStyle& s = styleOnce(row, col, style);
            return s.toolTip.isEmpty() ? QVariant() : QVariant(s.toolTip);
        }
        default:
            break;
    }
    return QVariant();
}

QVariant CGXGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const int col = section + 1;
        if (role == Qt::DisplayRole) return GetDisplayText(0, col);
        if (role == Qt::ToolTipRole) {
            const CGXStyle s = GetStyle(0, col);
            return s.toolTip.isEmpty() ? QVariant() : QVariant(s.toolTip);
        }
        return QVariant();
    }
    const int row = section + 1;
    if (role == Qt::DisplayRole) {
        const QString text = GetDisplayText(row, 0);
        // A row header with no text shows its row number.
        return text.isEmpty() ? QString::number(row) : text;
    }
    return QVariant();
}

Qt::ItemFlags CGXGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    // A read-only cell never edits; any other cell edits only when the edit policy allows it.
    if (GetStyle(row, col).readOnly.value_or(false)) return f;
    if (editPolicy_ && editPolicy_(row, col)) f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace zar
