/*
 * Orders a 1-based index array by the values it points at, in place, by quicksort with an
 * insertion-sort finish for short stretches. One template serves double and int values, ascending
 * and descending, through its comparison. Failure comes only from overflow of the fixed partition
 * stack, as a Status whose text the window can show. The vector form derives n from the vector's
 * size, treating slot 0 as unused.
 */
#include "document/IndexSort.h"

#include <utility>

namespace zar {

namespace {

Status SortProblem(const char* text) {
    return Status::Failed(QStringLiteral("Problem in denovo routines ") + QLatin1String(text));
}

// Quicksort with median-of-three partitioning on an explicit stack; the larger part is pushed
// and the smaller one handled at once, so the stack depth stays below log2(n).
template <class T, class Less>
Status IndexSortImpl(int n, const T* values, int* index, Less less) {
    if (n <= 0) return Status::Done();
    // The index starts as the identity 1..n; only index entries move, never values.
    for (int j = 1; j <= n; ++j) index[j] = j;
    int stack[CIndexSort::kStackSize + 1];
    int top = 0;
    int l = 1;
    int ir = n;
    for (;;) {
        // Stretches of fewer than 8 entries (ir - l < 7) are sorted in place by insertion. Then
        // the next pushed stretch is popped, and an empty stack ends the sort.
        if (ir - l < CIndexSort::kInsertionLimit) {
            for (int j = l + 1; j <= ir; ++j) {
                const int indxt = index[j];
                const T a = values[indxt];
                int i = j - 1;
                for (; i >= l; --i) {
                    if (!less(a, values[index[i]])) break;
                    index[i + 1] = index[i];
                }
                index[i + 1] = indxt;
            }
            if (top == 0) break;
            ir = stack[top--];
            l = stack[top--];
        } else {
            const int k = (l + ir) >> 1;
            // Median of three: the middle entry is moved to l + 1 and ordered against l and ir.
            // This leaves values[index[l]] ≤ pivot ≤ values[index[ir]], and those two bound the
            // scans below so that neither runs off the stretch.
            std::swap(index[k], index[l + 1]);
            if (less(values[index[ir]], values[index[l]])) std::swap(index[l], index[ir]);
            if (less(values[index[ir]], values[index[l + 1]])) std::swap(index[l + 1], index[ir]);
            if (less(values[index[l + 1]], values[index[l]])) std::swap(index[l], index[l + 1]);
            int i = l + 1;
            int j = ir;
            const int indxt = index[l + 1];
            const T a = values[indxt];
            for (;;) {
                do ++i;
                while (less(values[index[i]], a));
                do --j;
                while (less(a, values[index[j]]));
                if (j < i) break;
                std::swap(index[i], index[j]);
            }
            // The pivot goes to its final place j; left of it nothing is greater, right of it
            // nothing is less.
            index[l + 1] = index[j];
            index[j] = indxt;
            // Each pass pushes two entries, so the check comes before pushing.
            if (top + 2 > CIndexSort::kStackSize)
                return SortProblem("NSTACK too small in IndexSort.");
            // The larger part is pushed and the smaller handled next, which keeps the stack
            // shallow.
            if (ir - i + 1 >= j - l) {
                stack[++top] = i;
                stack[++top] = ir;
                ir = j - 1;
            } else {
                stack[++top] = l;
                stack[++top] = j - 1;
                l = i;
            }
        }
    }
    return Status::Done();
}

}  // namespace

Status CIndexSort::Sort(int n, const double* values, int* index) {
    return IndexSortImpl(n, values, index, [](double a, double b) { return a < b; });
}

Status CIndexSort::Sort(int n, const int* values, int* index) {
    return IndexSortImpl(n, values, index, [](int a, int b) { return a < b; });
}

Status CIndexSort::SortDescending(int n, const double* values, int* index) {
    return IndexSortImpl(n, values, index, [](double a, double b) { return a > b; });
}

Status CIndexSort::SortDescending(int n, const int* values, int* index) {
    return IndexSortImpl(n, values, index, [](int a, int b) { return a > b; });
}

Status CIndexSort::Sort(const std::vector<double>& values, std::vector<int>& index) {
    // values[0] is unused, so four entries sort n = 3; an empty vector sorts nothing and leaves
    // index with one zero entry.
    const int n = values.empty() ? 0 : static_cast<int>(values.size()) - 1;
    index.assign(static_cast<size_t>(n) + 1, 0);
    return Sort(n, values.data(), index.data());
}

}  // namespace zar
