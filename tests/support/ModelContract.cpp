#include "tests/support/ModelContract.h"

#include <QLoggingCategory>
#include <QMessageLogContext>
#include <QString>

#include <cstring>
#include <mutex>
#include <vector>

namespace zartest {

namespace {

// The checker reports in this category; the faults go to every watch that lives (one checks
// one model; nested watches each keep the faults seen while they live).
constexpr const char* kCheckerCategory = "qt.modeltest";

struct Watches {
    std::mutex mutex;
    std::vector<QStringList*> lists;
    QtMessageHandler previous = nullptr;
};

Watches& watches() {
    static Watches w;
    return w;
}

void Collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Watches& w = watches();
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard lock(w.mutex);
        if (context.category && std::strcmp(context.category, kCheckerCategory) == 0 &&
            !w.lists.empty()) {
            for (QStringList* list : w.lists) list->append(text);
            return;
        }
        previous = w.previous;
    }
    if (previous) previous(type, context, text);
}

}  // namespace

ModelContractWatch::ModelContractWatch(QAbstractItemModel* model) {
    auto faults = std::make_unique<QStringList>();
    {
        Watches& w = watches();
        std::lock_guard lock(w.mutex);
        if (w.lists.empty()) w.previous = qInstallMessageHandler(Collect);
        w.lists.push_back(faults.get());
    }
    faults_ = std::move(faults);
    // The checker walks the model at once and then follows each change it signals.
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::Warning);
}

ModelContractWatch::~ModelContractWatch() {
    tester_.reset();
    Watches& w = watches();
    std::lock_guard lock(w.mutex);
    std::erase(w.lists, faults_.get());
    if (w.lists.empty()) {
        qInstallMessageHandler(w.previous);
        w.previous = nullptr;
    }
}

QStringList ModelContractWatch::faults() const {
    std::lock_guard lock(watches().mutex);
    return *faults_;
}

std::string ModelContractWatch::text() const {
    return faults().join(QLatin1Char('\n')).toStdString();
}

}  // namespace zartest
