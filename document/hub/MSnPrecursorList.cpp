#include "document/hub/MSnPrecursorList.h"

#include "platform/core/Numbers.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace zar {

namespace {

// The precursor(s) of a filter text (Latin-1, ending in a NUL): level 2 or 3 with the masses
// and, for level 3, their energies in the arrays; 0 when the text names neither.
int ParsePrecursors(const char* text, std::size_t size, double masses[2], double energies[2]) {
    const std::string_view all(text, size);
    // The precursor text starts four characters after the match: "ms2 " / "ms3 ".
    std::size_t at = all.find("ms2");
    if (at != std::string_view::npos) {
        std::size_t used = 0;
        masses[0] = LeadingDoubleInPlace(text + at + 3, &used);
        return used == 0 ? 0 : 2;
    }
    at = all.find("ms3");
    if (at == std::string_view::npos) return 0;
    const char* rest = text + at + 3;
    const char* const end = text + size;
    for (int i = 0; i < 2; ++i) {
        std::size_t used = 0;
        const double m = LeadingDoubleInPlace(rest, &used);
        if (used == 0 || rest + used >= end || rest[used] != '@') return 0;
        rest += used + 1;
        // The energy may follow an activation code ("cid35.00").
        while (rest < end && std::isalpha(static_cast<unsigned char>(*rest))) ++rest;
        const double e = LeadingDoubleInPlace(rest, &used);
        if (used == 0) return 0;
        rest += used;
        masses[i] = m;
        energies[i] = e;
    }
    return 3;
}

// The same of a text of the run: read from a copy on the stack, as most filter texts fit.
int ParsePrecursors(const QString& filter, double masses[2], double energies[2]) {
    constexpr qsizetype kOnStack = 256;
    if (filter.size() >= kOnStack) {
        const QByteArray text = filter.toLatin1();
        return ParsePrecursors(text.constData(), static_cast<std::size_t>(text.size()), masses,
                               energies);
    }
    char text[kOnStack];
    const QChar* from = filter.constData();
    for (qsizetype i = 0; i < filter.size(); ++i) {
        const char16_t c = from[i].unicode();
        text[i] = c < 256 ? static_cast<char>(c) : '?';  // as QString::toLatin1 writes it
    }
    text[filter.size()] = '\0';
    return ParsePrecursors(text, static_cast<std::size_t>(filter.size()), masses, energies);
}

}  // namespace

int CMSnPrecursorList::ParseFilter(const QString& filter, std::vector<double>& masses,
                                   std::vector<double>& energies) {
    masses.clear();
    energies.clear();
    double m[2] = {0.0, 0.0};
    double e[2] = {0.0, 0.0};
    const int level = ParsePrecursors(filter, m, e);
    if (level == 2) masses.push_back(m[0]);
    if (level == 3) {
        masses.assign(m, m + 2);
        energies.assign(e, e + 2);
    }
    return level;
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
                              std::span<const double> masses) const {
    if (g.level != level || g.precursors.size() != masses.size()) return false;
    for (std::size_t i = 0; i < masses.size(); ++i)
        if (std::fabs(g.precursors[i] - masses[i]) > kPrecursorTolerance + 1e-9)
            return false;  // bounds included
    return true;
}

std::ptrdiff_t CMSnPrecursorList::FindGroup(int level, std::span<const double> masses) const {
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
    double m[2] = {0.0, 0.0};
    double e[2] = {0.0, 0.0};
    const int level = ParsePrecursors(filter, m, e);
    if (level == 0) return false;
    const std::span<const double> masses(m, level == 2 ? 1 : 2);
    const MSnScanEntry entry{retentionTime, scan};
    const bool seen = Seen(scan);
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
    MSnPrecursorGroup group;
    group.level = level;
    group.precursors.assign(masses.begin(), masses.end());
    if (level == 3) group.energies.assign(e, e + 2);
    group.scans = {entry};
    groups_.push_back(std::move(group));
    return true;
}

bool CMSnPrecursorList::Seen(int scan) {
    // A run's scans come in rising order: a scan above every scan added is new, and only a scan
    // that comes out of order needs the set of those added, made then.
    if (!outOfOrder_ && (!anyScan_ || scan > lastScan_)) {
        anyScan_ = true;
        lastScan_ = scan;
        return false;
    }
    if (!outOfOrder_) {
        outOfOrder_ = true;
        for (const MSnPrecursorGroup& g : groups_)
            for (const MSnScanEntry& s : g.scans) scans_.insert(s.scan);
    }
    return !scans_.insert(scan).second;
}

}  // namespace zar
