#include "CometResults.h"

#include "core/Numbers.h"
#include "core/TextFile.h"

#include <QDir>

#include <algorithm>
#include <string>
#include <string_view>

namespace zar {

namespace {

const char* const kColumns[] = {"scan",         "num",          "charge",
                                "exp_neutral_mass", "calc_neutral_mass", "xcorr",
                                "delta_cn",     "sp_score",     "ions_matched",
                                "ions_total",   "plain_peptide", "prev_aa",
                                "next_aa",      "protein",      "protein_count",
                                "modifications"};
enum Column {
    kScan, kNum, kCharge, kExpMass, kCalcMass, kXcorr, kDeltaCn, kSp, kIonsMatched, kIonsTotal,
    kPeptide, kPrevious, kNext, kProtein, kProteinCount, kModifications, kColumnCount
};

}  // namespace

bool CCometResults::read(const QString& path, QString& error) {
    hits_.clear();
    TextLineReader reader;
    if (!reader.open(path)) {
        error = QStringLiteral("Cannot read Comet's results %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QString line;
    if (reader.readLine(line)) version_ = line.section(QLatin1Char('\t'), 0, 0);
    int at[kColumnCount];
    std::fill(std::begin(at), std::end(at), -1);
    if (reader.readLine(line)) {
        const QStringList names = line.split(QLatin1Char('\t'));
        for (int c = 0; c < kColumnCount; ++c)
            at[c] = static_cast<int>(names.indexOf(QString::fromLatin1(kColumns[c])));
    }
    for (int c = 0; c < kColumnCount; ++c) {
        if (at[c] < 0 && c != kModifications) {
            error = QStringLiteral("Comet's results %1 have no column \"%2\"")
                        .arg(QDir::toNativeSeparators(path), QString::fromLatin1(kColumns[c]));
            return false;
        }
    }
    // Fields are looked at in place, and numbers read from their Latin-1 bytes (as the text
    // conversion would give them) without a string made for each: a search has thousands of
    // hit lines of sixteen fields.
    std::string latin1;
    while (reader.readLine(line)) {
        if (QStringView(line).trimmed().isEmpty()) continue;
        const QList<QStringView> f = QStringView(line).split(u'\t');
        const auto view = [&](Column c) { return at[c] < f.size() ? f[at[c]] : QStringView(); };
        const auto field = [&](Column c) { return view(c).toString(); };
        const auto bytes = [&](Column c) -> std::string_view {
            const QStringView text = view(c);
            latin1.resize(static_cast<size_t>(text.size()));
            for (qsizetype k = 0; k < text.size(); ++k) {
                const char16_t u = text[k].unicode();
                latin1[static_cast<size_t>(k)] = u > 0xFF ? '?' : static_cast<char>(u);
            }
            return latin1;
        };
        const auto integer = [&](Column c) { return static_cast<int>(LeadingInt(bytes(c))); };
        const auto number = [&](Column c) { return LeadingDouble(bytes(c)); };
        CometHit hit;
        hit.scan = integer(kScan);
        hit.rank = integer(kNum);
        hit.charge = integer(kCharge);
        hit.experimentalMass = number(kExpMass);
        hit.calculatedMass = number(kCalcMass);
        hit.xcorr = number(kXcorr);
        hit.deltaCn = number(kDeltaCn);
        hit.sp = number(kSp);
        hit.ionsMatched = integer(kIonsMatched);
        hit.ionsTotal = integer(kIonsTotal);
        hit.peptide = field(kPeptide);
        hit.previousResidue = field(kPrevious);
        hit.nextResidue = field(kNext);
        for (const QStringView protein : view(kProtein).split(u',', Qt::SkipEmptyParts))
            hit.proteins << protein.toString();
        hit.proteinCount = integer(kProteinCount);
        const QStringView mods = at[kModifications] >= 0 ? view(kModifications) : QStringView();
        if (mods != QLatin1String("-"))
            for (const QStringView item : mods.split(u',', Qt::SkipEmptyParts))
                hit.modifications << item.toString();
        if (hit.scan <= 0 || hit.peptide.isEmpty()) continue;
        hits_[{hit.scan, hit.charge}].push_back(std::move(hit));
    }
    if (reader.hadError()) {
        error = QStringLiteral("Cannot read Comet's results %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (auto& [key, list] : hits_)
        std::stable_sort(list.begin(), list.end(),
                         [](const CometHit& a, const CometHit& b) { return a.rank < b.rank; });
    return true;
}

const std::vector<CometHit>& CCometResults::hits(int scan, int charge) const {
    static const std::vector<CometHit> kNone;
    const auto it = hits_.find({scan, charge});
    return it == hits_.end() ? kNone : it->second;
}

}  // namespace zar
