#pragma once
// The entry of a benchmark program that runs the program's windows or its document, as the
// program's own entry starts: the allocator's rules set before any thread starts, the windows on
// the offscreen platform unless one is named ($QT_QPA_PLATFORM), then the benchmarks the command
// line names in the application (or, for "<program> --child ...", the child's work).

#include "bench/BenchSupport.h"
#include "platform/core/FreedMemory.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstring>
#include <functional>
#include <memory>

namespace zarbench {

struct WindowBenchmarks {
    // In the program itself (never in a child), before its application is made; a code other
    // than 0 ends the program with it.
    std::function<int()> beforeApplication;
    // In the application, before the benchmarks and after them (what must go before it does).
    std::function<void()> beforeBenchmarks;
    std::function<void()> afterBenchmarks;
    // The work of "<program> --child ...", in an application with windows; its exit code.
    std::function<int(int argc, char** argv)> child;
    // Whether the program itself shows windows: without, it only starts children and needs no
    // display.
    bool windows = true;
};

inline int RunWindowBenchmarks(int argc, char** argv, const WindowBenchmarks& program = {}) {
    zar::SetAllocatorRules();
    const bool child = program.child && argc >= 2 && std::strcmp(argv[1], kChildFlag) == 0;
    if (!child && program.beforeApplication) {
        if (const int code = program.beforeApplication()) return code;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (child) {
        QApplication app(argc, argv);
        return program.child(argc, argv);
    }
    const std::unique_ptr<QCoreApplication> app =
        program.windows ? std::make_unique<QApplication>(argc, argv)
                        : std::make_unique<QCoreApplication>(argc, argv);
    if (program.beforeBenchmarks) program.beforeBenchmarks();
    const int code = RunBenchmarks(argc, argv);
    if (program.afterBenchmarks) program.afterBenchmarks();
    return code;
}

}  // namespace zarbench
