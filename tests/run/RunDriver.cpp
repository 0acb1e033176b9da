// Drives the program as a user would, from inside the program as it was built, on any platform
// (Qt's offscreen one too): Qt loads this as a generic plugin when QT_QPA_GENERIC_PLUGINS names
// "zarrundriver" and QT_PLUGIN_PATH holds its folder. ZAR_RUN_DRIVER lists the steps, separated
// by ';':
//   open=PATH       File > Open, PATH chosen in the file dialog; done when the title names the run
//   results=FOLDER  File > Open TurboSORVEX Results, FOLDER typed in the folder picker; done when
//                   the load has ended and the summary shows its rows
//   menu=TEXT       the menu command of that text (with its '&'); done when the tables settle
//   same=A=B        done when the tables named A and B show the same number of rows, not 0, and
//                   the tables settle (a table that fills in turns is waited for, not timed)
//   shot=PATH       the main window saved as a picture
//   quit            File > Exit
// Each step prints "driver: <step> done: <what>" to the standard error when it is done. A message
// box, or a step that cannot be taken, prints "driver: <step> failed: <why>" and ends the program
// with exit status 3. The driver never gives up for time: while a step waits, it says every
// minute what it sees (dialog, title, tables); shortly before the test's time limit
// (ZAR_TEST_DEADLINE, seconds since 1970; ZAR_TEST_TIME_LIMIT), its watchdog prints the step and
// every thread's stack of the program and ends it (tests/support/TestWatchdog.h).

#include "tests/support/TestWatchdog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Step {
    QString name;
    QString value;
};

// Where the driver stands, for its watchdog's thread to say (which must not touch a widget).
std::mutex g_standingLock;
std::string g_standing = "no step taken yet";

void SetStanding(const QString& text) {
    const std::lock_guard<std::mutex> lock(g_standingLock);
    g_standing = text.toStdString();
}

std::string Standing() {
    const std::lock_guard<std::mutex> lock(g_standingLock);
    return "The driver stands at: " + g_standing;
}

// The program is held to the test's time limit from inside, as the test programs are.
void HoldToTheTestsLimit() {
    const qint64 deadline = qEnvironmentVariable("ZAR_TEST_DEADLINE").toLongLong();
    const int limit = zartest::TestTimeLimitSeconds();
    if (deadline <= 0 || limit <= 0) return;
    const double left = static_cast<double>(deadline - QDateTime::currentSecsSinceEpoch()) -
                        zartest::WatchdogLeadSeconds(limit);
    zartest::StartWatchdog("the program of run_command, held to " + std::to_string(limit) + " s",
                           left, Standing);
}

class RunDriver : public QObject {
  public:
    RunDriver() {
        for (const QString& text :
             qEnvironmentVariable("ZAR_RUN_DRIVER").split(u';', Qt::SkipEmptyParts)) {
            const qsizetype equals = text.indexOf(u'=');
            steps_.push_back({text.left(equals).trimmed(),
                              equals < 0 ? QString() : text.mid(equals + 1).trimmed()});
        }
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(100);
        waiting_.start();
        HoldToTheTestsLimit();
    }

  private:
    static void say(const QString& text) {
        std::fprintf(stderr, "driver: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }

    void fail(const QString& why) {
        say(QStringLiteral("%1 failed: %2").arg(current().name, why));
        timer_.stop();
        std::_Exit(3);
    }

    const Step& current() const { return steps_[index_]; }

    void done(const QString& what) {
        say(QStringLiteral("%1 done: %2").arg(current().name, what));
        ++index_;
        phase_ = 0;
        waiting_.restart();
        if (index_ >= steps_.size()) timer_.stop();
    }

    QMainWindow* mainWindow() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible()) return main;
        return nullptr;
    }

    // Triggers the menu command with this text once the event loop is free again, so that a
    // modal dialog it opens does not hold the driver's own turn.
    bool trigger(const QString& text) {
        for (QAction* action : main_->findChildren<QAction*>()) {
            if (action->text() != text) continue;
            if (!action->isEnabled()) fail(QStringLiteral("\"%1\" is greyed").arg(text));
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
            return true;
        }
        fail(QStringLiteral("no menu command \"%1\"").arg(text));
        return false;
    }

    // A box the program shows: a step that meets one fails with its text.
    bool boxShown() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return false;
        fail(QStringLiteral("the program says \"%1\"").arg(box->text()));
        return true;
    }

    // The tables of the main window that show rows, by name: "Name N" for each.
    QStringList tableRows() const {
        QStringList shown;
        for (QAbstractItemView* view : main_->findChildren<QAbstractItemView*>())
            if (view->isVisible() && view->model() && view->model()->rowCount() > 0 &&
                !qobject_cast<QHeaderView*>(view))
                shown << QStringLiteral("%1 %2")
                             .arg(view->objectName())
                             .arg(view->model()->rowCount());
        shown.sort();
        return shown;
    }

    // What the program shows, said once a minute while a step waits.
    void sayWhatIsShown() {
        if (waiting_.elapsed() < 60'000) return;
        waiting_.restart();
        const QWidget* modal = QApplication::activeModalWidget();
        const QString shown =
            QStringLiteral("%1 waiting (phase %2): dialog %3 \"%4\", title \"%5\", tables: %6")
                .arg(current().name)
                .arg(phase_)
                .arg(modal ? QString::fromLatin1(modal->metaObject()->className())
                           : QStringLiteral("none"),
                     modal ? modal->windowTitle() : QString(),
                     main_ ? main_->windowTitle() : QStringLiteral("no main window"),
                     main_ ? tableRows().join(QStringLiteral(", ")) : QString());
        SetStanding(shown);
        say(shown);
    }

    void poll() {
        if (index_ >= steps_.size()) return;
        if (index_ != standingIndex_ || phase_ != standingPhase_) {
            standingIndex_ = index_;
            standingPhase_ = phase_;
            SetStanding(QStringLiteral("%1=%2 (phase %3)")
                            .arg(current().name, current().value)
                            .arg(phase_));
        }
        sayWhatIsShown();
        if (!main_) {
            main_ = mainWindow();
            if (!main_) return;
        }
        const Step& step = current();
        if (step.name == QLatin1String("open")) {
            openRun(step.value);
        } else if (step.name == QLatin1String("results")) {
            openResults(step.value);
        } else if (step.name == QLatin1String("menu")) {
            command(step.value);
        } else if (step.name == QLatin1String("same")) {
            same(step.value.split(u'='));
        } else if (step.name == QLatin1String("shot")) {
            if (!main_->grab().save(step.value))
                fail(QStringLiteral("the picture cannot be saved"));
            done(step.value);
        } else if (step.name == QLatin1String("quit")) {
            say(QStringLiteral("quit: File > Exit"));
            ++index_;
            timer_.stop();
            trigger(QStringLiteral("E&xit"));
        } else {
            fail(QStringLiteral("unknown step"));
        }
    }

    void openRun(const QString& path) {
        switch (phase_) {
            case 0:
                trigger(QStringLiteral("&Open..."));
                phase_ = 1;
                return;
            case 1:
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    // QFileDialog::selectFile leaves the name box alone while it has the focus,
                    // which it has or not depending on when a busy machine shows the dialog.
                    if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
                    dialog->selectFile(path);
                    // Accepted in the event loop's own turn: a box it may show ("File not
                    // found") is then met by the next look, not held inside this one.
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                    phase_ = 2;
                }
                boxShown();
                return;
            default:
                if (boxShown()) return;
                if (qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                    fail(QStringLiteral("the file dialog did not take %1").arg(path));
                if (main_->windowTitle().contains(QFileInfo(path).fileName()) &&
                    !QApplication::activeModalWidget())
                    done(QStringLiteral("the title reads \"%1\"").arg(main_->windowTitle()));
        }
    }

    // A window of the program's own in front of the main window: a load's status window stays up
    // until the load has ended, and is not modal.
    static bool dialogShown() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && qobject_cast<QDialog*>(window)) return true;
        return false;
    }

    // Done when no dialog is up and two looks at the tables agree: rows come in as a load or a
    // view hands them over, and a load's list can stand still between two looks while it runs.
    void settle() {
        if (boxShown() || QApplication::activeModalWidget() || dialogShown()) {
            lastRows_.clear();
            return;
        }
        const QStringList rows = tableRows();
        if (!rows.isEmpty() && rows == lastRows_)
            done(QStringLiteral("tables: ") + rows.join(QStringLiteral(", ")));
        lastRows_ = rows;
    }

    void command(const QString& text) {
        if (phase_ == 0) {
            trigger(text);
            phase_ = 1;
            return;
        }
        settle();
    }

    // The rows of the table of that name, 0 when it shows none.
    int rowsOf(const QString& name) const {
        for (QAbstractItemView* view : main_->findChildren<QAbstractItemView*>(name))
            if (view->isVisible() && view->model()) return view->model()->rowCount();
        return 0;
    }

    void same(const QStringList& names) {
        if (names.size() != 2) fail(QStringLiteral("same= names two tables: A=B"));
        if (boxShown()) return;
        const int rows = rowsOf(names[0]);
        if (rows == 0 || rows != rowsOf(names[1])) {
            lastRows_.clear();
            return;
        }
        settle();
    }

    void openResults(const QString& folder) {
        switch (phase_) {
            case 0:
                trigger(QStringLiteral("Open TurboSORVEX &Results..."));
                phase_ = 1;
                return;
            case 1: {
                if (boxShown()) return;
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                const auto edits = dialog->findChildren<QLineEdit*>();
                if (edits.isEmpty()) fail(QStringLiteral("the folder picker has no path box"));
                edits.front()->setText(folder);
                QAbstractButton* ok = nullptr;
                if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
                    ok = buttons->button(QDialogButtonBox::Ok);
                if (ok)
                    QMetaObject::invokeMethod(ok, "click", Qt::QueuedConnection);
                else
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                phase_ = 2;
                return;
            }
            default:
                settle();
        }
    }

    std::vector<Step> steps_;
    size_t index_ = 0;
    int phase_ = 0;
    size_t standingIndex_ = ~size_t{0};
    int standingPhase_ = -1;
    QPointer<QMainWindow> main_;
    QStringList lastRows_;
    QTimer timer_;
    QElapsedTimer waiting_;
};

}  // namespace

class RunDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "RunDriver.json")
  public:
    QObject* create(const QString& key, const QString&) override {
        return key.compare(QLatin1String("zarrundriver"), Qt::CaseInsensitive) == 0 ? new RunDriver
                                                                                    : nullptr;
    }
};

#include "RunDriver.moc"
