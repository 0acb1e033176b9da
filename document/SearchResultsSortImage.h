#pragma once
// 64-bit images of sort keys: where the images of two keys differ, their order is the keys' own,
// so that a sort of many records compares integers and reads two records whole only where the
// images are equal. A sort of 200,000 hits by text otherwise spends most of its time reaching
// for the texts of records spread over memory.

#include <QStringView>

#include <algorithm>
#include <cstdint>

namespace zar {

// Ascending numbers; NaN after every number, -0 as 0.
std::uint64_t NumberSortImage(double value);
std::uint64_t NumberSortImage(std::int32_t value);
// Descending numbers; NaN still after every number.
std::uint64_t DescendingSortImage(double value);
std::uint64_t DescendingSortImage(std::int32_t value);

// Text in the order of QStringView's operator< (code unit by code unit), from its first 8
// characters below U+00FF.
std::uint64_t TextSortImage(QStringView text);
// Text in the order of NumberedNameLess: a run of digits by its value.
std::uint64_t NumberedTextSortImage(QStringView text);

// How many leading code units every text of `texts(i)`, i < count, shares: all texts compare as
// their rest. `numbered`: cut back to just after a character that is no digit, so that the rest
// still starts where a run of digits starts.
template <typename TextAt>
qsizetype SharedTextLength(int count, TextAt texts, bool numbered) {
    if (count <= 0) return 0;
    const QStringView first = texts(0);
    qsizetype shared = first.size();
    for (int i = 1; i < count && shared > 0; ++i) {
        const QStringView text = texts(i);
        qsizetype k = 0;
        const qsizetype limit = std::min(shared, text.size());
        while (k < limit && text[k] == first[k]) ++k;
        shared = k;
    }
    if (numbered) {
        while (shared > 0 && first[shared - 1] >= u'0' && first[shared - 1] <= u'9') --shared;
    }
    return shared;
}

}  // namespace zar
