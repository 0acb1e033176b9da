#pragma once
// The MSn scans of a run grouped by precursor: one group per MSn level and precursor mass(es).

#include <QString>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zar {

struct MSnScanEntry {
    double retentionTime = 0.0;
    int scan = 0;
    bool operator==(const MSnScanEntry&) const = default;
};

struct MSnPrecursorGroup {
    int level = 2;                   // 2 or 3
    std::vector<double> precursors;  // one mass for level 2, two for level 3
    std::vector<double> energies;    // level 3: the energy of each precursor
    std::vector<MSnScanEntry> scans;
};

class CMSnPrecursorList {
  public:
    static constexpr double kPrecursorTolerance = 0.5;

    // Adds a scan from its filter text; false when the text names no MS2 or MS3 precursor.
    bool AddScan(const QString& filter, int scan, double retentionTime);
    const std::vector<MSnPrecursorGroup>& Groups() const { return groups_; }
    bool IsEmpty() const { return groups_.empty(); }

    // Reads the precursor(s) of a filter text: level 2 "ms2 <mass>", level 3
    // "ms3 <mass>@<energy> <mass>@<energy>"; 0 when neither.
    static int ParseFilter(const QString& filter, std::vector<double>& masses,
                           std::vector<double>& energies);

  private:
    // The first group (in list order) that a scan of these precursors joins; -1 when none.
    std::ptrdiff_t FindGroup(int level, std::span<const double> masses) const;
    bool Joins(const MSnPrecursorGroup& g, int level, std::span<const double> masses) const;
    // Whether the scan was added before (noting it as added).
    bool Seen(int scan);

    std::vector<MSnPrecursorGroup> groups_;
    // The groups by level and whole first precursor mass, each list in list order: a scan looks
    // at the groups of its own and the neighbouring masses, not at every group of the run. A
    // mass no whole number holds (not finite, absurdly large) sends every look-up the long way.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> byMass_;
    bool oddMasses_ = false;
    // The scans added: while they come in rising order the last is enough; from the first that
    // does not, the set of them all.
    bool anyScan_ = false;
    int lastScan_ = 0;
    bool outOfOrder_ = false;
    std::unordered_set<int> scans_;
};

}  // namespace zar
