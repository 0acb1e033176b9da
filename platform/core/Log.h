#pragma once
// The program's log file: one line per event, kept beside the user's state files.

#include <QString>

namespace zar {

// Folder of the log: $ZAR_LOG_DIR, else $XDG_STATE_HOME/Korvath (~/.local/state/Korvath).
QString LogDirectory();
QString LogFilePath();

// Appends a time-stamped line; never fails loudly (a log that cannot be written is skipped).
// While an echo is on, the line goes to the standard error stream as well.
void LogLine(const QString& line);

// For command-line tools, whose user reads the terminal rather than the log: every line logged
// from now on is also written to the standard error stream after "<program>: ". An empty name
// turns the echo off.
void EchoLogToStandardError(const QString& program);

}  // namespace zar
