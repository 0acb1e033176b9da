/*
 * Builds the note saying that hits of a result set come from runs other than the open one.
 * OpenRunTimes turns the document's raw file into a RunTimes holding the run's base name and a
 * scan-to-time converter. OtherRunText counts the hits that RunTimes does not cover and words the
 * note. CRunNote::Show recomputes that text only when the set, its generation, the open run or the
 * wanted-times flag changes.
 */
#include "resultviews/views/RunNote.h"

#include "document/SearchResults.h"
#include "document/TextHelpers.h"
#include "document/hub/ZarDoc.h"
#include "resultviews/views/NoteLine.h"

#include <QLocale>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace zar {

RunTimes OpenRunTimes(const CZarDoc* doc) {
    RunTimes times;
    // No document or no raw file gives an empty runBase, which OtherRunText reads as no run open.
    if (!doc) return times;
    const QString path = doc->GetRawFilePath();
    if (path.isEmpty()) return times;
    times.runBase = StripAtDot(GetFileNamePart(path));
    // The converter keeps the doc pointer, so these times are usable only while that document
    // lives.
    times.scanToTime = [doc](int scan) { return doc->ScanToRetentionTime(scan); };
    return times;
}

QString OtherRunText(const CSearchResults& set, const RunTimes& times, bool timesWanted) {
    const bool runOpen = !times.runBase.isEmpty();
    // No run open and no times wanted gives no note, and the hits are not read.
    if (!runOpen && !timesWanted) return QString();
    // The runs the hits of another run name, most hits first.
    std::map<QString, int> others;
    int count = 0;
    for (int i = 0; i < set.GetHitCount(); ++i) {
        const SearchHitRecord& hit = *set.GetHit(i);
        if (times.Covers(hit.fileInformation)) continue;
        ++others[HitRunName(hit.fileInformation)];
        ++count;
    }
    if (count == 0) return QString();
    // The stable sort on count keeps equal counts in the map's name order, so A:4, C:2, B:2
    // becomes A, B, C.
    std::vector<std::pair<QString, int>> byHits(others.begin(), others.end());
    std::stable_sort(byHits.begin(), byHits.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QString named;
    for (size_t k = 0; k < byHits.size() && k < 3; ++k)
        named += (named.isEmpty() ? QString() : QStringLiteral(", ")) + byHits[k].first;
    // At most three names are listed, and a fourth distinct run adds the ellipsis. "run" or "runs"
    // follows the number of distinct runs.
    if (others.size() > 3) named += QStringLiteral(" …");
    const QString runs =
        others.size() == 1 ? QStringLiteral("run ") + named : QStringLiteral("runs ") + named;
    // For 10 hits with 6 not covered, this gives "6 of 10 hits are of runs A, B". Counts use the
    // locale's digit grouping.
    const QString which =
        count == set.GetHitCount()
            ? QStringLiteral("These results are of %1").arg(runs)
            : QStringLiteral("%1 of %2 hits are of %3")
                  .arg(QLocale().toString(count), QLocale().toString(set.GetHitCount()), runs);
    if (!runOpen)
        return which + QStringLiteral(
                           " and no run is open: their scan numbers are shown, not "
                           "retention times.");
    return which + QStringLiteral(
                       ", not of the open run %1: their scan numbers are shown, not the "
                       "open run's retention times.")
                       .arg(times.runBase);
}

CRunNote::CRunNote(QWidget* parent) : QLabel(parent) {
    SetUpNoteLine(*this, QStringLiteral("RunNote"));
}

void CRunNote::Show(const CSearchResults* set, const RunTimes& times, bool timesWanted) {
    if (!set) {
        // set_ is reset so that the next non-null set is always recomputed.
        set_ = nullptr;
        hide();
        return;
    }
    // The same pointer with the same generation, run and flag keeps the current text.
    if (set == set_ && set->GetGeneration() == generation_ && times.runBase == runBase_ &&
        timesWanted == timesWanted_)
        return;
    set_ = set;
    generation_ = set->GetGeneration();
    runBase_ = times.runBase;
    timesWanted_ = timesWanted;
    const QString text = OtherRunText(*set, times, timesWanted);
    setText(text);
    setVisible(!text.isEmpty());
}

}  // namespace zar
