#include "platform/grid/GridDelegate.h"

#include "platform/grid/GridRichText.h"
#include "platform/grid/GridWnd.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace zar {

namespace {

// A text far wider than its cell shows its start alone, elided: the style lays the whole text out
// to find where it ends, and a protein's list of thousands of hits took most of a repaint. A
// one-line text is cut where its start is already wider than the cell, which leaves what is
// shown as it was (an elided text shows a start of it that fits, the ellipsis after).
void CutTextToSight(QStyleOptionViewItem& opt) {
    if (opt.features.testFlag(QStyleOptionViewItem::WrapText) ||
        opt.textElideMode != Qt::ElideRight)
        return;
    const int width = opt.rect.width();
    const QFontMetrics metrics(opt.font);
    qsizetype cut = 2 * qsizetype(width) / std::max(1, metrics.averageCharWidth()) + 16;
    if (opt.text.size() <= cut + 1) return;
    if (opt.text.at(cut - 1).isHighSurrogate()) ++cut;
    if (opt.text.contains(QLatin1Char('\n')) || opt.text.contains(QChar::LineSeparator)) return;
    if (metrics.horizontalAdvance(QStringView(opt.text).left(cut).toString()) <= width) return;
    opt.text.truncate(cut);
}

GridControl ControlOf(const CGXGridWnd* grid, const QModelIndex& index) {
    return grid->GetStyleRowCol(index.row() + 1, index.column() + 1)
        .control.value_or(GridControl::Edit);
}

}  // namespace

CGXGridDelegate::CGXGridDelegate(CGXGridWnd* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* CGXGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    if (ControlOf(grid_, index) != GridControl::ComboBox)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    const QString choices = grid_->GetStyleRowCol(index.row() + 1, index.column() + 1).choiceList;
    for (const QString& item : choices.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        combo->addItem(item);
    // A choice is taken as soon as it is made.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto* self = const_cast<CGXGridDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void CGXGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int at = combo->findText(grid_->GetValueRowCol(index.row() + 1, index.column() + 1));
        if (at >= 0) combo->setCurrentIndex(at);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CGXGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                   const QModelIndex& index) const {
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else
        text = editor->property("text").toString();
    grid_->StoreEditedText(index.row() + 1, index.column() + 1, text);
}

void CGXGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // The cell's text is read once, with its look: a cell whose rows come from a source makes
    // its text at each reading.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // An empty cell that is neither selected nor current and has no ground of its own shows the
    // table's ground, which the view has painted: the style's pass over it cost more than the
    // rest of the repaint of an emptied table.
    if (!(option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) && opt.text.isEmpty() &&
        opt.backgroundBrush.style() == Qt::NoBrush)
        return;
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    // Only a rich-edit cell's text is read whole here: a cell whose rows come from a source makes
    // its text at each reading (a protein's list of thousands of hits, in every cell in sight).
    // A number is not formatted for the test.
    const bool richEdit = grid_->GetStyleRowCol(row, col).control == GridControl::RichEdit;
    const QString value = richEdit && !grid_->GetModel()->IsNumber(row, col)
                              ? grid_->GetValueRowCol(row, col)
                              : QString();
    if (!IsRichText(value)) {
        CutTextToSight(opt);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The cell's frame and background as the style draws them, then the runs.
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const RichText rich = ParseRichText(value);
    QFont font = opt.font;
    if (!rich.fontFamily.isEmpty()) {
        font.setFamily(rich.fontFamily);
        font.setStyleHint(QFont::TypeWriter);
    }
    if (rich.pointSize > 0) font.setPointSizeF(rich.pointSize);
    painter->save();
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    int x = text.left() + 2;
    const int baseline = text.top() + (text.height() + metrics.ascent() - metrics.descent()) / 2;
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QColor plain = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter->setClipRect(text);
    for (const RichTextRun& run : rich.runs) {
        painter->setPen(run.color.isValid() ? run.color : plain);
        painter->drawText(x, baseline, run.text);
        x += metrics.horizontalAdvance(run.text);
    }
    painter->restore();
}

}  // namespace zar
