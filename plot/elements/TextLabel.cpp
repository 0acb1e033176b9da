/*
 * Places and draws a layer of text labels so that they avoid the plotted data, given as a
 * clearance profile, and each other, given as a list of occupied rectangles. DrawImpl walks
 * labels_ in priority order and passes each label through SizeBox, StartBox, SetAboveData and
 * FindFreePlace, which share one Placement. A label that fails any of these steps is left out.
 * Each placed box, and any leader or pointer that DrawMarks registers, goes into the occupied
 * list, so later labels of lower priority move around it. The setters and MapPositions take effect
 * at the next drawing.
 */
#include "plot/elements/TextLabel.h"

#include <algorithm>
#include <cmath>

namespace zar::plot {

// A negative offset becomes 0, as in SetOffset. An offset of 0 turns off the sideways search, the
// upward search and the shifted clearances in SetAboveData.
CTextLabel::CTextLabel(bool rotate, int offset, bool alwaysLeader, double spacingFactor,
                       PlotFont* font)
    : rotate_(rotate),
      offset_(std::max(offset, 0)),
      alwaysLeader_(alwaysLeader),
      spacing_(spacingFactor),
      font_(font) {}

// Keeps labels_ in descending priority, the order DrawImpl places them in. With priorities 5, 3,
// 3, 1, a new 3 goes before the first 3, giving 5, 3 (new), 3, 3, 1.
void CTextLabel::AddLabel(const TextLabelNode& label) {
    auto it = std::find_if(labels_.begin(), labels_.end(),
                           [&](const TextLabelNode& n) { return n.priority <= label.priority; });
    labels_.insert(it, label);
}

// Both ends are inclusive. A traceId of -1 matches labels of every trace.
void CTextLabel::RemoveLabelsInRange(double start, double end, std::int32_t traceId) {
    labels_.remove_if([&](const TextLabelNode& n) {
        return n.dataX >= start && n.dataX <= end && (traceId == -1 || n.traceId == traceId);
    });
}

// A traceId of -1 clears the labels of all traces at once.
void CTextLabel::RemoveLabels(std::int32_t traceId) {
    if (traceId == -1)
        labels_.clear();
    else
        labels_.remove_if([&](const TextLabelNode& n) { return n.traceId == traceId; });
}

// Counts only the labels placed above the graph; 0 when there are none.
int CTextLabel::GetMaxAboveGraphLines() const {
    int most = 0;
    for (const TextLabelNode& n : labels_)
        if (n.aboveGraph) most = std::max(most, static_cast<int>(n.lines.size()));
    return most;
}

// Measures in characters (QString length), not pixels; 0 for an empty layer.
int CTextLabel::GetLongestLine() const {
    int longest = 0;
    for (const TextLabelNode& n : labels_)
        for (const QString& line : n.lines)
            longest = std::max(longest, static_cast<int>(line.size()));
    return longest;
}

// Pixels are truncated toward zero after scaling. With a negative yScale, as the traces pass it,
// larger values land higher. The magnification factor scales intensities only, and pointer
// positions are mapped only for labels that have a pointer.
void CTextLabel::MapPositions(double yScale, double yMin, int bottom, double xScale, double xStart,
                              int left, const CZoomFactorLabel* magnification) {
    const bool magnify = magnification && magnification->HasRanges();
    for (TextLabelNode& n : labels_) {
        const double f = magnify ? magnification->FactorAt(n.dataX) : 1.0;
        n.x = static_cast<int>((n.dataX - xStart) * xScale) + left;
        n.y = static_cast<int>((n.dataY * f - yMin) * yScale) + bottom;
        if (n.pointer) {
            const double pf = magnify ? magnification->FactorAt(n.pointerDataX) : 1.0;
            n.pointerX = static_cast<int>((n.pointerDataX - xStart) * xScale) + left;
            n.pointerY = static_cast<int>((n.pointerDataY * pf - yMin) * yScale) + bottom;
        }
    }
}

// Sizes count both edge pixels. The box is only moved, never resized: with bounds 0..99 and a box
// 90..109 (20 pixels), the box becomes 80..99. After the size test, one shift per axis always
// brings the box inside.
bool CTextLabel::FitIntoBounds(const ElementRect& b, int& left, int& right, int& top, int& bottom) {
    if (right - left + 1 > b.right - b.left + 1 || bottom - top + 1 > b.bottom - b.top + 1)
        return false;
    if (left < b.left) {
        right += b.left - left;
        left = b.left;
    } else if (right > b.right) {
        left -= right - b.right;
        right = b.right;
    }
    if (top < b.top) {
        bottom += b.top - top;
        top = b.top;
    } else if (bottom > b.bottom) {
        top -= bottom - b.bottom;
        bottom = b.bottom;
    }
    return true;
}

// What a drawing measures once, from the font's cell.
struct CTextLabel::Metrics {
    int cw = 0;     // cell width
    int ch = 0;     // cell height: one line
    int gap = 0;    // between a box's last baseline and its bottom
    int tick = 0;   // how far a leader reaches past its ends
    int third = 0;  // a third of a line: where a turned line's baseline stands
    int step = 0;   // a sideways move of the search
    int raise = 0;  // an upward move of the search
};

// One label's box while it is placed, and how it was placed.
struct CTextLabel::Placement {
    int lineCount = 0;
    int widest = 0;  // the longest line's extent
    bool turned = false;
    int width = 0;
    int height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    bool atPosition = false;  // a user's label at its position: the data beside it do not count
    int dataTop = 0;          // the data's top at the anchor
    int lowest = 0;           // the lowest bottom the search may raise the box to
    bool raisable = false;
    int shift = 0;  // sideways, from the box first tried
    int mid = 0;    // the middle of the box where it was placed
};

// A profile is consulted only when SetCollision enabled it and also lent one.
bool CTextLabel::UsesProfile() const {
    return useProfile_ && profile_;
}

// Without a PlotFont the cell is the extent of the letter O in the selected font. For that reason
// DrawImpl measures after CreateFontForDC and before it selects any turned font.
CTextLabel::Metrics CTextLabel::Measure(PlotDC& dc) const {
    Metrics m;
    m.cw = font_ ? font_->measuredWidth : dc.GetTextExtent(QStringLiteral("O")).width();
    m.ch = font_ ? font_->measuredHeight : dc.GetTextExtent(QStringLiteral("O")).height();
    // A cell height of 20 gives a gap of 5 with an offset and 4 without. The tick, step and raise
    // have floors of 1, 3 and 5 pixels, so small fonts still move.
    m.gap = offset_ != 0 ? static_cast<int>(m.ch * 0.25) : static_cast<int>(m.ch * 0.2);
    m.tick = std::max(1, m.ch / 15);
    m.third = m.ch / 3;
    m.step = std::max(3, m.cw / 3);
    m.raise = std::max(5, m.ch / 2);
    return m;
}

// widest accumulates into p, so each label needs a fresh Placement.
bool CTextLabel::SizeBox(PlotDC& dc, const TextLabelNode& label, const Metrics& m,
                         Placement& p) const {
    for (const QString& line : label.lines)
        p.widest = std::max(p.widest, dc.GetTextExtent(line).width());
    p.lineCount = static_cast<int>(label.lines.size());
    // A label with no lines, or with only empty lines, is skipped.
    if (p.lineCount == 0 || p.widest == 0) return false;
    p.turned = rotate_ || (font_ && label.rotated);
    if (!p.turned) {
        p.height = m.ch * p.lineCount;
        // A horizontal box gets a margin of spacing_ cells on each side. A cell width of 6 with
        // spacing 0.4 adds 4 pixels (2 * 6 * 0.4 = 4.8, truncated).
        p.width = static_cast<int>(2 * m.cw * spacing_) + p.widest;
    } else {
        // A turned box swaps the roles: each line takes one cell height across, and the text
        // length plus two gaps runs upward.
        p.width = m.ch * p.lineCount;
        p.height = p.widest + 2 * m.gap;
    }
    return true;
}

bool CTextLabel::StartBox(const TextLabelNode& label, Placement& p) const {
    const int x = label.x;
    const int y = label.y;
    // A label that may move, or always has a leader, belongs to an anchor inside the plot.
    if (offset_ != 0 || alwaysLeader_) {
        // The anchor's x must lie strictly inside the profile's First and Last, or else strictly
        // inside the rect. Its y may lie on the top or bottom edge.
        const bool insideColumns = UsesProfile() ? (x > profile_->First() && x < profile_->Last())
                                                 : (x > rect_.left && x < rect_.right);
        if (!insideColumns || y < rect_.top || y > rect_.bottom) return false;
    }
    // Anchor 0 puts the left or top edge at the anchor, 1 centres the box, and 2 puts the right or
    // bottom edge there. With the defaults (centre, bottom), the box stands on the anchor.
    p.left = label.xAnchor == 0 ? x : label.xAnchor == 1 ? x - p.width / 2 : x - p.width;
    p.right = p.left + p.width;
    p.top = label.yAnchor == 0 ? y : label.yAnchor == 1 ? y - p.height / 2 : y - p.height;
    p.bottom = p.top + p.height;
    // A user's label (a layer that keeps its labels inside) at its position stands just
    // above the data at its anchor (the marked peak), inside the bounds; the data beside it
    // do not push it away, or it would never be drawn there.
    p.atPosition = keepInside_ && !label.aboveGraph;
    // This only moves the box up. A box whose bottom already lies at or above the clearance at the
    // anchor column stays where it is.
    if (p.atPosition && UsesProfile()) {
        const int clearance = profile_->GetClearance(x, x);
        if (p.bottom > clearance) {
            p.top -= p.bottom - clearance;
            p.bottom = clearance;
        }
    }
    // Only a box whose anchor lies inside the rect is forced inside. A box with an outside anchor
    // is kept as it is.
    const bool anchorInside =
        x >= rect_.left && x <= rect_.right && y >= rect_.top && y <= rect_.bottom;
    return !(keepInside_ && anchorInside &&
             !FitIntoBounds(rect_, p.left, p.right, p.top, p.bottom));
}

// Every label starts with dataTop at its own bottom. A label that is not above the graph therefore
// counts as sitting at its data, and needs a leader only when it is shifted or alwaysLeader_ is
// set.
bool CTextLabel::SetAboveData(const TextLabelNode& label, const Metrics& m, Placement& p) const {
    p.dataTop = p.bottom;
    p.lowest = 0;
    p.raisable = false;
    if (!label.aboveGraph || !UsesProfile()) return true;
    const int x = label.x;
    p.dataTop = profile_->GetClearance(x, x);
    int best = profile_->GetClearance(p.left, p.right);
    p.lowest = best;
    // The places the search may move the box to, either side.
    const auto lookAt = [&](int shift) {
        const int c = profile_->GetClearance(p.left + shift, p.right + shift);
        best = std::max(best, c);
        p.lowest = std::min(p.lowest, c);
    };
    // With offset 10 and step 3, the shifts looked at are 3, 6, 9, 12 and -3, -6, -9, -12. The
    // last step may pass the offset, and FindFreePlace's search does the same.
    if (offset_ != 0) {
        for (int s = m.step;; s += m.step) {
            lookAt(s);
            if (s >= offset_) break;
        }
        for (int s = -m.step;; s -= m.step) {
            lookAt(s);
            if (s <= -offset_) break;
        }
    }
    // The box never stands lower than the data at its own anchor. best is the largest clearance
    // over every place the search may try. lowest is the smallest, and FindFreePlace raises the
    // box no further than that.
    p.bottom = std::min(p.dataTop, best);
    // There is no room when the bottom would reach the plot's top edge.
    if (p.bottom <= rect_.top) return false;
    p.top = p.bottom - p.height;
    // When the bottom already equals lowest, there is nowhere further to raise the box.
    p.raisable = p.bottom != p.lowest;
    return true;
}

bool CTextLabel::IsFree(const TextLabelNode& label, const Metrics& m,
                        const COccupiedRectList& rects, const Placement& p) const {
    // Only the horizontal edges are shifted; top and bottom already hold any raise.
    const int cl = p.left + p.shift, cr = p.right + p.shift;
    bool blocked =
        cl < rect_.left || cr > rect_.right || p.top < rect_.top || p.bottom > rect_.bottom;
    // A user's label at its position is not tested against the data profile, only against the
    // bounds and the placed labels.
    if (!blocked && UsesProfile() && !p.atPosition) blocked = profile_->IsBlocked(cl, cr, p.bottom);
    if (!blocked && useRects_) blocked = rects.Overlaps(cl, cr, p.top, p.bottom);
    if (blocked) return false;
    // This is the exact negation of the leader test in DrawMarks, so each box is tested with the
    // leader it will be drawn with.
    const bool noLeader = !alwaysLeader_ && p.shift == 0 && (p.bottom == p.dataTop || offset_ == 0);
    if (noLeader) return true;
    // The leader from the anchor to the box must pass free too.
    const int x = label.x;
    // The leader spans from a tick above the anchor to a tick below the text's baseline level
    // (bottom minus gap).
    const int ly1 = label.y - m.tick, ly2 = p.bottom - m.gap + m.tick;
    bool leaderBlocked = false;
    if (UsesProfile()) {
        const int a = std::min(x, p.mid), b = std::max(x, p.mid);
        // The profile is tested at the leader's mid height. For a span wider than one pixel, its
        // two end columns are left out.
        leaderBlocked = b - a <= 1 ? profile_->IsBlocked(a, b, (ly1 + ly2) / 2)
                                   : profile_->IsBlocked(a + 1, b - 1, (ly1 + ly2) / 2);
    }
    if (!leaderBlocked && useRects_)
        leaderBlocked = rects.Overlaps(std::min(x, p.mid), std::max(x, p.mid), std::min(ly1, ly2),
                                       std::max(ly1, ly2));
    return !leaderBlocked;
}

bool CTextLabel::FindFreePlace(const TextLabelNode& label, const Metrics& m,
                               const COccupiedRectList& rects, Placement& p) const {
    // Search sideways, then upwards, for a free place.
    p.shift = 0;
    bool movingRight = true;
    const bool searching = offset_ != 0;
    // The guard bounds the loop; each round tries one place.
    for (int guard = 0; guard < 10000; ++guard) {
        p.mid = (p.left + p.shift + p.right + p.shift) / 2;
        if (IsFree(label, m, rects, p)) return true;
        if (!searching) return false;
        if (movingRight) {
            if (p.shift < offset_) {
                p.shift += m.step;
                continue;
            }
            // Past the offset on the right, the left side starts one step from the centre.
            movingRight = false;
            p.shift = -m.step;
            continue;
        }
        if (p.shift > -offset_) {
            p.shift -= m.step;
            continue;
        }
        // Once both sides are tried, the whole box rises by one raise step and the search restarts
        // at shift 0. The bottom is clamped at lowest, after which the next sweep is the last. For
        // example, bottom 100, lowest 88 and raise 5 give 95, 90, then 88.
        if (!p.raisable) return false;
        p.bottom -= m.raise;
        if (p.bottom <= p.lowest) {
            p.bottom = p.lowest;
            p.raisable = false;
        }
        p.top = p.bottom - p.height;
        p.shift = 0;
        movingRight = true;
    }
    return false;
}

void CTextLabel::DrawLines(PlotDC& dc, const TextLabelNode& label, const Metrics& m,
                           const Placement& p) const {
    const int n = p.lineCount;
    // Lines stack upward from the bottom, the last line's baseline a gap above it. With 2 lines,
    // cell height 15, gap 3 and bottom 100, the baselines are 82 and 97.
    if (!p.turned) {
        dc.SetTextAlign(TA_BASELINE | (label.alignment == 0   ? TA_LEFT
                                       : label.alignment == 1 ? TA_CENTER
                                                              : TA_RIGHT));
        // startX follows the alignment within a column as wide as the widest line and centred on
        // mid. Left-aligned lines therefore start at the widest line's left edge.
        const int startX = label.alignment == 0   ? p.mid - p.widest / 2
                           : label.alignment == 1 ? p.mid
                                                  : p.mid + p.widest / 2;
        for (int i = 0; i < n; ++i)
            dc.TextOut(startX, p.bottom - (n - i - 1) * m.ch - m.gap, label.lines[i]);
        return;
    }
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    for (int i = 0; i < n; ++i) {
        // Turned lines stand side by side, centred on mid and moved by third. With 3 lines and
        // cell height 15, the offsets are -15, 0 and 15, each plus 5.
        const int lx = i * m.ch - ((n - 1) * m.ch) / 2 + p.mid + m.third;
        const int lw = dc.GetTextExtent(label.lines[i]).width();
        // Turned text runs upward from bottom minus gap. Centred and right alignment start it
        // higher by half of, or all of, its difference to the widest line.
        int ly = p.bottom - m.gap;
        if (label.alignment == 1)
            ly -= (p.widest - lw) / 2;
        else if (label.alignment == 2)
            ly -= p.widest - lw;
        dc.TextOut(lx, ly, label.lines[i]);
    }
}

bool CTextLabel::DrawMarks(PlotDC& dc, const TextLabelNode& label, const Metrics& m,
                           COccupiedRectList& rects, const Placement& p) const {
    const int x = label.x;
    const int y = label.y;
    const bool leader = alwaysLeader_ || p.shift != 0 || (offset_ != 0 && p.bottom != p.dataTop);
    if (leader) {
        dc.Line(x, y - m.tick, p.mid, p.bottom - m.gap + m.tick);
        // Only leaders of shifted boxes are registered as occupied. A leader straight below a
        // raised box is not registered.
        if (p.shift != 0)
            rects.Add(std::min(x, p.mid), std::max(x, p.mid),
                      std::min(y - m.tick, p.bottom - m.gap + m.tick),
                      std::max(y - m.tick, p.bottom - m.gap + m.tick));
    }
    if (label.boxed || boxAll_) {
        // With an offset, the frame's bottom ends where the leader ends, a tick below the text's
        // baseline level, instead of at the box bottom.
        const int b = offset_ != 0 ? p.bottom - m.gap + m.tick : p.bottom;
        // The frame is inset one pixel on the left and on the right.
        dc.MoveTo(p.left + 1, p.top);
        dc.LineTo(p.right - 1, p.top);
        dc.LineTo(p.right - 1, b);
        dc.LineTo(p.left + 1, b);
        dc.LineTo(p.left + 1, p.top);
    }
    // A pointer is drawn only for a label without a leader, and only when its bounding rectangle
    // is free of data and labels. It is then registered, so later labels avoid it.
    if (label.pointer && !leader) {
        const int pl = std::min(x, label.pointerX), pr = std::max(x, label.pointerX);
        const int pt = std::min(y, label.pointerY), pb = std::max(y, label.pointerY);
        const bool free = !(UsesProfile() && profile_->IsBlocked(pl, pr, pb)) &&
                          !(useRects_ && rects.Overlaps(pl, pr, pt, pb));
        if (free) {
            dc.Line(x, y, label.pointerX, label.pointerY);
            rects.Add(pl, pr, pt, pb);
        }
    }
    return leader;
}

void CTextLabel::DrawImpl(PlotDC& dc) {
    // placed_ describes only the latest drawing; it is emptied even when there are no labels.
    placed_.clear();
    if (labels_.empty()) return;
    dc.SaveState();
    // The dotted pen serves leaders, frames and pointers; the text uses the DC's text colour.
    dc.SetPen(leaderColor_, dc.DevicePenWidth(), PS_DOT);
    if (font_) font_->CreateFontForDC(dc);
    const Metrics m = Measure(dc);
    COccupiedRectList ownRects;
    // Labels avoid a lent list, which may hold other layers' boxes; otherwise they avoid only each
    // other within this drawing.
    COccupiedRectList& rects = rects_ ? *rects_ : ownRects;
    const DCFont horizontal = dc.Font();
    DCFont vertical = horizontal;
    // Escapement is counted in tenths of a degree, so adding 900 turns the text by 90 degrees.
    vertical.escapement += 900;
    if (rotate_) dc.SelectFont(vertical);

    for (const TextLabelNode& label : labels_) {
        // Only labels whose trace id equals the filter exactly are drawn; the default filter is 0.
        if (label.traceId != traceFilter_) continue;
        Placement p;
        if (!SizeBox(dc, label, m, p)) continue;
        // A label turned on its own is turned for its own lines only.
        const bool turnAlone = p.turned && !rotate_;
        if (turnAlone) dc.SelectFont(vertical);
        const bool placed =
            StartBox(label, p) && SetAboveData(label, m, p) && FindFreePlace(label, m, rects, p);
        if (placed) {
            // The shift is folded into the box before it is registered and drawn. DrawLines and
            // DrawMarks then see the final position, while p.shift still tells DrawMarks that a
            // leader is due.
            p.left += p.shift;
            p.right += p.shift;
            rects.Add(p.left, p.right, p.top, p.bottom);
            DrawLines(dc, label, m, p);
        }
        // The horizontal font is selected again before the marks are drawn and the next label is
        // sized.
        if (turnAlone) dc.SelectFont(horizontal);
        if (!placed) continue;
        const bool leader = DrawMarks(dc, label, m, rects, p);
        placed_.push_back({{p.left, p.top, p.right, p.bottom}, label.lines, leader});
    }
    dc.RestoreState();
}

}  // namespace zar::plot
