#include "document/ProteinRecord.h"

#include <algorithm>

namespace zar {

namespace {

constexpr size_t kFirstRows = 4;

}  // namespace

void CProteinRecord::addRow(CConsensusRow&& row, HitNumber hit) {
    const int r = row.rank;
    if (r < 1 || r > kConsensusRanks) return;
    std::vector<CConsensusRow>& rows = rowsByRank[r - 1];
    std::vector<HitNumber>& hits = hitNumbersByRank[r - 1];
    std::vector<std::uint8_t>& marks = keptByRank[r - 1];
    // Most proteins of a search keep a few rows of a rank: room for them at once, instead of
    // growing one row at a time (a large set's load spent its time there).
    if (rows.size() == rows.capacity()) {
        const size_t room = rows.empty() ? kFirstRows : rows.size() * 2;
        rows.reserve(room);
        hits.reserve(room);
        marks.reserve(room);
    }
    rows.push_back(std::move(row));
    hits.push_back(hit);
    marks.push_back(1);
}

void CProteinRecord::addRow(std::unique_ptr<CConsensusRow> row, HitNumber hit) {
    if (row) addRow(std::move(*row), hit);
}

int CProteinRecord::rowCount() const {
    int n = 0;
    for (const auto& rows : rowsByRank) n += static_cast<int>(rows.size());
    return n;
}

int CProteinRecord::keptRows(int r) const {
    if (r < 1 || r > kConsensusRanks) return 0;
    int n = 0;
    for (const std::uint8_t kept : keptByRank[r - 1]) n += kept ? 1 : 0;
    return n;
}

bool CProteinRecord::hasKeptRow() const {
    for (const auto& marks : keptByRank)
        if (std::find(marks.begin(), marks.end(), std::uint8_t{1}) != marks.end()) return true;
    return false;
}

std::int32_t GiNumberOf(QStringView reference) {
    if (!reference.startsWith(QLatin1String("gi|"))) return 0;
    std::int64_t n = 0;
    for (qsizetype i = 3; i < reference.size() && reference[i].isDigit(); ++i) {
        if (reference[i].unicode() > 127) break;
        n = n * 10 + (reference[i].unicode() - '0');
        if (n > 0x7fffffff) return 0;
    }
    return static_cast<std::int32_t>(n);
}

}  // namespace zar
