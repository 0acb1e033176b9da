#pragma once
// The program's own help pages: a dialog's help context is the number of its page.

#include <QString>

class QWidget;

namespace zar {

// The help context of the program's own help (its contents page).
constexpr int kHelpContentsId = 9201;
// The help page of a context id; empty when there is none.
QString HelpPagePath(int id);
// Opens the program's help page for a context id when there is one, and says so when not.
bool ShowContextHelp(QWidget* window, int id);
bool ShowHelpContents(QWidget* window);
// The folder of the program's help pages.
QString HelpFolder();

}  // namespace zar
