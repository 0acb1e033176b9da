/*
 * Builds radio-button groups for options pages whose button ids are the values they stand for, not
 * their positions. This lets a page that shows a subset of values still select and enable buttons
 * by value.
 */
#include "resultviews/views/PageRadios.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLayout>
#include <QRadioButton>

namespace zar {

// Both the group and each button take parent as their Qt parent, and the buttons go into layout in
// the order given.
QButtonGroup* RadioGroup(const Radios& radios, QWidget* parent, QLayout* layout) {
    auto* group = new QButtonGroup(parent);
    for (const auto& [id, label] : radios) {
        auto* radio = new QRadioButton(QString::fromLatin1(label), parent);
        group->addButton(radio, id);
        layout->addWidget(radio);
    }
    return group;
}

// Ids follow list positions starting at 0, so the first label has id 0.
QButtonGroup* RadioGroup(const QStringList& labels, QWidget* parent, QLayout* layout) {
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < labels.size(); ++i) {
        auto* radio = new QRadioButton(labels[i], parent);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return group;
}

void EnableRadio(QButtonGroup* group, int id, bool enable) {
    // An id with no button is ignored, so a page can pass every value without checking which ones
    // it offers.
    if (QAbstractButton* b = group->button(id)) b->setEnabled(enable);
}

void CheckRadio(QButtonGroup* group, int id) {
    // In an exclusive group, checking one button unchecks the others.
    if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

}  // namespace zar
