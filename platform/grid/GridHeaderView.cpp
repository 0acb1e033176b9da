/*
 * Paints a grid's title row from row 0 of the cell model and remembers the size each header
 * section needs. Both header views pass their base measurement to HeaderSizeMemo::SizeOf as a
 * callback, which runs it only when what shapes the size has changed. The column header repaints
 * whenever the model says its titles changed.
 */
#include "platform/grid/GridHeaderView.h"

#include "platform/grid/GridModel.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace zar {

CGXGridHeaderView::CGXGridHeaderView(CGXGridModel* cells, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), cells_(cells) {
    setSectionsClickable(true);
    setHighlightSections(false);
    // Any change to row 0 of the model (a title, its style or its spans) repaints the whole
    // header.
    connect(cells_, &CGXGridModel::titlesChanged, viewport(), qOverload<>(&QWidget::update));
}

template <typename Measure>
QSize HeaderSizeMemo::SizeOf(const QHeaderView& header, int logicalIndex, Measure measure) {
    header.ensurePolished();
    const QAbstractItemModel* model = header.model();
    // With no model, a negative index, or a size the model gives itself through SizeHintRole, the
    // memo is skipped and the base measurement runs.
    if (!model || logicalIndex < 0 ||
        model->headerData(logicalIndex, header.orientation(), Qt::SizeHintRole).isValid())
        return measure();
    Measured now;
    now.text = model->headerData(logicalIndex, header.orientation(), Qt::DisplayRole).toString();
    now.font = header.font();
    now.dpi = header.logicalDpiY();
    now.style = header.style();
    now.sectionSize = header.sectionSize(logicalIndex);
    now.alignment = header.defaultAlignment();
    now.sortIndicator = header.isSortIndicatorShown();
    // Tables of other lengths leave the sizes of other last sections: those of a thousand
    // sections are forgotten together.
    constexpr std::size_t kSectionsKept = 1024;
    // Once 1024 sections are remembered, a section not among them clears them all rather than
    // pushing one out, so the map never holds more than 1024 entries.
    if (measured_.size() >= kSectionsKept && !measured_.contains(logicalIndex)) measured_.clear();
    // A section met for the first time gets a default entry whose null style and section size of
    // -1 never match, so it is measured.
    Measured& known = measured_[logicalIndex];
    if (known.style == now.style && known.dpi == now.dpi && known.sectionSize == now.sectionSize &&
        known.alignment == now.alignment && known.sortIndicator == now.sortIndicator &&
        known.text == now.text && known.font == now.font)
        return known.size;
    now.size = measure();
    known = std::move(now);
    return known.size;
}

QSize CGXGridHeaderView::sectionSizeFromContents(int logicalIndex) const {
    return sizes_.SizeOf(*this, logicalIndex,
                         [&] { return QHeaderView::sectionSizeFromContents(logicalIndex); });
}

QSize CGXGridRowHeaderView::sectionSizeFromContents(int logicalIndex) const {
    return sizes_.SizeOf(*this, logicalIndex,
                         [&] { return QHeaderView::sectionSizeFromContents(logicalIndex); });
}

void CGXGridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // Logical section 0 is model column 1; column 0 of the model holds the row titles.
    const int col = logicalIndex + 1;
    QRect cellRect = rect;
    int textCol = col;
    // A title spanning model columns 2 to 4 covers sections 1 to 3. The rect runs from section 1's
    // left to section 3's right, and the text comes from column 2.
    if (const CGXGridModel::Span* span = cells_->CoveredCellAt(0, col)) {
        // Every section of a span paints the whole span, so it shows whichever part is visible.
        const int first = span->left - 1;
        const int last = span->right - 1;
        int left = sectionViewportPosition(first);
        int right = sectionViewportPosition(last) + sectionSize(last);
        cellRect = QRect(left, rect.top(), right - left, rect.height());
        textCol = span->left;
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = cellRect;
    opt.section = logicalIndex;
    opt.text = cells_->GetDisplayText(0, textCol);
    opt.textAlignment = Qt::AlignCenter;
    const CGXStyle st = cells_->GetStyle(0, textCol);
    if (st.alignment) opt.textAlignment = *st.alignment;
    painter->save();
    // Each section clips to its own rect, so it draws only its share of the span and its
    // neighbours draw the rest.
    painter->setClipRect(rect);
    QFont f = painter->font();
    if (st.bold) f.setBold(*st.bold);
    painter->setFont(f);
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

}  // namespace zar
