#pragma once
// The program put together: the subsystems' views, commands and windows plugged into the
// application and its main window, in the order start-up needs. The program's entry, the window
// walk and the tests of the whole program call this one function, and the benchmarks and test
// fixtures that make a main window of their own call its named parts, so that what is plugged in
// once reaches all of them.

#include <QStringList>

namespace zar {

class CMainFrame;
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

// The first part: the panes and views of every subsystem, which the layouts name; known before
// the first layout is made. A fixture that stands in for some panes registers its stand-ins
// after this.
void RegisterProgramPanes();

// The second part: the subsystems plugged into a main window (its result views, the Info Bar,
// the configuration sheet, the search launchers); false when the Info Bar cannot be made.
bool PlugSubsystemsInto(CMainFrame& frame);

}  // namespace zar
