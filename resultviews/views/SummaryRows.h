#pragma once
// The summary table's rows as the grid reads them: every cell is formatted from what the table
// took of the hits when it is shown, printed or exported, instead of a text written for every
// cell of 200,000 rows and freed again at the next sort or filter. What is taken of the hits is
// shared by every fill of one reading of the set; a fill lists only which hits its rows show.
// Nothing here changes once made, so that a snapshot of the table may be read on a worker.

#include "document/HitNumber.h"
#include "platform/grid/GridModel.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zar {

class CSearchResults;
struct RunTimes;

// What the table shows of one hit.
struct SummaryHitValues {
    QString name;  // the file information: the Scan(s) cell of a name without scans
    QString peptide;
    QString reference;
    QString database;
    double hitMass = 0.0;
    double correlation = 0.0;
    double deltaCorrelation = 0.0;
    double preliminaryScore = 0.0;
    double combinedScore = 0.0;
    double proteinMass = 0.0;
    std::int32_t firstScan = 0;
    std::int32_t lastScan = 0;
    std::int32_t charge = 0;
    std::int32_t preliminaryRank = 0;
    std::int32_t ionsMatched = 0;
    std::int32_t ionsTotal = 0;
    std::int32_t furtherReferences = 0;
};

// What the table took of every hit of a set, by record index.
struct SummaryHits {
    const CSearchResults* set = nullptr;
    int generation = -1;
    std::shared_ptr<const std::vector<SummaryHitValues>> values;
    // The XPRESS ratios, taken again whenever one changes.
    std::shared_ptr<const std::vector<double>> ratios;
    // The retention times of each hit's first and last scan; NaN for a hit of another run than
    // the open one (it shows its scans). Empty while the table shows scans.
    std::shared_ptr<const std::vector<std::array<double, 2>>> times;
    QString timesRun;  // the run whose times they are

    // Whether they are of this reading of the set.
    bool Of(const CSearchResults& s) const;
    void TakeValues(const CSearchResults& s);
    // The same in parts on the kept threads: for the thread that read the set, while it is the
    // set's only reader.
    void TakeValuesInParts(const CSearchResults& s);
    // The same in slices, so that a large set is taken between other work of the window:
    // BeginTaking, then TakeSome until it says every hit is taken (Of holds from then on). A
    // slice that finds another reading of the set begins again.
    void BeginTaking(const CSearchResults& s);
    bool TakeSome(const CSearchResults& s, int hits);
    bool Taking() const { return taking_ != nullptr; }
    void TakeRatios(const CSearchResults& s);
    void TakeTimes(const CSearchResults& s, const RunTimes& run);

  private:
    // On that many threads, the calling one among them (0: as many as may be kept busy).
    void TakeValuesOn(const CSearchResults& s, std::size_t threads);
    void Taken(const CSearchResults& s, std::shared_ptr<std::vector<SummaryHitValues>> taken);
    std::shared_ptr<std::vector<SummaryHitValues>> taking_;
    const CSearchResults* takingSet_ = nullptr;
    int takingOf_ = -1;    // the generation being taken
    int takingCount_ = 0;  // its hits
    int next_ = 0;         // the record index the next slice starts at
};

// What the summary table takes of a reading of a set, taken on the thread that read the set
// before its load ends: the table takes it at its first fill of that reading instead of taking
// it on the window's thread (200,000 hits held that thread 50 ms and more, a slice at a time).
// The last one prepared only.
void PrepareSummaryHits(const CSearchResults& set);
// On the window's thread: what was prepared for this reading of the set, taken (null when
// nothing was, or for another reading, which then goes).
std::unique_ptr<SummaryHits> TakePreparedSummaryHits(const CSearchResults& set);

class CSummaryRows final : public CGXRowSource {
  public:
    // How the XPRESS column writes a ratio: a fill "1:0.36" / "2.50:1", the column written again
    // after the ratios were calculated anew "1 : 0.36" / "2.50 : 1".
    enum class RatioForm { Fill, Refresh };

    // records: the record index of the hit of each row, from row 1.
    CSummaryRows(const SummaryHits& hits, std::vector<std::int32_t> records, bool singleScore,
                 RatioForm ratioForm = RatioForm::Fill);

    int RowCount() const override { return static_cast<int>(records_.size()); }
    CGXCellValue Cell(int row, int col) const override;
    // The hit of a row (from 1); none outside the rows.
    HitNumber Hit(int row) const;
    const std::vector<std::int32_t>& Records() const { return records_; }
    // Whether rows made of these would show what these show: the same taking of the hits, the
    // same records in the same order, the same layout and ratio form.
    bool SameAs(const SummaryHits& hits, const std::vector<std::int32_t>& records, bool singleScore,
                RatioForm ratioForm) const;
    // The largest hit number of the rows (0 for none): the row headers' widest text.
    int LargestHit() const { return largestHit_; }

  private:
    std::shared_ptr<const std::vector<SummaryHitValues>> values_;
    std::shared_ptr<const std::vector<double>> ratios_;
    std::shared_ptr<const std::vector<std::array<double, 2>>> times_;
    std::vector<std::int32_t> records_;
    bool singleScore_;
    RatioForm ratioForm_;
    int largestHit_ = 0;
};

// The XPRESS cell of a signed ratio (light/heavy, negative when the heavy form is the larger) in
// the form given; empty for 0.
QString SummaryRatioText(double ratio, CSummaryRows::RatioForm form);

}  // namespace zar
