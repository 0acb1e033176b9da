#pragma once
// The program put together: the subsystems' views, commands and windows plugged into the
// application and its main window, in the order start-up needs. The program's entry, the window
// walk and the tests of the whole program call this one function, so that what is plugged in
// once reaches all of them.

#include <QStringList>

namespace zar {

class CZarApp;

// How putting the program together ended.
enum class StartOutcome {
    Shown,   // the main window is up, every subsystem plugged in
    Ended,   // the command line ended the program before its window was needed
    Failed,  // the main window could not be completed
};

// Registers the subsystems' panes and views, starts the application with the command line's
// arguments (the program's name left off) and plugs the subsystems into its main window. The
// settings store's troubles are shown in the program's message box from here on.
StartOutcome WireProgram(CZarApp& app, const QStringList& arguments);

}  // namespace zar
