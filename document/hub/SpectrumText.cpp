/*
 * Builds plain text of a spectrum or a chromatogram for the clipboard, and looks in the registry
 * for the outside interpretation program. SpectrumText writes a header, then either every peak at
 * full precision or peaks summed into nominal masses that are shifted by a linear mass-defect
 * line. ChromatogramText writes the trace's settings and its points. Both ToText functions hand
 * their text to CopyTextToClipboard, which needs a running GUI application.
 */
#include "document/hub/SpectrumText.h"

#include "platform/core/Numbers.h"
#include "platform/fileio/VXCore.h"
#include "platform/registry/RegKey.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

#include <cmath>

namespace zar {
namespace {
// Both registry lookups below open this key under the local-machine root.
const char* const kPallisadeKey = "SOFTWARE\\Tessarin\\Pallisade 2.0\\2.0.1.2";
// Five tries 250 ms apart, so a caller blocks for about 1.25 s at most before getting false.
constexpr int kClipboardAttempts = 5;
constexpr int kClipboardRetryMs = 250;
}  // namespace

QString ReplaceChars(QString text, const QString& set, QChar by) {
    for (QChar& c : text)
        if (set.contains(c)) c = by;
    return text;
}

// Counts as installed when the key opens, whether or not it holds a path value.
bool IsPallisadeInstalled() {
    return RegKey(RegRoot::LocalMachine, QString::fromLatin1(kPallisadeKey), false).isValid();
}

QString GetPallisadePath() {
    // Starts empty and stays empty unless readString fills it.
    QString path;
    RegKey(RegRoot::LocalMachine, QString::fromLatin1(kPallisadeKey), false)
        .readString(QStringLiteral("Path"), path);
    return path;
}

bool CopyTextToClipboard(const QString& text) {
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        // A missing GUI application (none, or a plain QCoreApplication) or a missing clipboard is
        // waited on like a busy one; the sleep blocks the calling thread.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
            QGuiApplication::clipboard()) {
            QGuiApplication::clipboard()->setText(text);
            return true;
        }
        QThread::msleep(kClipboardRetryMs);
    }
    return false;
}

QString FormatRangeList(const std::vector<CVX_MassRange>& ranges, int precision,
                        QChar listSeparator) {
    QString out;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0) out += listSeparator + QLatin1Char(' ');
        const CVX_MassRange& r = ranges[i];
        // Exact equality is tested. With precision 2, {400,400} gives "400.00" and {500,510} gives
        // "500.00-510.00", and together they give "400.00, 500.00-510.00".
        if (r.low == r.high)
            out += QCFormat("%.*f", precision, r.low);
        else
            out += QCFormat("%.*f-%.*f", precision, r.low, precision, r.high);
    }
    return out;
}

QString SpectrumText(const QString& title, const QString& sample, const CVXFilter* filter,
                     const SpectrumTextHeader& header, const std::vector<CVXDataPeak>& peaks,
                     bool accurate, const CVXMassDefect& defect) {
    QString t =
        QStringLiteral("SPECTRUM - %1\n").arg(title.isEmpty() ? QStringLiteral("MS") : title);
    if (!sample.isEmpty()) t += sample + QLatin1Char('\n');
    if (filter) t += filter->FilterString(2, -1, 2);
    t += QLatin1Char('\n');
    if (header.averaged)
        t += QCFormat("Scan #: %d-%d\nRT: %.2f-%.2f\nAV: %d\n", header.firstScan, header.lastScan,
                      header.firstTime, header.lastTime, header.scansAveraged);
    else
        t += QCFormat("Scan #: %d\nRT: %.2f\n", header.scan, header.retentionTime);
    // Accurate output lists every peak as it is and writes no defect line.
    if (accurate) {
        t += QCFormat("Data points: %d\n", static_cast<int>(peaks.size()));
        t += QStringLiteral("Mass\tIntensity\n");
        for (const CVXDataPeak& p : peaks) t += QCFormat("%f\t%.6f\n", p.dPosition, p.dIntensity);
        return t;
    }
    t += QCFormat("Mass defect: %.2f @ %.2f, %.2f @ %.2f\n", defect.defect1, defect.mass1,
                  defect.defect2, defect.mass2);
    // A defect line through the two points; equal masses give no slope rather than a division by
    // zero.
    const double dm = defect.mass2 - defect.mass1;
    // The defects are in thousandths. For example, defect 0 at mass 0 and defect 500 at mass 1000
    // give k = 500/1000*0.001 = 0.0005 and c = 0.5 - 1000*0.0005 = 0.
    const double k = dm != 0.0 ? (defect.defect2 - defect.defect1) / dm * 0.001 : 0.0;
    const double c = defect.defect2 * 0.001 - defect.mass2 * k;
    std::vector<std::pair<long long, double>> entries;
    for (const CVXDataPeak& p : peaks) {
        const double m = p.dPosition;
        // Adds the line's defect at m, then rounds by +0.5 and truncation. With the example line,
        // 1000.4 gives 1000.4 + 0.5 + 0.5 = 1001.4, which becomes 1001. Only adjacent peaks with
        // the same nominal mass merge, so mass-sorted peaks give one line per mass, while unsorted
        // ones can repeat a mass.
        const long long nominal = static_cast<long long>(std::trunc(m + (m * k + c) + 0.5));
        if (!entries.empty() && entries.back().first == nominal)
            entries.back().second += p.dIntensity;
        else
            entries.emplace_back(nominal, p.dIntensity);
    }
    t += QCFormat("Data points: %d\n", static_cast<int>(entries.size()));
    t += QStringLiteral("Mass\tIntensity\n");
    for (const auto& [mass, intensity] : entries) t += QCFormat("%lld\t%.6f\n", mass, intensity);
    return t;
}

bool SpectrumToText(const QString& title, const QString& sample, const CVXFilter* filter,
                    const SpectrumTextHeader& header, const std::vector<CVXDataPeak>& peaks,
                    bool accurate, const CVXMassDefect& defect) {
    return CopyTextToClipboard(
        SpectrumText(title, sample, filter, header, peaks, accurate, defect));
}

QString ChromatogramText(const QString& title, const CVXChro& chro, double shownStart,
                         double shownEnd, QChar listSeparator) {
    QString t = QStringLiteral("CHROMATOGRAM\nTitle:\t") + title + QLatin1Char('\n');
    t += QCFormat("RT:\t%.2f-%.2f\nSM:\t%d\nNL:\t%.2e\n", shownStart, shownEnd,
                  chro.smoothingPoints, chro.normalizationLevel);
    QString detector;
    TranslateDetectorTypeToString(chro.detectorType, detector);
    t += QStringLiteral("Detector:\t") + detector + QLatin1Char('\n');
    // The scan filter and mass ranges are written only for detector type 0. Wavelength ranges are
    // written only for type 3 with trace type 21 or 23, and both range lists read massRanges.
    if (chro.detectorType == 0)
        t += QStringLiteral("Scan Filter:\t") + chro.filter.FilterString(2) + QLatin1Char('\n');
    QString trace;
    TranslateTraceTypeToString(chro.traceType, trace);
    t += QStringLiteral("Trace Type:\t") + trace + QLatin1Char('\n');
    if (chro.detectorType == 0 &&
        (chro.traceType == 0 || chro.traceType == 2 || chro.traceType == 3))
        t += QStringLiteral("Mass Ranges:\t") + FormatRangeList(chro.massRanges, 2, listSeparator) +
             QLatin1Char('\n');
    if (chro.detectorType == 3 && (chro.traceType == 21 || chro.traceType == 23))
        t += QStringLiteral("Wavelength Ranges:\t") +
             FormatRangeList(chro.massRanges, 2, listSeparator) + QLatin1Char('\n');
    t += QCFormat("Number of data peaks:\t%d\n\n", static_cast<int>(chro.points.size()));
    t += QStringLiteral("Time (min)\tIntensity\n");
    // An empty trace still gets its full header plus this line.
    if (chro.points.empty()) t += QStringLiteral("no data present\n");
    for (const auto& p : chro.points) t += QCFormat("%.6f\t%.6f\n", p.dPosition, p.dIntensity);
    return t;
}

bool ChromatogramToText(QString& text, const QString& title, const CVXChro* chro, double shownStart,
                        double shownEnd, QChar listSeparator) {
    // A null trace leaves both the text and the clipboard untouched.
    if (!chro) return false;
    // The text is set before the copy, so the caller has it even when the clipboard copy fails.
    text = ChromatogramText(title, *chro, shownStart, shownEnd, listSeparator);
    return CopyTextToClipboard(text);
}

}  // namespace zar
