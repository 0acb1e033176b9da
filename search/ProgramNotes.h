#pragma once
// A search program's lines for the user that the window shows at the end of the run (the
// status bar): what the program did not use of the settings, spectra it could not match. The
// program prints each as "<program> note: <text>" on its output, and the launcher reads them
// back from it.

#include <QString>
#include <QStringList>

namespace zar {

// "sorvex27 note: <text>".
QString ProgramNoteLine(const char* program, const QString& text);
// The texts of such lines of a program's output, in their order.
QStringList ReadProgramNotes(const QString& output, const char* program);

}  // namespace zar
