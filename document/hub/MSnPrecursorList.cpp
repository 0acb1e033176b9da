#include "document/hub/MSnPrecursorList.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zar {

int CMSnPrecursorList::ParseFilter(const QString& filter, std::vector<double>& masses,
                                   std::vector<double>& energies) {
    masses.clear();
    energies.clear();
    const QByteArray text = filter.toLatin1();
    // The precursor text starts four characters after the match: "ms2 " / "ms3 ".
    int at = text.indexOf("ms2");
    if (at >= 0) {
        std::size_t used = 0;
        const double m = LeadingDouble(std::string_view(text.constData() + at + 3), &used);
        if (used == 0) return 0;
        masses.push_back(m);
        return 2;
    }
    at = text.indexOf("ms3");
    if (at < 0) return 0;
    std::string_view rest(text.constData() + at + 3);
    for (int i = 0; i < 2; ++i) {
        std::size_t used = 0;
        const double m = LeadingDouble(rest, &used);
        if (used == 0 || used >= rest.size() || rest[used] != '@') return 0;
        rest.remove_prefix(used + 1);
        // The energy may follow an activation code ("cid35.00").
        std::size_t skip = 0;
        while (skip < rest.size() && std::isalpha(static_cast<unsigned char>(rest[skip]))) ++skip;
        rest.remove_prefix(skip);
        const double e = LeadingDouble(rest, &used);
        if (used == 0) return 0;
        rest.remove_prefix(used);
        masses.push_back(m);
        energies.push_back(e);
    }
    return 3;
}

namespace {

constexpr double kLargestBucketedMass = 1.0e12;

bool Bucketed(double mass) {
    return std::isfinite(mass) && std::fabs(mass) < kLargestBucketedMass;
}

std::int64_t BucketKey(int level, std::int64_t wholeMass) {
    return wholeMass * 4 + level;
}

}  // namespace

bool CMSnPrecursorList::Joins(const MSnPrecursorGroup& g, int level,
                              const std::vector<double>& masses) const {
    if (g.level != level || g.precursors.size() != masses.size()) return false;
    for (std::size_t i = 0; i < masses.size(); ++i)
        if (std::fabs(g.precursors[i] - masses[i]) > kPrecursorTolerance + 1e-9)
            return false;  // bounds included
    return true;
}

std::ptrdiff_t CMSnPrecursorList::FindGroup(int level, const std::vector<double>& masses) const {
    if (oddMasses_ || !Bucketed(masses.front())) {
        for (std::size_t g = 0; g < groups_.size(); ++g)
            if (Joins(groups_[g], level, masses)) return static_cast<std::ptrdiff_t>(g);
        return -1;
    }
    // A group within the tolerance has its first mass in the bucket of the mass or a neighbour.
    const auto whole = static_cast<std::int64_t>(std::floor(masses.front()));
    std::ptrdiff_t first = -1;
    for (std::int64_t bucket = whole - 1; bucket <= whole + 1; ++bucket) {
        const auto it = byMass_.find(BucketKey(level, bucket));
        if (it == byMass_.end()) continue;
        for (std::size_t g : it->second) {
            if (first >= 0 && static_cast<std::ptrdiff_t>(g) > first) break;
            if (Joins(groups_[g], level, masses)) {
                first = static_cast<std::ptrdiff_t>(g);
                break;
            }
        }
    }
    return first;
}

bool CMSnPrecursorList::AddScan(const QString& filter, int scan, double retentionTime) {
    std::vector<double> masses, energies;
    const int level = ParseFilter(filter, masses, energies);
    if (level == 0) return false;
    const MSnScanEntry entry{retentionTime, scan};
    const bool seen = !scans_.insert(scan).second;
    const std::ptrdiff_t found = FindGroup(level, masses);
    if (found >= 0) {
        MSnPrecursorGroup& g = groups_[static_cast<std::size_t>(found)];
        if (seen && std::find(g.scans.begin(), g.scans.end(), entry) != g.scans.end()) return true;
        g.scans.push_back(entry);
        return true;
    }
    if (Bucketed(masses.front()))
        byMass_[BucketKey(level, static_cast<std::int64_t>(std::floor(masses.front())))].push_back(
            groups_.size());
    else
        oddMasses_ = true;
    groups_.push_back({level, masses, energies, {entry}});
    return true;
}

}  // namespace zar
