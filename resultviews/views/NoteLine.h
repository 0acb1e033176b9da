#pragma once
// The look of a line above a result table that tells something of the set it shows (pale yellow,
// wrapped, its text selectable): hidden until it has something to say.

#include <QLabel>
#include <QString>

namespace zar {

inline void SetUpNoteLine(QLabel& line, const QString& name) {
    line.setObjectName(name);
    line.setWordWrap(true);
    line.setTextInteractionFlags(Qt::TextSelectableByMouse);
    line.setStyleSheet(
        QStringLiteral("QLabel { background: #fff1b8; color: #4a3300; padding: 3px; }"));
    line.hide();
}

}  // namespace zar
