#pragma once
// The layouts of the main frame: a splitter of panes, the trace view always on top, whose rows
// keep fixed shares of the height: every resize sets them again.

#include "document/ViewKinds.h"
#include "frame/ZarViewWidget.h"

#include <QSplitter>
#include <QString>

#include <vector>

namespace zar {

// Heights of rows with the given percentages of cy (truncated, so they add to at most cy).
std::vector<int> SplitterRowHeights(int cy, const std::vector<int>& percents);

struct SplitterPane {
    const char* viewClass;
    int percent;  // share of the height (rows) or width (columns); 0: what is left
};

struct SplitterLayout {
    const char* className;
    Qt::Orientation orientation;  // Vertical: rows
    std::vector<SplitterPane> panes;
};

// The layouts by view type and the other splitter classes by name.
const SplitterLayout* LayoutForViewType(ViewType viewType);
const SplitterLayout* LayoutByClassName(const QString& className);
// Whether a view of the class can be made whole: a layout when every pane of it (nested layouts
// too) is provided, any other class when it is registered.
bool CanMakeWholeView(const QString& className);

class CSplitterLayoutView : public CZarViewWidget {
    Q_OBJECT
  public:
    // A layout made in place of `previous` (of the same run) takes its trace pane over, with the
    // traces its controls hold, instead of making one and handing it the run's traces again.
    CSplitterLayoutView(const SplitterLayout& layout, QWidget* parent = nullptr,
                        CSplitterLayoutView* previous = nullptr);
    const char* ViewClassName() const override { return layout_.className; }
    void OnInitialUpdate() override;
    // Nothing: the layout shows nothing of the document itself, and its panes are views of the
    // document that are told on their own. (Repainting the layout repainted every pane after
    // every change, a table that had kept its rows too.)
    void OnUpdate(CZarView* sender, int hint) override;
    QSplitter* Splitter() const { return splitter_; }
    // The pane views that exist, in pane order (a pane whose view is not provided is missing).
    const std::vector<CZarViewWidget*>& Panes() const { return panes_; }
    QStringList MissingPanes() const { return missing_; }
    // The pane of a class, searching nested layouts too; null when none.
    CZarViewWidget* FindPane(const QString& className) const;
    // Whether the pane came over from the layout this one was made in place of.
    bool TookOver(const CZarViewWidget* pane) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void applySizes();
    // Gives up the pane of a class (nested layouts searched too) to a layout that takes it over;
    // null when there is none.
    CZarViewWidget* takePane(const QString& className);
    const SplitterLayout& layout_;
    QSplitter* splitter_;
    std::vector<CZarViewWidget*> panes_;
    std::vector<CZarViewWidget*> tookOver_;
    std::vector<int> percents_;
    QStringList missing_;
    bool panesInitialised_ = false;
};

}  // namespace zar
