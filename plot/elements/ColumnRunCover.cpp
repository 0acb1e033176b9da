#include "plot/elements/ColumnRunCover.h"

#include <algorithm>
#include <cstdint>

namespace zar::plot {

namespace {
// Columns beyond twice the runs that a sweep may pass over before the runs are taken one by one
// (runs scattered far apart share no rows); rows as many beyond four times the rectangles that
// ordering them by their top counts through (else it sorts them).
constexpr std::int64_t kSpareColumns = 64;
}  // namespace

void CColumnRunCover::Cover(std::vector<QRect>& rects) {
    if (!runs_.empty()) {
        coverRuns(rects);
        runs_.clear();
    }
    orderByTop(rects);
}

void CColumnRunCover::orderByTop(std::vector<QRect>& rects) {
    if (rects.size() < 2) return;
    int top = rects.front().top(), bottom = top;
    for (const QRect& r : rects) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.top());
    }
    const std::int64_t rows = std::int64_t{bottom} - top + 1;
    if (rows > 4 * static_cast<std::int64_t>(rects.size()) + kSpareColumns) {
        std::stable_sort(rects.begin(), rects.end(),
                         [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        return;
    }
    // Counted out by top row, in the order given within a row.
    rowStarts_.assign(static_cast<std::size_t>(rows) + 1, 0);
    for (const QRect& r : rects) ++rowStarts_[static_cast<std::size_t>(r.top() - top) + 1];
    for (std::size_t row = 1; row < rowStarts_.size(); ++row)
        rowStarts_[row] += rowStarts_[row - 1];
    ordered_.resize(rects.size());
    for (const QRect& r : rects)
        ordered_[rowStarts_[static_cast<std::size_t>(r.top() - top)]++] = r;
    rects.swap(ordered_);
}

void CColumnRunCover::coverRuns(std::vector<QRect>& rects) {
    int lo = runs_.front().x, hi = lo;
    for (const Run& r : runs_) {
        lo = std::min(lo, r.x);
        hi = std::max(hi, r.x);
    }
    const std::int64_t columns = std::int64_t{hi} - lo + 1;
    if (columns > 2 * static_cast<std::int64_t>(runs_.size()) + kSpareColumns) {
        for (const Run& r : runs_) rects.emplace_back(r.x, r.top, 1, r.bottom - r.top);
        return;
    }
    // A column's runs joined where they meet; a run apart from the column's others (rare in a
    // profile) is a rectangle of its own.
    tops_.assign(static_cast<std::size_t>(columns), 0);
    bottoms_.assign(static_cast<std::size_t>(columns), 0);
    for (const Run& r : runs_) {
        const auto c = static_cast<std::size_t>(r.x - lo);
        int& top = tops_[c];
        int& bottom = bottoms_[c];
        if (bottom <= top) {
            top = r.top;
            bottom = r.bottom;
        } else if (r.top <= bottom && r.bottom >= top) {
            top = std::min(top, r.top);
            bottom = std::max(bottom, r.bottom);
        } else {
            rects.emplace_back(r.x, r.top, 1, r.bottom - r.top);
        }
    }
    sweep(lo, static_cast<int>(columns), rects);
}

void CColumnRunCover::sweep(int firstColumn, int columns, std::vector<QRect>& rects) {
    // The slabs held, from the top down, are slabs_[head .. tail - 1]; together they are the
    // last column's run. Each column adds at most one slab at either end, so starting in the
    // middle leaves room.
    slabs_.resize(2 * static_cast<std::size_t>(columns) + 3);
    const std::size_t middle = static_cast<std::size_t>(columns) + 1;
    std::size_t head = middle, tail = middle;
    const auto close = [&](const Slab& slab, int x, int y0, int y1) {
        rects.emplace_back(slab.x0, y0, x - slab.x0, y1 - y0);
    };
    int heldTop = 0, heldBottom = 0;
    // One column past the last closes every slab.
    for (int c = 0; c <= columns; ++c) {
        const int x = firstColumn + c;
        const bool inside = c < columns;
        const int top = inside ? tops_[static_cast<std::size_t>(c)] : 0;
        const int bottom = inside ? bottoms_[static_cast<std::size_t>(c)] : 0;
        const bool empty = bottom <= top;
        if (head != tail && (empty || top >= heldBottom || bottom <= heldTop)) {
            // No row carries on: every slab ends at this column.
            for (std::size_t s = head; s < tail; ++s)
                close(slabs_[s], x, slabs_[s].y0, slabs_[s].y1);
            head = tail = middle;
        }
        if (empty) continue;
        if (head == tail) {
            slabs_[tail++] = {top, bottom, x};
        } else {
            // Rows above the run end here: whole slabs, then the part of the one it cuts.
            if (top > heldTop) {
                while (slabs_[head].y1 <= top) {
                    close(slabs_[head], x, slabs_[head].y0, slabs_[head].y1);
                    ++head;
                }
                if (slabs_[head].y0 < top) {
                    close(slabs_[head], x, slabs_[head].y0, top);
                    slabs_[head].y0 = top;
                }
            } else if (top < heldTop) {
                slabs_[--head] = {top, heldTop, x};
            }
            if (bottom < heldBottom) {
                while (slabs_[tail - 1].y0 >= bottom) {
                    close(slabs_[tail - 1], x, slabs_[tail - 1].y0, slabs_[tail - 1].y1);
                    --tail;
                }
                if (slabs_[tail - 1].y1 > bottom) {
                    close(slabs_[tail - 1], x, bottom, slabs_[tail - 1].y1);
                    slabs_[tail - 1].y1 = bottom;
                }
            } else if (bottom > heldBottom) {
                slabs_[tail++] = {heldBottom, bottom, x};
            }
        }
        heldTop = top;
        heldBottom = bottom;
    }
}

}  // namespace zar::plot
