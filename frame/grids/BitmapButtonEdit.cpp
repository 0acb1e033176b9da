/*
 * Draws grid cells with a browse button at the left and the cell's text to its right, and edits
 * them the same way. A click on the painted button, or on the editor's button, opens a folder
 * picker that starts in the results directory and writes the chosen folder into the cell. Typed
 * text is stored through the grid when editing ends. The grid counts rows and columns from 1 and
 * Qt's model indices count from 0, so every call into the grid adds one.
 */
#include "frame/grids/BitmapButtonEdit.h"

#include "document/Settings.h"
#include "platform/core/Paths.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/Shell.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace zar {

CBitmapButtonEdit::CBitmapButtonEdit(CGXGridWnd* grid) : CGXGridDelegate(grid), grid_(grid) {
    // Browse asks for a folder only through picker_; this constructor sets it to the shell's
    // folder chooser.
    picker_ = [](QWidget* parent, const QString& title, const QString& start) {
        return ChooseFolder(parent, title, start);
    };
}

QRect CBitmapButtonEdit::TextArea(const QRect& cell) {
    QRect r = cell;
    r.setLeft(cell.left() + kButtonWidth + kButtonGap);
    // A cell narrower than the button plus its gap has no text area; paint and the editor then
    // show only the button.
    if (r.width() <= 0) return QRect();
    return r;
}

QRect CBitmapButtonEdit::ButtonArea(const QRect& cell, int buttonHeight) {
    // The button is centred vertically; std::max keeps its top at the cell's top when the button
    // is taller than the cell, and the intersection clips it to the cell.
    const QRect r(cell.left() + kButtonGap,
                  cell.top() + std::max(0, cell.height() - buttonHeight) / 2, kButtonWidth,
                  buttonHeight);
    return r.intersected(cell);
}

int CBitmapButtonEdit::buttonHeight(const QRect& cell) const {
    // The button is at most 16 pixels high. Example: in a 24-pixel cell it is 16 high and starts 4
    // pixels down.
    return std::min(cell.height(), 16);
}

void CBitmapButtonEdit::Browse(int row, int col) {
    const QString start = PortablePath(GetSorvexResultsDirectory());
    const QString folder = picker_(grid_, QStringLiteral("TurboSORVEX Results Directory"), start);
    if (folder.isEmpty()) return;  // Cancel changes nothing
    // The grid's own setter stores the folder, not the model, so the value goes wherever the grid
    // keeps its cells.
    grid_->SetValueRange(row, col, folder);
}

namespace {
// The editor: the browse button beside a line edit.
class BrowseEditor : public QWidget {
  public:
    BrowseEditor(QWidget* parent, std::function<void()> onBrowse) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        // The left margin equals the gap that ButtonArea leaves, so the editor's button lies where
        // the painted one was.
        layout->setContentsMargins(CBitmapButtonEdit::kButtonGap, 0, 0, 0);
        layout->setSpacing(CBitmapButtonEdit::kButtonGap);
        button = new QToolButton(this);
        button->setText(QStringLiteral("…"));
        button->setFixedWidth(CBitmapButtonEdit::kButtonWidth);
        edit = new QLineEdit(this);
        edit->setFrame(false);
        layout->addWidget(button);
        layout->addWidget(edit);
        // Focus given to the editor goes to the line edit, so typing starts in the text at once.
        setFocusProxy(edit);
        QObject::connect(button, &QToolButton::clicked, this, [onBrowse] { onBrowse(); });
    }
    QToolButton* button;
    QLineEdit* edit;
};
}  // namespace

QWidget* CBitmapButtonEdit::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    // createEditor is const in Qt's interface, but Browse writes into the grid; row and column are
    // captured by value as grid coordinates.
    auto* self = const_cast<CBitmapButtonEdit*>(this);
    auto* editor = new BrowseEditor(parent, [self, row, col] { self->Browse(row, col); });
    editor->setObjectName(QStringLiteral("BrowseEditor"));
    return editor;
}

void CBitmapButtonEdit::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const {
    editor->setGeometry(option.rect);
    // The line edit is hidden when TextArea is empty, in the same case where paint draws no text.
    if (auto* e = dynamic_cast<BrowseEditor*>(editor))
        e->edit->setVisible(!TextArea(option.rect).isEmpty());
}

void CBitmapButtonEdit::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* e = dynamic_cast<BrowseEditor*>(editor))
        e->edit->setText(index.data(Qt::EditRole).toString());
}

void CBitmapButtonEdit::setModelData(QWidget* editor, QAbstractItemModel*,
                                     const QModelIndex& index) const {
    auto* e = dynamic_cast<BrowseEditor*>(editor);
    if (!e) return;
    // The edited text goes to the grid by its 1-based coordinates; the model parameter is not
    // used.
    grid_->StoreEditedText(index.row() + 1, index.column() + 1, e->edit->text());
}

void CBitmapButtonEdit::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect cell = option.rect;
    // The cell's background, then the button, then the text in what is left.
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    QStyleOptionViewItem background = opt;
    // The text is cleared so that the style draws only the background and selection, and the
    // button and text are not drawn over a second copy.
    background.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, opt.widget);
    QStyleOptionButton button;
    button.rect = ButtonArea(cell, buttonHeight(cell));
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    style->drawControl(QStyle::CE_PushButton, &button, painter, opt.widget);
    const QRect text = TextArea(cell);
    if (text.isEmpty()) return;
    painter->save();
    painter->setClipRect(text);
    // Two pixels of padding on each side, hence width minus 4; a long path is elided in the
    // middle, so its start and its last folder stay visible.
    painter->drawText(text.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideMiddle, text.width() - 4));
    painter->restore();
}

bool CBitmapButtonEdit::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton &&
            ButtonArea(option.rect, buttonHeight(option.rect)).contains(me->position().toPoint())) {
            Browse(index.row() + 1, index.column() + 1);
            return true;
        }
    }
    return CGXGridDelegate::editorEvent(event, model, option, index);
}

}  // namespace zar
