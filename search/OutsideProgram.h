#pragma once
// Where the launchers find the outside programs (extraction, search, database tally) that they
// start through the one runner of child processes (document/ChildProcess.h).

#include "document/ChildProcess.h"

#include <QString>

namespace zar {

// The program name as the settings give it ("dravel_msn.exe") found in a folder: the name
// itself, else the name without its ".exe".
QString ResolveOutsideProgram(const QString& folder, const QString& name);
// Where the extraction programs are: the data system's program folder, else the program's own.
QString ExtractionProgramFolder();
// Where the search programs are (the program folder of the settings).
QString SearchProgramFolder();
// What a message says of a program of a run that ended: its name, how it ended ("... without
// reporting the end of its work" when it exited well but never said so) and its last lines.
QString ProgramEndText(const CChildProcess& child, const QString& name, bool unreported);
// A failed start's words (ProgramStart, CChildProcess::Start), with the program that could not
// start (the keeper, or the program it runs) and why in the system's words where they do not name
// it already.
QString StartFailureNamingProgram(const QString& failure, const ProgramStart& start);
// The start of a program that the launcher could not prepare (its message channel, error: the
// system's error): "CreateProcess error 24 (/opt/x/dravel_msn: its message channel cannot be
// opened: too many open files)".
QString ChannelFailureText(const QString& program, int error);
// The keeper that runs a search's programs and holds every process they start
// (ProgramStart::reaper): zar-searchreaper beside the program itself.
QString SearchReaperProgram();
// For checks: the keeper at another path (a missing one, one that cannot run); empty goes back
// to the program's own.
void SetSearchReaperProgram(const QString& path);

}  // namespace zar
