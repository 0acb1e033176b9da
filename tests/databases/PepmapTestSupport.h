#pragma once
// Helpers of the Pepmap tests: a progress sink that records what a run reports, the default
// enzyme rules, and runs of hand-made spectra.

#include "databases/PepmapDigest.h"
#include "databases/PepmapEngine.h"
#include "databases/PepmapMatcher.h"
#include "databases/PepmapProgress.h"
#include "databases/PepmapRules.h"

#include "document/EnzymeTable.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace pepmaptest {

class RecordingProgress : public zar::PepmapProgress {
  public:
    void setStatusText(const QString& text) override { statusTexts << text; }
    void setProgress(int position) override { positions.push_back(position); }
    void showMessage(const QString& text) override { messages << text; }

    QStringList statusTexts;
    std::vector<int> positions;
    QStringList messages;
};

// Rule indices of the built-in enzyme table (the named records after "No_Enzyme", packed).
enum DefaultRule : int {
    kTrypsin = 0,
    kChymotrypsin = 2,
    kTrypsinK = 9,
    kAspN = 13,
    kUnusedRule = 20,  // no record: no cleavage at all
};

inline std::vector<zar::PepmapRule> DefaultRules() {
    zar::CEnzymeTable table;
    table.ResetToDefaults();
    const auto& records = table.GetRecords();
    return zar::BuildPepmapRules(records.data(), static_cast<int>(records.size()));
}

inline const char* kUbiquitin =
    "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";

// The m/z of a neutral mass at charge z.
inline double MzOf(double mass, int z, double proton) {
    return (mass + z * proton) / z;
}

// The digest of a sequence by one of the built-in rules, with no other option set.
inline zar::PepmapDigestInput Input(const QString& sequence, int rule) {
    zar::PepmapDigestInput in;
    in.sequence = sequence;
    in.rule = DefaultRules()[static_cast<size_t>(rule)];
    return in;
}

// The rows a digest makes, run to its end.
inline zar::PepmapPeptideList Digest(const zar::PepmapDigestInput& in,
                                     zar::PepmapDigestStatus* status = nullptr) {
    RecordingProgress progress;
    zar::PepmapCancelFlag cancel{false};
    zar::PepmapPeptideList rows;
    const zar::PepmapDigestStatus s = zar::DigestSequence(in, &rows, cancel, progress);
    if (status) *status = s;
    return rows;
}

}  // namespace pepmaptest
