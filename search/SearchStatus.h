#pragma once
// What an engine of the search set-up tells the window that started the work: a text and its
// kind, the icon of the box the window shows it in. The engines never show a box themselves; the
// window shows what they return, and asks what they need asked (InvalidParamsPrompt).

#include "platform/core/MessageBox.h"

#include <QString>

namespace zar {

struct SearchStatus {
    QString text;
    unsigned kind = MB_OK | MB_ICONEXCLAMATION;

    bool IsEmpty() const { return text.isEmpty(); }
    static SearchStatus Information(const QString& text) {
        return {text, MB_OK | MB_ICONINFORMATION};
    }
    static SearchStatus Warning(const QString& text) { return {text, MB_OK | MB_ICONEXCLAMATION}; }
};

}  // namespace zar
