/*
 * Gives text to the system clipboard, and empties it when a guard with an owner is made; each path
 * first checks that the running application is a QGuiApplication, the only kind that has a
 * clipboard.
 */
#include "frame/grids/ClipboardWnd.h"

#include "platform/core/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zar {

CClipboardWnd::CClipboardWnd(QWidget* owner) : owner_(owner) {
    if (!owner_) return;
    // A console-only application yields null here, which leads to the message below.
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard) {
        ZarMessageBox(QStringLiteral("Cannot open the Clipboard"));
        return;
    }
    clipboard->clear();
    open_ = true;
}

CClipboardWnd::~CClipboardWnd() {
    owner_ = nullptr;
}

bool SetClipboardUnicodeText(const QString& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}

void CopyStringToClipboard(QWidget*, const QString& text) {
    // A false result is dropped, so the caller learns nothing.
    SetClipboardUnicodeText(text);
}

}  // namespace zar
