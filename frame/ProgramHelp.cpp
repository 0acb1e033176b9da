/*
 * Finds the HTML help pages, either in a help folder beside the executable or else in a shared
 * folder one level up, and opens a page with the system shell. When the page is missing, it tells
 * the user by message box instead.
 */
#include "frame/ProgramHelp.h"

#include "platform/core/MessageBox.h"
#include "platform/gui/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zar {

QString HelpFolder() {
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
    if (QFileInfo::exists(beside)) return beside;
    // This folder is chosen without checking that it exists, so a missing folder shows up later as
    // an empty page path.
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../share/zarvikbrowser/help"));
}

QString HelpPagePath(int id) {
    // The program's own help command opens the contents; every other id has a page of its number.
    const QString name =
        id == kHelpContentsId ? QStringLiteral("index.html") : QStringLiteral("%1.html").arg(id);
    const QString page = QDir(HelpFolder()).filePath(name);
    // An empty string means no such file, which both callers turn into a message box and a false
    // result.
    return QFileInfo(page).isFile() ? page : QString();
}

bool ShowContextHelp(QWidget* window, int id) {
    const QString page = HelpPagePath(id);
    if (page.isEmpty()) {
        ZarMessageBox(QStringLiteral("There is no help page for this item (help id %1).").arg(id),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return OpenWithShell(page, window);
}

bool ShowHelpContents(QWidget* window) {
    const QString page = HelpPagePath(kHelpContentsId);
    if (page.isEmpty()) {
        ZarMessageBox(QStringLiteral("The help pages are not installed."),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return OpenWithShell(page, window);
}

}  // namespace zar
