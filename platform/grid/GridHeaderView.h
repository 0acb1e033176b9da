#pragma once
// Title row of a grid: draws row 0 of the cell store, including title cells that span columns.

#include <QFont>
#include <QHeaderView>

#include <unordered_map>

namespace zar {

class CGXGridModel;

// The sizes a header's sections need, each measured again only when what it is measured from
// changed (its text, the font and the screen's resolution, the style, its size, the sort
// indicator): a table filled again asks its headers for every title's size and up to 200 row
// headers', and laying their texts out again took a quarter of repainting a table a filter
// emptied.
class HeaderSizeMemo {
  public:
    template <typename Measure>
    QSize SizeOf(const QHeaderView& header, int logicalIndex, Measure measure);

  private:
    struct Measured {
        QString text;
        QFont font;
        int dpi = 0;
        const QStyle* style = nullptr;
        int sectionSize = -1;
        Qt::Alignment alignment;
        bool sortIndicator = false;
        QSize size;
    };
    // By section; a header asks for its first and last hundred, so a long table's are few.
    std::unordered_map<int, Measured> measured_;
};

class CGXGridHeaderView : public QHeaderView {
    Q_OBJECT
  public:
    CGXGridHeaderView(CGXGridModel* cells, QWidget* parent);

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

  private:
    CGXGridModel* cells_;
    mutable HeaderSizeMemo sizes_;
};

// The row header of a grid: a plain header whose sections' sizes are kept between fills.
class CGXGridRowHeaderView : public QHeaderView {
    Q_OBJECT
  public:
    explicit CGXGridRowHeaderView(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

  protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;

  private:
    mutable HeaderSizeMemo sizes_;
};

}  // namespace zar
