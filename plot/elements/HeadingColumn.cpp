/*
 * Free functions that size the heading column. FitHeadingColumn finds the lines each trace gets
 * and the column width in characters. HeadingFontScale shrinks the heading font until those lines
 * fit beside each trace. WrapHeadingTitle breaks a title into lines using a caller-given measure.
 */
#include "plot/elements/HeadingColumn.h"

#include <algorithm>
#include <cmath>

namespace zar::plot {

HeadingFit FitHeadingColumn(int rectWidth, int rectHeight, int charWidth, int charHeight,
                            int traceCount, int mode, int longestTitle, double headingShare,
                            double currentWidth) {
    HeadingFit fit;
    fit.widthChars = currentWidth;
    if (traceCount <= 0) return fit;
    const double rows = charHeight != 0 ? double(rectHeight) / charHeight : 100.0;
    const int cols = charWidth != 0 ? rectWidth / charWidth : 100;
    const int longest = std::max(longestTitle, 1);
    // Three rows, plus one in mode 2, are kept back. With 40 rows, mode 2 and 4 traces, m =
    // trunc(9 + 0.05) = 9; with a longest title of 60, W = 1.45 * 60 / 9 ≈ 9.7.
    const double m = std::trunc((rows - 3.0 - (mode == 2 ? 1.0 : 0.0)) / traceCount - 0.25 + 0.3);
    fit.linesPerTrace = static_cast<int>(m);
    // With less than one line per trace, fits is false and linesPerTrace keeps the truncated
    // value.
    if (m < 1) {
        fit.fits = false;
        return fit;
    }
    const int lines = std::min(static_cast<int>(m), kMaxHeadingLinesPerTrace);
    fit.linesPerTrace = lines;
    const double W = (lines * 0.2222222222222222 * 0.44999999999999996 + 0.55) * longest / lines;
    fit.widthChars = std::max(7.0, W);
    fit.fits = W <= headingShare * 0.01 * cols;
    return fit;
}

double HeadingFontScale(double perTrace, int linesPerTrace, int mode, double headingWidthChars,
                        int nlTextLength, bool& split, const std::function<bool()>& titlesTooWide) {
    const int e = mode == 2 ? 1 : 0;
    const double WN = nlTextLength + 8;
    double s = 1.0;
    split = headingWidthChars < WN;
    while (linesPerTrace + e * (1 + (split ? 1 : 0)) + 0.25 > perTrace / (s * s) &&
           s > kMinHeadingFontScale) {
        s -= 0.1;
        split = WN * s > headingWidthChars;
    }
    // Repeated steps of 0.1 can end just below 0.6; this puts the scale back on that floor.
    s = std::max(s, kMinHeadingFontScale);
    // A full-size font with hardly a line for the title: a title wider than the column would be
    // cut short, so the font shrinks a step.
    if (s >= 0.95 && perTrace - e * (1 + (split ? 1 : 0)) - 0.25 < 1.5 && titlesTooWide &&
        titlesTooWide())
        s = kWideTitleHeadingScale;
    split = WN * s > headingWidthChars;
    const int Lt = linesPerTrace + e;
    // This cap can take the scale under the 0.6 floor: perTrace 2 over 4 lines gives 0.5.
    if (Lt > 0) s = std::min(s, perTrace / Lt);
    return s;
}

QStringList WrapHeadingTitle(const QString& title, const QString& breakCharacters, int width,
                             const std::function<int(const QString&)>& measure) {
    QStringList lines;
    QString rest = title;
    while (!rest.isEmpty()) {
        QString line = rest;
        while (!line.isEmpty() && measure(line) > width) {
            line.chop(1);
            // Break characters are tried in their given order, and the first one present sets the
            // cut even when another lies later in the line.
            for (const QChar c : breakCharacters) {
                const qsizetype at = line.lastIndexOf(c);
                if (at >= 0) {
                    line.truncate(at + 1);
                    break;
                }
            }
        }
        if (line.isEmpty()) break;
        lines << line;
        // The break character stays at the end of its line, and the next line starts just after
        // it.
        rest = rest.mid(line.size());
    }
    return lines;
}

}  // namespace zar::plot
