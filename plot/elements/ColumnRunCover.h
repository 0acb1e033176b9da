#pragma once
// Few rectangles over the same pixels as many runs down pixel columns. A profile drawn with
// one-pixel lines is a run down every pixel column (its span and the steps to its neighbours),
// and a painter fills a rectangle one row at a time: a million pixels in one-pixel-wide runs are
// a million rows, where the same pixels as wide rectangles are a few thousand. Neighbouring
// columns' runs share most of their rows, so those rows go into rectangles as wide as the
// columns that share them.

#include <QRect>

#include <vector>

namespace zar::plot {

class CColumnRunCover {
  public:
    // Pixels top .. bottom - 1 of column x (none when bottom <= top).
    void AddRun(int x, int top, int bottom) {
        if (bottom > top) runs_.push_back({x, top, bottom});
    }
    // Appends rectangles that cover exactly the pixels of the runs added (some may overlap),
    // forgets the runs, and orders all the rectangles by their top row: a painter fills rows
    // one after the other much faster than rows far apart.
    void Cover(std::vector<QRect>& rects);

  private:
    struct Run {
        int x, top, bottom;
    };
    // Rows y0 .. y1 - 1 held by every column from x0 on that the sweep has passed.
    struct Slab {
        int y0, y1, x0;
    };
    void coverRuns(std::vector<QRect>& rects);
    void sweep(int firstColumn, int columns, std::vector<QRect>& rects);
    void orderByTop(std::vector<QRect>& rects);

    std::vector<Run> runs_;
    std::vector<int> tops_, bottoms_;  // a column's run, top .. bottom - 1
    std::vector<Slab> slabs_;
    std::vector<QRect> ordered_;
    std::vector<std::size_t> rowStarts_;
};

}  // namespace zar::plot
