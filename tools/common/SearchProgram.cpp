/*
 * Runs a search program from its command line. It sets up the application, the C numeric locale
 * and stop-signal handling, sends message boxes to stderr, and checks the arguments. It then
 * builds SearchRunOptions from -R, -P, the current folder and an optional environment variable,
 * and calls program.run with events that post progress through the reporter. Afterwards a failure
 * is reported with its code and message, and a success with the count of .out files. Every return
 * after the help check passes through finish, which posts code 0.
 */
#include "tools/common/SearchProgram.h"

#include "tools/common/StopSignal.h"
#include "tools/common/ToolArguments.h"
#include "tools/common/ToolReporter.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/ipc/NotifyClient.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace zar {

int RunSearchProgram(int argc, char* argv[], const SearchProgram& program) {
    QCoreApplication app(argc, argv);
    UseCNumericLocale();
    CatchStopSignals();
    const CToolReporter reporter(program.name, program.message, false);
    const char* name = program.name;
    // Each box is printed to stderr with its whitespace simplified and answered with DefaultAnswer
    // for its style, so a run never waits on a user. The name pointer is captured by value.
    SetMessageBoxHandler([name](const MessageBoxRequest& r) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(r.text.simplified()));
        return DefaultAnswer(r.style);
    });
    CToolArguments arguments(app.arguments().mid(1));
    if (arguments.helpAsked()) {
        std::fputs(program.usage, stdout);
        return kToolOk;
    }
    // The launcher ends its run at code 0, whatever happened.
    const auto finish = [&reporter](int code) {
        reporter.post(0, 0);
        return code;
    };
    if (!arguments.words().isEmpty()) {
        std::fputs(program.usage, stderr);
        return finish(
            reporter.fail(kToolUsage, QStringLiteral("unexpected arguments: %1")
                                          .arg(arguments.words().join(QLatin1Char(' ')))));
    }
    // Flags other than R and P are only noted and then ignored, whereas stray words are refused
    // above.
    const QString unknown = arguments.unknownFlags("RP");
    if (!unknown.isEmpty())
        reporter.note(QStringLiteral("%1: ignoring %2").arg(QString::fromLatin1(name), unknown));

    SearchRunOptions options;
    options.folder = QDir::currentPath();
    options.listPath = arguments.text('R');
    options.paramsPath = arguments.text('P');
    if (program.workFolderVariable)
        options.workFolder = qEnvironmentVariable(program.workFolderVariable);
    SearchRunEvents events;
    // MakeWParam packs the file index and the percent, or the seconds for code 3, into one value.
    events.searching = [&reporter](int file, int percent) {
        reporter.post(MakeWParam(static_cast<unsigned>(file), static_cast<unsigned>(percent)), 2);
    };
    events.fileDone = [&reporter](int file, int seconds) {
        reporter.post(MakeWParam(static_cast<unsigned>(file), static_cast<unsigned>(seconds)), 3);
    };
    events.note = [&reporter](const QString& line) { reporter.note(line); };
    const SearchRunResult result = program.run(options, events);
    // Notes go to stderr, prefixed with the program name, whether the run failed or not.
    for (const QString& note : result.notes)
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(note));
    // What the run has to say of the spectra it searched stands whatever became of the others.
    if (result.exitCode != kToolOk) {
        // The summary is noted before the failure, so it is still reported when the run fails.
        if (!result.summary.isEmpty()) reporter.note(result.summary);
        return finish(reporter.fail(result.exitCode, result.message));
    }
    reporter.note(QStringLiteral("%1: %2 .out files written")
                      .arg(QString::fromLatin1(name))
                      .arg(result.outFiles));
    if (!result.summary.isEmpty()) reporter.note(result.summary);
    return finish(kToolOk);
}

}  // namespace zar
