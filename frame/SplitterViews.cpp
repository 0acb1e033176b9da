/*
 * Describes each main-frame layout as a table of panes with percentage shares, and builds a
 * CSplitterLayoutView from one. A pane is a nested layout, a view the factory makes, or the trace
 * pane taken from the layout being replaced. The splitter's sizes are set again on every resize,
 * so the shares hold whatever the user dragged. Panes are initialised once, through
 * OnInitialUpdate after construction, and a taken-over pane is never initialised again.
 */
#include "frame/SplitterViews.h"

#include "frame/ViewFactory.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zar {

// The multiplication is done in long long so that a large extent times a percentage cannot
// overflow int; a zero or negative cy gives zero rows. Example: cy 333 with 25, 45 and 30 gives
// 83, 149 and 99.
std::vector<int> SplitterRowHeights(int cy, const std::vector<int>& percents) {
    std::vector<int> rows;
    rows.reserve(percents.size());
    for (int p : percents)
        rows.push_back(cy > 0 ? static_cast<int>(static_cast<long long>(cy) * p / 100) : 0);
    return rows;
}

namespace {
// A pane whose class is itself in this table, as CVerticalSplitterView is in the de novo layout,
// is built as a nested layout.
const std::vector<SplitterLayout>& layouts() {
    static const std::vector<SplitterLayout> all = {
        {"CPlotSplitterView", Qt::Vertical, {{"CTraceView", 50}, {"CSpecView", 50}}},
        {"CSummarySplitterView",
         Qt::Vertical,
         {{"CTraceView", 25}, {"CSummaryView", 45}, {"CConsensusView", 30}}},
        {"CZarmassSplitterView",
         Qt::Vertical,
         {{"CTraceView", 30}, {"CZarmassSpecView", 35}, {"CZarmassDeconvView", 35}}},
        {"CDenovoSplitterView",
         Qt::Vertical,
         {{"CTraceView", 25}, {"CDenovoView", 25}, {"CVerticalSplitterView", 50}}},
        {"CPepmatchSplitterView",
         Qt::Vertical,
         {{"CTraceView", 25}, {"CPepmatchView", 35}, {"CPepmatchSpecView", 40}}},
        {"CPepmapSplitterView", Qt::Vertical, {{"CTraceView", 40}, {"CPepmapView", 60}}},
        {"CMassmapSplitterView", Qt::Vertical, {{"CTraceView", 35}, {"CMassmapView", 65}}},
        {"CMultiConsensusSplitterView",
         Qt::Vertical,
         {{"CTraceView", 25}, {"CMultiConsensusView", 75}}},
        {"CVerticalSplitterView",
         Qt::Horizontal,
         {{"CDenovoScatterView", 50}, {"CDenovoSpecView", 50}}},
    };
    return all;
}
// Panes a layout made in place of another takes over from it: the trace pane, whose controls
// hold the run's traces (handing a large run's traces to new controls holds the window).
bool KeptAcrossLayouts(const QString& className) {
    return className == QLatin1String("CTraceView");
}

}  // namespace

// A linear search; the pointer returned points into a static table, so it stays valid for the life
// of the process.
const SplitterLayout* LayoutByClassName(const QString& className) {
    for (const SplitterLayout& l : layouts())
        if (className == QLatin1String(l.className)) return &l;
    return nullptr;
}

// View types without a case here have no layout; the multi-consensus and vertical layouts are
// reached only by class name.
const SplitterLayout* LayoutForViewType(ViewType viewType) {
    const char* name = nullptr;
    switch (viewType) {
        case ViewType::Plot:
            name = "CPlotSplitterView";
            break;
        case ViewType::Summary:
            name = "CSummarySplitterView";
            break;
        case ViewType::Zarmass:
            name = "CZarmassSplitterView";
            break;
        case ViewType::Denovo:
            name = "CDenovoSplitterView";
            break;
        case ViewType::Pepmatch:
            name = "CPepmatchSplitterView";
            break;
        case ViewType::Pepmap:
            name = "CPepmapSplitterView";
            break;
        case ViewType::Massmap:
            name = "CMassmapSplitterView";
            break;
        default:
            return nullptr;
    }
    return LayoutByClassName(QString::fromLatin1(name));
}

// Recurses through nested layouts, so one missing view anywhere in the tree makes the whole layout
// incomplete.
bool CanMakeWholeView(const QString& className) {
    const SplitterLayout* layout = LayoutByClassName(className);
    if (!layout) return IsViewClassRegistered(className);
    for (const SplitterPane& pane : layout->panes)
        if (!CanMakeWholeView(QString::fromLatin1(pane.viewClass))) return false;
    return true;
}

// Each pane is made without a parent and reparented when added to the splitter. The previous
// layout is also handed to nested layouts, so a trace pane inside one can be taken over too.
CSplitterLayoutView::CSplitterLayoutView(const SplitterLayout& layout, QWidget* parent,
                                         CSplitterLayoutView* previous)
    : CZarViewWidget(parent), layout_(layout), splitter_(new QSplitter(layout.orientation, this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(splitter_);
    splitter_->setChildrenCollapsible(false);
    for (const SplitterPane& pane : layout.panes) {
        const QString cls = QString::fromLatin1(pane.viewClass);
        CZarViewWidget* view = nullptr;
        if (const SplitterLayout* nested = LayoutByClassName(cls)) {
            view = new CSplitterLayoutView(*nested, nullptr, previous);
        } else if (previous && KeptAcrossLayouts(cls)) {
            view = previous->takePane(cls);
            if (view) tookOver_.push_back(view);
        }
        if (!view) view = CreateViewOfClass(cls, nullptr);
        // A pane that could not be made adds no percentage either, so applySizes gives its share
        // to the panes that exist.
        if (!view) {
            missing_.append(cls);
            continue;
        }
        splitter_->addWidget(view);
        panes_.push_back(view);
        percents_.push_back(pane.percent);
    }
}

// Depth first in pane order; a nested layout whose own class name matches is returned before its
// panes are searched.
CZarViewWidget* CSplitterLayoutView::FindPane(const QString& className) const {
    for (CZarViewWidget* v : panes_) {
        if (className == QLatin1String(v->ViewClassName())) return v;
        if (auto* nested = qobject_cast<CSplitterLayoutView*>(v))
            if (CZarViewWidget* found = nested->FindPane(className)) return found;
    }
    return nullptr;
}

bool CSplitterLayoutView::TookOver(const CZarViewWidget* pane) const {
    if (std::find(tookOver_.begin(), tookOver_.end(), pane) != tookOver_.end()) return true;
    for (CZarViewWidget* v : panes_)
        if (auto* nested = qobject_cast<CSplitterLayoutView*>(v); nested && nested->TookOver(pane))
            return true;
    return false;
}

CZarViewWidget* CSplitterLayoutView::takePane(const QString& className) {
    for (auto it = panes_.begin(); it != panes_.end(); ++it) {
        if (className == QLatin1String((*it)->ViewClassName())) {
            CZarViewWidget* pane = *it;
            // The percentage is erased by the same index first, because erasing from panes_
            // invalidates the iterator the index is computed from; this keeps percents_ aligned
            // with panes_.
            percents_.erase(percents_.begin() + (it - panes_.begin()));
            panes_.erase(it);
            return pane;
        }
        if (auto* nested = qobject_cast<CSplitterLayoutView*>(*it))
            if (CZarViewWidget* pane = nested->takePane(className)) return pane;
    }
    return nullptr;
}

void CSplitterLayoutView::OnUpdate(CZarView*, int) {}

void CSplitterLayoutView::OnInitialUpdate() {
    // Each pane is initialised once, however often the layout is: one taken over was so in the
    // layout it came from.
    if (panesInitialised_) return;
    panesInitialised_ = true;
    // A nested layout is one of these panes, so this call initialises its panes in turn, skipping
    // those it took over itself.
    for (CZarViewWidget* v : panes_)
        if (std::find(tookOver_.begin(), tookOver_.end(), v) == tookOver_.end())
            v->OnInitialUpdate();
}

void CSplitterLayoutView::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, and the shares are then applied to the new height or width.
    CZarViewWidget::resizeEvent(event);
    applySizes();
}

void CSplitterLayoutView::applySizes() {
    if (panes_.empty()) return;
    const int extent = layout_.orientation == Qt::Vertical ? height() : width();
    std::vector<int> sizes = SplitterRowHeights(extent, percents_);
    // Panes that are missing give their share to the others in proportion.
    int total = 0;
    for (int p : percents_) total += p;
    // Example: a 400-pixel extent with shares 25 and 35 (a 40 share missing) totals 60, so the
    // rows become 400*25/60 = 166 and 400*35/60 = 233.
    if (total > 0 && total < 100) {
        for (std::size_t i = 0; i < sizes.size(); ++i)
            sizes[i] = static_cast<int>(static_cast<long long>(extent) * percents_[i] / total);
    }
    splitter_->setSizes(QList<int>(sizes.begin(), sizes.end()));
}

}  // namespace zar
