/*
 * Draws traces of points as profiles, sticks, symbols or shade bands, and places label layers,
 * flag tags and peak labels over them. DrawProfile and DrawSticks share one order: reset a label
 * occupancy profile, draw the markers behind, and draw the data while raising the profile and
 * collecting peak-label candidates. They then draw the markers in front, then the user and graph
 * layers, and last the peak labels through a temporary CTextLabel, so each label is tested against
 * all the data. Profile columns, one per pixel column with its extremes, are cached under a key of
 * points, range and width, and are built through an extremes pyramid and in parallel parts when
 * the points are many. A CSpecTrace draws its added data sets in its own style after itself.
 */
#include "plot/elements/Trace.h"

#include "plot/elements/PartRunner.h"

#include "platform/core/Numbers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace zar::plot {

namespace {
// Width estimates of peak labels grow a character per decade; no value has more decades.
constexpr int kMaxLabelDecades = 40;
// Multiplied by the font's line height, this lifts a tagged stick's peak-label candidate by three
// quarters of a line; the value is negative because pixel y grows downward.
constexpr double kTagHeightFactor = -0.75;
// Points in range a pixel column (on average) from which a profile builds its block extremes.
constexpr std::size_t kPyramidPointsPerColumn = 8;
// Points a part of a long profile's columns holds at least, when they are found in parts at once.
constexpr std::size_t kPointsAColumnsPart = std::size_t{1} << 15;

// The format is passed to QCFormat as Latin-1 bytes, so characters outside Latin-1 are not kept.
QString formatNumber(const QString& format, double v) {
    const QByteArray f = format.toLatin1();
    return QCFormat(f.constData(), v);
}
}  // namespace

// Fields are compared bytewise through memcmp, so 0.0 and -0.0 differ while two NaNs with the same
// bits match. The static_assert rejects any field pairing whose sizes differ. Scan numbers compare
// by value, and differing counts never match.
bool SameTracePoints(const TracePoint* held, std::size_t heldCount,
                     const ZAR_PLOTLib::VXPlot_DataPeak* handed, std::size_t count) {
    if (heldCount != count) return false;
    const auto same = [](const auto& a, const auto& b) {
        static_assert(sizeof a == sizeof b);
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const TracePoint& p = held[i];
        const ZAR_PLOTLib::VXPlot_DataPeak& h = handed[i];
        if (!same(p.position, h.dPosition) || !same(p.intensity, h.dIntensity) ||
            !same(p.basePeakMass, h.fBasePeakMass) || p.scanNumber != h.nScanPosition)
            return false;
    }
    return true;
}

CTrace::CTrace() {
    rect_ = {1, 1, 2, 2};
}

// A zero count stores a null array and a null array stores a zero count, so points_ and count_ are
// either both set or both empty. Both intensity caches are dropped.
void CTrace::SetPoints(const TracePoint* points, std::size_t count) {
    points_ = count ? points : nullptr;
    count_ = points ? count : 0;
    maxAllValid_ = maxRangeValid_ = false;
    ++pointsGeneration_;  // the same array may hold other points now
}

// An index outside 0 to kPeakInfoPens - 1 leaves the colours unchanged and returns false.
bool CTrace::SetPeakInfoColour(int index, COLORREF color) {
    if (index < 0 || index >= kPeakInfoPens) return false;
    peakInfoColors_[static_cast<std::size_t>(index)] = color;
    return true;
}

// Only the range maximum depends on the range; the maximum over all points stays cached.
void CTrace::SetRange(double start, double end) {
    start_ = start;
    end_ = end;
    maxRangeValid_ = false;
}

// Needs ascending positions. Returns null, with index 0, when there are no points or the last one
// lies before x. The search keeps points[low] < x <= points[high]. For positions 1, 3, 5, 7 and x
// = 4: middle 1 gives low 1, middle 2 gives high 2, so the index is 2 (position 5).
const TracePoint* CTrace::FindFirstPointAtOrAfter(const TracePoint* points, std::size_t count,
                                                  double x, std::size_t* index) {
    if (index) *index = 0;
    if (!points || count == 0 || points[count - 1].position < x) return nullptr;
    if (points[0].position >= x) return points;
    std::size_t low = 0, high = count - 1;
    while (high > low + 1) {
        const std::size_t middle = (low + high) / 2;
        if (points[middle].position < x)
            low = middle;
        else
            high = middle;
    }
    if (index) *index = high;
    return points + high;
}

// When x lies past the last point, the last point is the candidate. The point before it wins only
// when it is strictly closer, so a tie goes to the later point.
const TracePoint* CTrace::FindNearestPoint(double x) const {
    if (!points_ || count_ == 0) return nullptr;
    std::size_t i = 0;
    const TracePoint* p = FindFirstPointAtOrAfter(points_, count_, x, &i);
    if (!p) {
        p = points_ + count_ - 1;
        i = count_ - 1;
    }
    if (i > 0 && count_ != 1 && std::fabs(points_[i - 1].position - x) < std::fabs(p->position - x))
        return points_ + i - 1;
    return p;
}

// Maxima start at 0, so all-negative intensities give 0. Mode 1 scans every point; modes 0 and 2
// scan those from start_ to end_, both inclusive. Each result stays cached until SetPoints, and
// the range result also until SetRange. A range with no point at or after its start returns 0
// without caching. Any other mode gives 0.
double CTrace::GetMaxIntensity() {
    if (!points_) return 0.0;
    auto rangeMax = [&](double a, double b) -> std::optional<double> {
        std::size_t i = 0;
        if (!FindFirstPointAtOrAfter(points_, count_, a, &i)) return std::nullopt;
        double m = 0.0;
        for (; i < count_ && points_[i].position <= b; ++i) m = std::max(m, points_[i].intensity);
        return m;
    };
    switch (scaling_.normalisationMode) {
        case 1:
            if (!maxAllValid_) {
                maxAll_ = 0.0;
                for (std::size_t i = 0; i < count_; ++i)
                    maxAll_ = std::max(maxAll_, points_[i].intensity);
                maxAllValid_ = true;
            }
            return maxAll_;
        case 0:
        case 2:
            if (!maxRangeValid_) {
                const auto m = rangeMax(start_, end_);
                if (!m) return 0.0;
                maxRange_ = *m;
                maxRangeValid_ = true;
            }
            return maxRange_;
        default:
            return 0.0;
    }
}

// When an extent is given, it overrides the points' own first and last positions.
double CTrace::GetFirstX() const {
    if (extentGiven_) return extentFirst_;
    return points_ ? points_[0].position : 0.0;
}

double CTrace::GetLastX() const {
    if (extentGiven_) return extentLast_;
    return points_ ? points_[count_ - 1].position : 0.0;
}

// Copies display settings only: points, range, scaling, rect and trace id stay the target's own.
// Layers, markers and the font are shared as pointers.
void CTrace::shareSettingsWith(CTrace& d) const {
    d.font_ = font_;
    d.markers1_ = markers1_;
    d.markers2_ = markers2_;
    d.userLayer_ = userLayer_;
    d.userLabelColor_ = userLabelColor_;
    d.graphLayer_ = graphLayer_;
    d.peakInfo_ = peakInfo_;
    d.peakInfoCount_ = peakInfoCount_;
    d.peakInfoColors_ = peakInfoColors_;
    d.m_bPositionLabels = m_bPositionLabels;
    d.m_bDifferenceLabels = m_bDifferenceLabels;
    d.m_nDifferenceMode = m_nDifferenceMode;
    d.m_dReferencePosition = m_dReferencePosition;
    d.m_bScanNumberLabels = m_bScanNumberLabels;
    d.m_bBasePeakLabels = m_bBasePeakLabels;
    d.m_bFlagTags = m_bFlagTags;
    d.m_bLabelsBesideGraphLabels = m_bLabelsBesideGraphLabels;
    d.m_bRotateLabels = m_bRotateLabels;
    d.m_bBoxLabels = m_bBoxLabels;
    d.m_dLabelThreshold = m_dLabelThreshold;
    d.decimals_ = decimals_;
    d.offsetFactor_ = offsetFactor_;
}

// Starts at 1e50, and returns that value when a point exists at or after start_ but none lies
// before end_. It is not cached, and it excludes points lying exactly at end_.
double CTrace::GetMinIntensity() const {
    std::size_t i = 0;
    if (!FindFirstPointAtOrAfter(points_, count_, start_, &i)) return 0.0;
    double m = 1e50;
    for (; i < count_ && points_[i].position < end_; ++i) m = std::min(m, points_[i].intensity);
    return m;
}

// When the graph-label layer holds labels, peak labels are wanted only if they may stand beside
// them, whatever the other switches say. Difference labels count only with a nonzero difference
// mode.
bool CTrace::peakLabelsWanted() const {
    if (graphLayer_ && graphLayer_->size() > 0) return m_bLabelsBesideGraphLabels;
    return m_bPositionLabels || (m_bDifferenceLabels && m_nDifferenceMode != 0) ||
           m_bScanNumberLabels || m_bBasePeakLabels;
}

// The magnification factor scales intensity only, and only while the current drawing has set
// magnify_.
double CTrace::magnified(const TracePoint& p) {
    return magnify_ ? p.intensity * magnification_->GetFactorAt(p.position) : p.intensity;
}

MarkerScales CTrace::markerScales(double yScale, double xScale) const {
    MarkerScales s;
    s.yMin = scaling_.yMin;
    s.yMax = scaling_.yMax;
    s.yScale = yScale;
    s.bottom = rect_.bottom;
    s.xStart = start_;
    s.xEnd = end_;
    s.xScale = xScale;
    s.left = rect_.left;
    return s;
}

// Both marker lists draw with the same scales; behind selects the markers drawn under the trace or
// over it.
void CTrace::drawMarkers(PlotDC& dc, bool behind, double yScale, double xScale) {
    for (const CMarkerList* markers : {markers1_, markers2_})
        if (markers)
            markers->Draw(dc, behind, markerScales(yScale, xScale), magnification_, traceId_);
}

// The user layer keeps its labels inside, is never rotated, and tests against the profile and the
// rects only when they exist. It draws in userLabelColor_, and the previous text colour is
// restored afterwards. The graph layer always asks for both tests and takes offsetFactor_
// character widths as its offset: width 6 and factor 2.5 give 15 pixels. Without a PlotFont the
// width is 0, so there is no offset.
void CTrace::drawLabelLayers(PlotDC& dc, CLabelOccupancyMap* profile, double yScale,
                             double xScale) {
    const int cw = font_ ? font_->measuredWidth : 0;
    if (userLayer_) {
        userLayer_->MapPositions(yScale, scaling_.yMin, rect_.bottom, xScale, start_, rect_.left,
                                 magnification_);
        userLayer_->SetRect(labelRect_);
        userLayer_->SetCollision(profile, rects_, profile != nullptr, rects_ != nullptr);
        userLayer_->SetRotate(false);
        userLayer_->SetFont(font_);
        userLayer_->SetKeepInside(true);
        userLayer_->SetTraceFilter(traceId_);
        const COLORREF previous = dc.GetTextColor();
        dc.SetTextColor(userLabelColor_);
        userLayer_->Draw(dc);
        dc.SetTextColor(previous);
    }
    if (graphLayer_) {
        graphLayer_->MapPositions(yScale, scaling_.yMin, rect_.bottom, xScale, start_, rect_.left,
                                  magnification_);
        graphLayer_->SetRect(labelRect_);
        graphLayer_->SetCollision(profile, rects_, true, true);
        graphLayer_->SetOffset(static_cast<int>(cw * offsetFactor_));
        graphLayer_->SetRotate(m_bRotateLabels);
        graphLayer_->SetFont(font_);
        graphLayer_->SetBoxAll(m_bBoxLabels);
        graphLayer_->SetTraceFilter(traceId_);
        graphLayer_->Draw(dc);
    }
}

void CTrace::buildAndDrawPeakLabels(PlotDC& dc, std::vector<PeakLabelCandidate>& candidates,
                                    CLabelOccupancyMap* profile) {
    // The candidates are kept even when no label results from them; lastPeakLabels_ receives only
    // the boxes this layer placed.
    lastCandidates_ = candidates;
    lastPeakLabels_.clear();
    if (candidates.empty()) return;
    const int cw = font_ ? font_->measuredWidth : dc.GetTextExtent(QStringLiteral("O")).width();
    // A fresh layer for each drawing: rotated as m_bRotateLabels says, with offsetFactor_
    // character widths of offset and trace filter 0, which matches the nodes' default trace id.
    CTextLabel layer(m_bRotateLabels, static_cast<int>(cw * offsetFactor_), false, 0.4, font_);
    layer.SetRect(labelRect_);
    layer.SetCollision(profile, rects_, true, true);
    layer.SetTraceFilter(0);
    const QString format = labelFormat();
    // Width estimates start from one-digit values and never shrink during the loop. Each
    // candidate's estimate is therefore at least that of the widest value seen before it.
    int positionWidth = dc.GetTextExtent(formatNumber(format, 2.0)).width();
    double positionThreshold = 10.0;
    int scanWidth = dc.GetTextExtent(QStringLiteral("2")).width();
    double scanThreshold = 10.0;
    int differenceWidth = dc.GetTextExtent(formatNumber(format, 2.0)).width() + 2 * cw;
    double differenceThreshold = 10.0;
    // Each part grows a character per decade of its value; infinite values stop at the bound.
    auto grow = [cw](double value, double& threshold, int& width) {
        // With width 6, threshold 10 and value 150, there are two rounds: the threshold becomes
        // 1000 and the width grows by 12. A later value of 50 adds nothing, and a NaN never grows
        // the width.
        for (int d = 0; d < kMaxLabelDecades && std::fabs(value) >= threshold; ++d) {
            threshold *= 10;
            width += cw;
        }
    };
    const bool difference = m_bDifferenceLabels && m_nDifferenceMode != 0;
    for (const PeakLabelCandidate& c : candidates) {
        QStringList lines;
        // Difference mode 1 gives the reference minus the position; any other mode gives the
        // position minus the reference.
        const double diff = m_nDifferenceMode == 1 ? m_dReferencePosition - c.position
                                                   : c.position - m_dReferencePosition;
        // Line order: scan number, position, bracketed difference, base peak mass.
        if (m_bScanNumberLabels) lines << QString::number(c.scanNumber);
        if (m_bPositionLabels) lines << formatNumber(format, c.position);
        if (difference) lines << QStringLiteral("(%1)").arg(formatNumber(format, diff));
        if (m_bBasePeakLabels) lines << formatNumber(format, c.basePeakMass);
        grow(c.position, positionThreshold, positionWidth);
        grow(c.scanNumber, scanThreshold, scanWidth);
        grow(diff, differenceThreshold, differenceWidth);
        int width = 0;
        // Base peak masses are sized by the position estimate.
        if (m_bPositionLabels || m_bBasePeakLabels) width = std::max(width, positionWidth);
        if (m_bScanNumberLabels) width = std::max(width, scanWidth);
        if (difference) width = std::max(width, differenceWidth);
        const int half = width / 2;
        // With an offset the label can slide, so it is dropped only when both halves beside the
        // anchor are blocked at its height. Without an offset, its whole width must be free.
        if (profile) {
            const bool blocked = offsetFactor_ != 0.0
                                     ? profile->IsBlocked(c.px - half, c.px, c.py) &&
                                           profile->IsBlocked(c.px, c.px + half, c.py)
                                     : profile->IsBlocked(c.px - half, c.px + half, c.py);
            if (blocked) continue;
        }
        TextLabelNode node;
        node.lines = lines;
        node.x = c.px;
        node.y = c.py;
        // Taller peaks are placed first, so they win the free places.
        node.priority = c.intensity;
        node.xAnchor = 1;
        node.yAnchor = 2;
        node.alignment = 1;
        node.boxed = m_bBoxLabels;
        layer.AddLabel(node);
    }
    layer.Draw(dc);
    lastPeakLabels_ = layer.Placed();
}

void CTrace::DrawProfile(PlotDC& dc, COLORREF color) {
    // The last drawing's labels and candidates are cleared even when nothing is drawn.
    lastPeakLabels_.clear();
    lastCandidates_.clear();
    std::size_t first = 0;
    // Nothing is drawn for an empty trace, for a range after the last point, or for an empty or
    // reversed range.
    if (!points_ || !FindFirstPointAtOrAfter(points_, count_, start_, &first) || end_ - start_ <= 0)
        return;
    const bool metafile = dc.IsMetafile();
    const double yMin = scaling_.yMin, yMax = scaling_.yMax;
    const int left = rect_.left, right = rect_.right, top = rect_.top, bottom = rect_.bottom;
    // The points in range end at the first at or after the range's end (positions ascend).
    // (The search writes 0 when it finds nothing: no point at or after the end means all of
    // them to the last are in range.)
    std::size_t inRange = count_;
    std::size_t after = 0;
    if (FindFirstPointAtOrAfter(points_ + first, count_ - first, end_, &after))
        inRange = first + after;
    const std::size_t n = inRange - first;
    const bool wanted = peakLabelsWanted();
    std::vector<PeakLabelCandidate> candidates;
    std::size_t room = 0;
    if (wanted) {
        // Room for candidates: one per pixel column, capped by the points in range, and at least
        // 10. 5000 points across 800 pixels allow 800; 3 points allow 10.
        room = std::max<std::size_t>(10, std::min<std::size_t>(n, std::max(right - left, 0)));
        candidates.reserve(room);
    }
    // A profile of our own when none was lent, so labels always have one to test against.
    std::optional<CLabelOccupancyMap> ownProfile;
    CLabelOccupancyMap* profile = profile_;
    if (!profile && (userLayer_ || graphLayer_ || wanted)) profile = &ownProfile.emplace();
    if (profile) profile->Reset(left, right, bottom);
    magnify_ = magnification_ && magnification_->HasRanges();
    // The magnification is rewound before each walk over the points that reads magnified values.
    if (magnify_) magnification_->Rewind();
    // Pixel y grows downward, so yScale is negative and larger values get smaller y. An empty
    // intensity span puts every point on the bottom line.
    const double xScale = (right - left) / (end_ - start_);
    const double yScale = yMax != yMin ? (top - bottom) / (yMax - yMin) : 0.0;
    auto pixelY = [&](double y) {
        int py = static_cast<int>((y - yMin) * yScale) + bottom;
        // Only metafile output is clamped to the plot; other output relies on the clip rectangle
        // set below.
        if (metafile) py = std::clamp(py, top, bottom);
        return py;
    };
    drawMarkers(dc, true, yScale, xScale);

    CPeakInfoPens infoPens(peakInfoColors_);
    infoPens.Init(peakInfo_, peakInfoCount_, kDefaultPeakInfoWindow);
    COLORREF penInUse = color;
    dc.SaveState();
    dc.SetPen(color, dc.DevicePenWidth());
    // Printers and metafiles get a margin of 0.02 inch (12 pixels at 600 dpi), other output 1
    // pixel. Metafiles get no clip at all.
    const int margin =
        (dc.IsPrinting() || metafile) ? std::max(1, static_cast<int>(0.02 * dc.LogPixelsY())) : 1;
    if (!metafile)
        dc.IntersectClipRect(left - margin, top - margin, right + margin + 1, bottom + margin + 1);

    // Peak areas under the baselines of line markers with symbols.
    for (const CMarkerList* list : {markers1_, markers2_}) {
        if (!list) continue;
        for (const MarkerNode& m : list->markers()) {
            if (m.style != ZAR_PLOTLib::VXPlot_MarkerStyle_Line || m.traceId != traceId_ ||
                m.symbol == ZAR_PLOTLib::VXPlot_MarkerSymbolType_None)
                continue;
            // The area runs between the trace points nearest the marker's two ends, over a
            // baseline between the marker's own intensities.
            const TracePoint* a = FindNearestPoint(m.startPosition);
            const TracePoint* b = FindNearestPoint(m.endPosition);
            if (a && b) FillPeakArea(dc, a, b, m.startIntensity, m.endIntensity);
        }
    }
    // FillPeakArea walks the magnification by itself, so it is rewound again here, and the pen is
    // set afresh for the trace line.
    dc.SetPen(color, dc.DevicePenWidth());
    if (magnify_) magnification_->Rewind();

    bool firstColumn = true;
    bool rising = false;
    const TracePoint* prevPoint = nullptr;
    int prevPx = 0, prevPy = 0;
    dc.BeginLineBatch();
    // Each column holds the points that share one pixel column, with their highest and lowest
    // values and whether the last point is higher than the first.
    for (const ProfileColumn& column : profileColumns(first, inRange, xScale)) {
        const TracePoint* hiPoint = &points_[column.highest];
        if (infoPens.Active()) {
            // The pen is chosen by the position of the column's last point.
            const COLORREF pen = infoPens.SelectFor(points_[column.end - 1].position, color);
            if (pen != penInUse) {
                dc.SetPen(pen, dc.DevicePenWidth());
                penInUse = pen;
            }
        }
        const int px = left + column.column;
        const int pyMax = pixelY(column.hi);
        const int pyMin = pixelY(column.lo);
        // A single-point column is just its point. A column of several points is a vertical stroke
        // from lo to hi when it rises, and from hi to lo otherwise; the line to the next column
        // starts from the stroke's end.
        int a = pyMax, b = pyMax;
        const bool several = column.end - column.first > 1;
        if (several) {
            if (column.rises) {
                a = pyMin;
                b = pyMax;
            } else {
                a = pyMax;
                b = pyMin;
            }
        }
        if (firstColumn) {
            dc.MoveTo(px, a);
            firstColumn = false;
        } else {
            // The span from the previous column up to this one is raised to the higher of the two
            // tops (the smaller pixel y), so labels avoid the connecting line.
            if (profile) profile->RaiseSpan(prevPx, px, std::min(pyMax, prevPy));
            dc.LineTo(px, a);
        }
        if (several) dc.LineTo(px, b);
        // Only the first column raises its own column here; each later column is covered by
        // RaiseSpan.
        if (profile && firstColumn == false && prevPoint == nullptr)
            profile->RaiseColumn(px, pyMax);

        // A peak is the last column of a rise. Once a column is not higher than the one before,
        // the one before becomes a candidate one pixel above its top. Raw intensities decide: tops
        // 1, 3, 5, 4, 6, 2 give candidates at 5 and 6. A rise still going at the range's end
        // yields no candidate.
        if (wanted || m_bFlagTags) {
            if (prevPoint && hiPoint->intensity > prevPoint->intensity) {
                rising = true;
            } else if (prevPoint && rising) {
                if (prevPoint->intensity >= m_dLabelThreshold && wanted &&
                    candidates.size() < room) {
                    candidates.push_back({prevPoint->intensity, prevPoint->position,
                                          prevPoint->basePeakMass, prevPoint->scanNumber, prevPx,
                                          prevPy - 1});
                }
                rising = false;
            } else if (!prevPoint) {
                rising = true;  // the first column counts as rising from nothing
            }
        }
        prevPoint = hiPoint;
        prevPx = px;
        prevPy = pyMax;
    }
    dc.EndLineBatch();
    dc.RestoreState();
    // Front markers and all labels come after the line, so the profile holds all of the data
    // before any label is placed.
    drawMarkers(dc, false, yScale, xScale);
    drawLabelLayers(dc, profile, yScale, xScale);
    if (wanted) buildAndDrawPeakLabels(dc, candidates, profile);
}

const std::vector<CTrace::ProfileColumn>& CTrace::profileColumns(std::size_t first,
                                                                 std::size_t inRange,
                                                                 double xScale) {
    // Without magnification, the columns depend only on what the key holds; a changed array,
    // generation, range or width rebuilds them.
    const ColumnsKey key{points_, count_, pointsGeneration_, start_, end_, rect_.left, rect_.right};
    // Magnified intensities follow the magnification's ranges, which may change unseen.
    if (!magnify_ && columnsKey_ == key) return columns_;
    // The key is dropped first, so it is valid only once new columns are complete.
    columnsKey_.reset();
    columns_.clear();
    // Once built for a generation of points, the pyramid serves every later drawing of that
    // generation. Until then, each call clears it and checks the point count again.
    if (pyramidGeneration_ != pointsGeneration_) {
        pyramid_.Clear();
        // A few points a column are walked as quickly; many are read through blocks built once,
        // over all the points, for this drawing and those at every zoom that follow. The pass
        // that builds them finds this drawing's columns too.
        const auto columns = static_cast<std::size_t>(std::max(rect_.right - rect_.left, 1));
        // Eight points per column means that 800 columns need at least 6400 points in range.
        if (inRange - first >= kPyramidPointsPerColumn * columns) {
            pyramidGeneration_ = pointsGeneration_;
            // With magnification the blocks are built without columns, because magnified values
            // are taken point by point in appendColumns.
            if (magnify_) {
                pyramid_.Build(points_, count_);
            } else if (pyramid_.Build(points_, count_, {first, inRange, start_, xScale},
                                      columns_)) {
                // inRange is the first point at or after end_, and appendColumns stops only past
                // end_, so this adds just the points lying exactly at end_.
                appendColumns(inRange, count_, inRange, xScale, columns_);  // those at the end
                columnsKey_ = key;
                return columns_;
            }
        }
    }
    const std::size_t n = inRange - first;
    // Columns only come out in order from parts of the points when their numbers never fall.
    const std::size_t threads = magnify_ || !pyramid_.Rising() ? 1 : PartThreads(n);
    const std::size_t parts = PartCount(n, threads, kPointsAColumnsPart);
    // A single part walks from first toward count_, and the walk itself stops past end_.
    if (parts == 1) {
        appendColumns(first, count_, inRange, xScale, columns_);
    } else {
        // Each part starts at the first point of a column, so that the parts find the columns a
        // walk from the first point finds.
        std::vector<std::size_t> bounds(parts + 1, inRange);
        bounds[0] = first;
        for (std::size_t k = 1; k < parts; ++k) {
            // Shares split the points evenly: 100000 points in 4 parts from 0 put the second share
            // at 25000. Each bound moves to the end ColumnEnd finds from the point before its
            // share, and never below the previous bound. The bounds therefore ascend and no column
            // is split.
            const std::size_t share = first + n * k / parts;
            bounds[k] = std::max(bounds[k - 1],
                                 pyramid_.ColumnEnd(points_, share - 1, inRange, start_, xScale));
        }
        std::vector<std::vector<ProfileColumn>> found(parts);
        // Each part writes only its own vector, and the vectors are joined in part order.
        RunParts(parts, threads, [&](std::size_t k) {
            appendColumns(bounds[k], bounds[k + 1], inRange, xScale, found[k]);
        });
        for (const std::vector<ProfileColumn>& part : found)
            columns_.insert(columns_.end(), part.begin(), part.end());
        // As after the pyramid build, the points lying exactly at end_ follow the parts.
        appendColumns(inRange, count_, inRange, xScale, columns_);
    }
    if (!magnify_) columnsKey_ = key;
    return columns_;
}

// Walks from 'from' to 'to', stopping past end_. The pyramid looks for a column's end only when
// the next point shares the column, so a lone point costs one step.
void CTrace::appendColumns(std::size_t from, std::size_t to, std::size_t inRange, double xScale,
                           std::vector<ProfileColumn>& columns) {
    const auto columnOf = [&](std::size_t k) {
        return PixelColumn(points_[k].position, start_, xScale);
    };
    std::size_t i = from;
    while (i < to && points_[i].position <= end_) {
        const int column = columnOf(i);
        // The column's points: found through the blocks' starts (or by doubling and halving
        // without them) between the column's first point and the range's end, so the column
        // numbers of its inner points are never worked out one by one.
        std::size_t j = i + 1;
        if (j < inRange && columnOf(j) == column)
            j = pyramid_.ColumnEnd(points_, j, inRange, start_, xScale);
        // rises compares the raw intensities of the column's first and last points, even with
        // magnification.
        const bool rises = points_[j - 1].intensity > points_[i].intensity;
        if (magnify_) {
            std::size_t highest = i;
            // Magnified extremes are found point by point; highest keeps the first of equal
            // maxima.
            double hi = magnified(points_[i]), lo = hi;
            for (std::size_t k = i + 1; k < j; ++k) {
                const double v = magnified(points_[k]);
                if (v > hi) {
                    hi = v;
                    highest = k;
                }
                lo = std::min(lo, v);
            }
            columns.push_back({column, i, j, highest, hi, lo, rises});
        } else {
            const IntensityExtremes e = pyramid_.Over(points_, i, j);
            columns.push_back({column, i, j, e.highest, e.hi, e.lo, rises});
        }
        i = j;
    }
}

// Fills the area between the trace and a straight baseline from (first, baseStart) to (last,
// baseEnd), keeping only the stretches where the trace lies above the baseline (a smaller pixel
// y).
void CTrace::FillPeakArea(PlotDC& dc, const TracePoint* first, const TracePoint* last,
                          double baseStart, double baseEnd) {
    if (!first || !last || end_ - start_ <= 0.0) return;
    const double yMin = scaling_.yMin, yMax = scaling_.yMax;
    const int left = rect_.left, top = rect_.top, bottom = rect_.bottom;
    const double xScale = (rect_.right - left) / (end_ - start_);
    const double yScale = yMax != yMin ? (top - bottom) / (yMax - yMin) : 0.0;
    auto pixelX = [&](double x) { return left + static_cast<int>((x - start_) * xScale); };
    auto pixelY = [&](double y) { return static_cast<int>((y - yMin) * yScale) + bottom; };
    const int x1 = pixelX(first->position), x2 = pixelX(last->position);
    const int y1 = pixelY(baseStart), y2 = pixelY(baseEnd);
    // Areas outside the range, or less than two pixels wide, are not filled.
    if (first->position > end_ || last->position < start_ || x2 - x1 <= 1) return;
    // The baseline in pixels is y = x * slope + b through both ends; (10, 200) and (20, 180) give
    // slope -2 and b 220.
    const double slope = double(y2 - y1) / (x2 - x1);
    const double b = y1 - x1 * slope;
    auto base = [&](int x) { return static_cast<int>(x * slope + b); };
    QPainterPath path;
    QPointF current(x1, y1);
    path.moveTo(current);
    // Finds where the segment from the last visited point to (px, py) crosses the baseline,
    // rounded by adding 0.5 and truncating. A vertical segment, or one parallel to the baseline,
    // gives the baseline point at px.
    auto crossing = [&](int px, int py) -> QPointF {
        if (current.x() == px) return QPointF(px, base(px));
        const double ts = (py - current.y()) / (px - current.x());
        const double tb = py - px * ts;
        if (slope == ts) return QPointF(px, base(px));  // parallel: no crossing of its own
        const double xr = (tb - b) / (slope - ts);
        return QPointF(static_cast<int>(xr + 0.5), static_cast<int>(xr * ts + tb + 0.5));
    };
    std::optional<bool> inside;
    auto visit = [&](int px, int py) {
        // The first point starts inside when it lies at or above the baseline's start.
        if (!inside) inside = y1 >= py;
        // Inside points above the baseline extend the path. Each crossing ends or starts a stretch
        // at the crossing point, and outside points only move the pen.
        const bool below = py > base(px);
        if (*inside && !below) {
            path.lineTo(px, py);
        } else if (*inside) {
            path.lineTo(crossing(px, py));
            path.moveTo(px, py);
            inside = false;
        } else if (py >= base(px)) {
            path.moveTo(px, py);
        } else {
            path.moveTo(crossing(px, py));
            path.lineTo(px, py);
            inside = true;
        }
        current = QPointF(px, py);
    };
    const std::size_t endIndex = static_cast<std::size_t>(last - points_);
    std::size_t i = static_cast<std::size_t>(first - points_);
    magnify_ = magnification_ && magnification_->HasRanges();
    if (magnify_) magnification_->Rewind();
    // Points are grouped by pixel column with magnified extremes. Each column is visited from lo
    // to hi when its last raw value is higher than its first, and from hi to lo otherwise.
    while (i <= endIndex && i < count_ && points_[i].position <= end_) {
        const int column = static_cast<int>((points_[i].position - start_) * xScale);
        double hi = magnified(points_[i]), lo = hi;
        std::size_t j = i + 1;
        while (j <= endIndex && j < count_ && points_[j].position < end_ &&
               static_cast<int>((points_[j].position - start_) * xScale) == column) {
            const double v = magnified(points_[j]);
            hi = std::max(hi, v);
            lo = std::min(lo, v);
            ++j;
        }
        const int px = left + column;
        if (j - i > 1 && points_[j - 1].intensity > points_[i].intensity) {
            visit(px, pixelY(lo));
            visit(px, pixelY(hi));
        } else if (j - i > 1) {
            visit(px, pixelY(hi));
            visit(px, pixelY(lo));
        } else {
            visit(px, pixelY(hi));
        }
        i = j;
    }
    // The path ends at the baseline's end, and closeSubpath then closes it back to the start of
    // the current stretch.
    path.lineTo(x2, y2);
    path.closeSubpath();
    dc.SaveState();
    // The fill may reach two pixels past the plot on each side.
    dc.IntersectClipRect(left - 2, top - 2, rect_.right + 3, bottom + 3);
    dc.FillPath(path, 0x02C0C0C0);
    dc.RestoreState();
}

void CTrace::DrawSticks(PlotDC& dc, COLORREF normal, COLORREF flag1, COLORREF flag2,
                        COLORREF flag3) {
    lastPeakLabels_.clear();
    lastCandidates_.clear();
    std::size_t first = 0;
    if (!points_ || !FindFirstPointAtOrAfter(points_, count_, start_, &first)) return;
    std::size_t n = 0;
    // n counts the points from start_ up to but excluding end_; the walk below uses the same
    // bounds.
    for (std::size_t i = first; i < count_ && points_[i].position < end_; ++i) ++n;
    const double yMin = scaling_.yMin, yMax = scaling_.yMax;
    if (n == 0 || yMax - yMin <= 0 || end_ - start_ <= 0) return;
    const int left = rect_.left, right = rect_.right, top = rect_.top, bottom = rect_.bottom;
    // Sticks always test their labels against a profile: a local one when none was lent.
    std::optional<CLabelOccupancyMap> ownProfile;
    CLabelOccupancyMap* profile = profile_ ? profile_ : &ownProfile.emplace();
    profile->Reset(left, right, bottom);
    const bool wanted = peakLabelsWanted();
    std::vector<PeakLabelCandidate> candidates;
    // The same room rule as in DrawProfile, with no room when no labels are wanted.
    const std::size_t room =
        wanted ? std::max<std::size_t>(10, std::min<std::size_t>(n, std::max(right - left, 0))) : 0;
    candidates.reserve(room);
    magnify_ = magnification_ && magnification_->HasRanges();
    if (magnify_) magnification_->Rewind();
    const double xScale = (right - left) / (end_ - start_);
    const double yScale = (top - bottom) / (yMax - yMin);
    drawMarkers(dc, true, yScale, xScale);

    // Flag tags get a layer of their own, without offset or leader and with little spacing, placed
    // in order of stick height.
    CTextLabel tags(false, 0, false, 0.1, font_);
    CPeakInfoPens infoPens(peakInfoColors_);
    infoPens.Init(peakInfo_, peakInfoCount_, kDefaultPeakInfoWindow);
    const int penWidth = dc.DevicePenWidth();
    COLORREF current = normal;
    dc.SaveState();
    dc.SetPen(normal, penWidth);
    const int tagRaise = font_ ? static_cast<int>(font_->measuredHeight * kTagHeightFactor) : 0;
    std::size_t i = first;
    while (i < count_ && points_[i].position < end_) {
        // Zero-intensity points draw no stick and start no column.
        if (points_[i].intensity == 0.0) {
            ++i;
            continue;
        }
        const int column = static_cast<int>((points_[i].position - start_) * xScale);
        const TracePoint* best = &points_[i];
        double hi = magnified(points_[i]);
        // A column that holds a matched peak shows the match's colour, also where a taller or
        // later peak (an isotope peak beside its ion) shares the column.
        COLORREF infoPen = kUnsetPenColor;
        double infoHeight = 0.0;
        const auto takeInfoPen = [&](const TracePoint& p, double height) {
            if (!infoPens.Active() || p.intensity == 0.0) return;
            const COLORREF c = infoPens.SelectFor(p.position, kUnsetPenColor);
            // A colour is taken when it is the column's first match, or when its point stands
            // taller than the previous match's point; on a tie the earlier match stays.
            if (c == kUnsetPenColor || (infoPen != kUnsetPenColor && height <= infoHeight)) return;
            infoPen = c;
            infoHeight = height;
        };
        takeInfoPen(points_[i], hi);
        std::size_t j = i + 1;
        while (j < count_ && points_[j].position < end_ &&
               static_cast<int>((points_[j].position - start_) * xScale) == column) {
            const double v = magnified(points_[j]);
            takeInfoPen(points_[j], v);
            // The stick stands for the tallest magnified point, first among equals; that point's
            // flags pick the tag and colour.
            if (v > hi) {
                hi = v;
                best = &points_[j];
            }
            ++j;
        }
        i = j;
        const int px = left + column;
        int py = static_cast<int>((hi - yMin) * yScale) + bottom;
        // Values above the plot are cut at its top. A stick whose top falls below the bottom is
        // not drawn and leaves no tag or candidate.
        if (py < top) py = top;
        if (py > bottom) continue;
        profile->RaiseColumn(px, py);
        COLORREF pen = normal;
        QString tag;
        if (best->flags & kFlagFirst) {
            pen = flag1;
            tag = QStringLiteral("S");
        } else if (best->flags & kFlagSecond) {
            pen = flag2;
            tag = QStringLiteral("R");
        } else if (best->flags & kFlagThird) {
            pen = flag3;
            tag = QStringLiteral("E");
        }
        // A matched colour overrides the flag colours.
        if (infoPen != kUnsetPenColor) pen = infoPen;
        if (pen != current) {
            dc.SetPen(pen, penWidth);
            current = pen;
        }
        // The stick ends one pixel short of py, and tags and candidates anchor at that pixel.
        dc.Line(px, bottom, px, py - 1);
        if (!tag.isEmpty() && m_bFlagTags) {
            TextLabelNode node;
            node.lines = {tag};
            node.x = px;
            node.y = py - 1;
            node.priority = hi;
            tags.AddLabel(node);
            // A tagged stick's candidate is lifted by tagRaise so that its peak label does not sit
            // on the tag.
            py += tagRaise;
        }
        // Every drawn stick that is tall enough becomes a candidate; sticks need no peak
        // detection.
        if (wanted && hi >= m_dLabelThreshold && candidates.size() < room)
            candidates.push_back(
                {hi, best->position, best->basePeakMass, best->scanNumber, px, py - 1});
    }
    dc.RestoreState();
    drawMarkers(dc, false, yScale, xScale);
    drawLabelLayers(dc, profile, yScale, xScale);
    // Tags come after the user and graph layers and before the peak labels. They always test
    // against the profile, and against the rects only when a list is lent.
    if (m_bFlagTags && tags.size() > 0) {
        tags.SetRect(labelRect_);
        tags.SetCollision(profile, rects_, true, rects_ != nullptr);
        tags.Draw(dc);
    }
    if (wanted) buildAndDrawPeakLabels(dc, candidates, profile);
}

void CChroTrace::DrawImpl(PlotDC& dc) {
    // A single point cannot make a line: it is drawn as a stick.
    if (m_nStyle == 0 && count_ != 1)
        DrawProfile(dc, m_lineColor);
    else
        DrawSticks(dc, m_lineColor, m_lineColor, 0x02000000, 0x02000000);
}

CSpecTrace::CSpecTrace() = default;
CSpecTrace::~CSpecTrace() = default;

// The added set is owned through a unique_ptr, so the returned reference stays valid as more sets
// are added. It takes the range and scaling current at this call.
CSpecAddedTrace& CSpecTrace::AddDataSet(const TracePoint* points, std::size_t count, double first,
                                        double last) {
    added_.push_back(std::make_unique<CSpecAddedTrace>());
    CSpecAddedTrace& set = *added_.back();
    set.SetPoints(points, count);
    set.SetXExtent(first, last);
    set.SetRange(start_, end_);
    set.SetScaling(scaling_);
    return set;
}

// Index 0 is this trace, and 1 up to the number of added sets are those sets in the order they
// were added; any other index gives null.
CTrace* CSpecTrace::GetDataSet(int index) {
    if (index == 0) return this;
    if (index < 1 || index > static_cast<int>(added_.size())) return nullptr;
    return added_[static_cast<std::size_t>(index - 1)].get();
}

// Each added set takes this trace's display settings right before it draws, and draws in this
// trace's style.
void CSpecTrace::DrawImpl(PlotDC& dc) {
    drawDataSet(dc, *this);
    for (const auto& set : added_) {
        shareSettingsWith(*set);
        set->drawDataSet(dc, *this);
    }
}

// style supplies the style and colours, and this object its points: an added set passes the main
// trace. A style outside 0 to 2 draws nothing.
void CSpecTrace::drawDataSet(PlotDC& dc, const CSpecTrace& style) {
    switch (style.m_nStyle) {
        case 0:
            // A spectrum of one point is a stick even in profile style.
            if (style.count_ == 1)
                DrawSticks(dc, style.m_stickColors[0], style.m_stickColors[1],
                           style.m_stickColors[2], style.m_stickColors[3]);
            else
                DrawProfile(dc, style.m_profileColor);
            break;
        case 1:
            DrawSticks(dc, style.m_stickColors[0], style.m_stickColors[1], style.m_stickColors[2],
                       style.m_stickColors[3]);
            break;
        case 2:
            // DrawShade reads the shade colours of the object drawing, so they are copied from
            // style first.
            m_shadeEmpty = style.m_shadeEmpty;
            m_shadeFull = style.m_shadeFull;
            DrawShade(dc);
            break;
        default:
            break;
    }
}

// Draws one white-filled symbol per point in range, skipping points whose pixel lies outside the
// plot rect.
void CTraceKind3::DrawImpl(PlotDC& dc) {
    std::size_t i = 0;
    if (!points_ || !FindFirstPointAtOrAfter(points_, count_, start_, &i) || end_ - start_ <= 0.0)
        return;
    const double yMin = scaling_.yMin, yMax = scaling_.yMax;
    const double xScale = (rect_.right - rect_.left) / (end_ - start_);
    const double yScale = yMax != yMin ? (rect_.top - rect_.bottom) / (yMax - yMin) : 0.0;
    const int size = symbolSize(dc);
    magnify_ = magnification_ && magnification_->HasRanges();
    if (magnify_) magnification_->Rewind();
    dc.SaveState();
    dc.SetPen(m_color, dc.DevicePenWidth());
    dc.SetBrush(RGBRef(255, 255, 255));
    for (; i < count_ && points_[i].position <= end_; ++i) {
        const int px = rect_.left + static_cast<int>((points_[i].position - start_) * xScale);
        const int py = static_cast<int>((magnified(points_[i]) - yMin) * yScale) + rect_.bottom;
        if (px < rect_.left || px > rect_.right || py < rect_.top || py > rect_.bottom) continue;
        DrawMarkerSymbol(m_nSymbol, dc, px, py, size);
    }
    dc.RestoreState();
}

// Finds the first point, from max(first in range, index) onward, whose symbol square of half
// symbolSize around it holds (x, y). Passing a found index plus one finds the next hit. The y
// scale comes from the given yMin and yMax, and on a miss the position and intensity stay 0.
bool CTraceKind3::HitTestPoint(const PlotDC& dc, int x, int y, double yMin, double yMax,
                               double& position, double& intensity, std::size_t& index) {
    position = intensity = 0.0;
    if (!points_ || end_ - start_ <= 0.0 || index > count_) return false;
    std::size_t first = 0;
    if (!FindFirstPointAtOrAfter(points_, count_, start_, &first)) return false;
    const double xScale = (rect_.right - rect_.left) / (end_ - start_);
    const double yScale = yMax != yMin ? (rect_.top - rect_.bottom) / (yMax - yMin) : 0.0;
    const int half = symbolSize(dc) / 2;
    magnify_ = magnification_ && magnification_->HasRanges();
    if (magnify_) magnification_->Rewind();
    for (std::size_t i = std::max(first, index); i < count_ && points_[i].position <= end_; ++i) {
        const int px = rect_.left + static_cast<int>((points_[i].position - start_) * xScale);
        const int py = static_cast<int>((magnified(points_[i]) - yMin) * yScale) + rect_.bottom;
        if (std::abs(x - px) <= half && std::abs(y - py) <= half) {
            position = points_[i].position;
            intensity = points_[i].intensity;
            index = i;
            return true;
        }
    }
    return false;
}

// Mixes each channel linearly from m_shadeEmpty to m_shadeFull by m's share of the intensity span,
// capped at 1. A span of 100 and m of 25 give a quarter, so channels of 0 and 200 mix to 50. A
// zero span gives the empty colour.
COLORREF CSpecTrace::ShadeColor(double m) const {
    const double span = scaling_.yMax - scaling_.yMin;
    const double f = span > 0.0 ? std::min(m / span, 1.0) : 0.0;
    auto mix = [f](int e, int u) { return static_cast<int>(e + f * (u - e)) & 0xFF; };
    return PaletteRGB(mix(GetRValue(m_shadeEmpty), GetRValue(m_shadeFull)),
                      mix(GetGValue(m_shadeEmpty), GetGValue(m_shadeFull)),
                      mix(GetBValue(m_shadeEmpty), GetBValue(m_shadeFull)));
}

// Paints the plot in cells one position unit wide, centred on whole numbers, each shaded by its
// tallest magnified point.
void CSpecTrace::DrawShade(PlotDC& dc) {
    const int left = rect_.left, right = rect_.right, top = rect_.top, bottom = rect_.bottom;
    std::size_t i = 0;
    const bool hasPoint = FindFirstPointAtOrAfter(points_, count_, start_, &i) != nullptr;
    // No scale (an empty intensity or position span) or no data: one empty band.
    if (!hasPoint || scaling_.yMax - scaling_.yMin <= 0.0 || end_ - start_ <= 0.0) {
        dc.FillRect(left, top, right + 1, bottom + 1, m_shadeEmpty);
        return;
    }
    // The first cell ends half a unit past the rounded start. Start 99.7 gives x0 = 100; with end
    // 102.2, cells end at 100.5, 101.5 and 102.5, and the last one ends the walk.
    const double x0 = static_cast<int>(start_ + 0.5);
    if (x0 - 0.5 >= end_) return;
    magnify_ = magnification_ && magnification_->HasRanges();
    if (magnify_) magnification_->Rewind();
    const double xScale = (right - left) / (end_ - start_);
    int cellLeft = left;
    double upper = x0 + 0.5;
    while (i < count_) {
        double m = 0.0;
        // A cell without points has m = 0 and takes the empty colour.
        while (i < count_ && points_[i].position < upper) {
            m = std::max(m, magnified(points_[i]));
            ++i;
        }
        const int cellRight =
            std::min(static_cast<int>((upper - start_) * xScale + left) + 1, right + 1);
        dc.FillRect(cellLeft, top, cellRight, bottom + 1, ShadeColor(m));
        cellLeft = cellRight;
        if (upper >= end_) return;
        upper += 1.0;
    }
    // When the points run out before end_, the rest of the plot is painted in the empty colour.
    if (cellLeft < right + 1) dc.FillRect(cellLeft, top, right + 1, bottom + 1, m_shadeEmpty);
}

}  // namespace zar::plot
