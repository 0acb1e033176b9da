// Opening a run on a worker: the windows answer meanwhile, a long open shows its progress and
// can be cancelled, and a cancelled open leaves the program as it was.

#include "app/MainFrame.h"
#include "app/RunOpenDlg.h"
#include "document/hub/ZarDoc.h"
#include "frame/ViewFactory.h"
#include "frame/ZarViewWidget.h"

#include "platform/rawfile/RunFileWriter.h"
#include "platform/rawfile/VRawfile.h"
#include "tests/support/TestSupport.h"

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

using namespace zar;

namespace {

// A run of `count` spectra of a few peaks each.
QString WriteRun(const QTemporaryDir& dir, const QString& name, int count) {
    const QString path = dir.filePath(name);
    QString error;
    EXPECT_TRUE(WriteRunFile(
        path, count,
        [](int i) {
            RunSpectrum s;
            s.scanNumber = i + 1;
            s.msLevel = i % 4 == 0 ? 1 : 2;
            if (s.msLevel == 2) s.precursors = {{500.0 + i % 300, 2, QStringLiteral("cid"), 35.0}};
            s.retentionTime = i * 0.001;
            s.mz = {300.0 + i % 50, 400.0, 500.0};
            s.intensity = {10.0 + i % 7, 20.0, 30.0};
            return s;
        },
        error))
        << error.toStdString();
    return path;
}

// Looks at the open's window every few milliseconds while the open waits for its reader: what
// it showed, and how often the program's events went on meanwhile. `act` may press its buttons.
class OpenWatch {
  public:
    explicit OpenWatch(std::function<void(CRunOpenDlg&)> act = {}) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            ++ticks;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<CRunOpenDlg*>(w);
                if (!dialog || !dialog->isVisible()) continue;
                shown = true;
                // The window the user's input goes to (the rest refuse it meanwhile).
                modal = modal || QApplication::activeWindow() == dialog;
                status = dialog->StatusText()->text();
                highest = std::max(highest, dialog->ProgressBar()->value());
                if (act_) act_(*dialog);
            }
        });
        timer_.start(5);
    }
    int ticks = 0;
    bool shown = false;
    bool modal = false;
    QString status;
    int highest = 0;

  private:
    std::function<void(CRunOpenDlg&)> act_;
    QTimer timer_;
};

// The panes of the plot layout, as plain views: the frame shows a run in them.
class PlotLayoutPanes {
  public:
    PlotLayoutPanes() {
        for (const char* name : kPanes)
            RegisterViewClass(QString::fromLatin1(name),
                              [name](QWidget*) { return new Pane(name); });
    }
    ~PlotLayoutPanes() {
        for (const char* name : kPanes) RegisterViewClass(QString::fromLatin1(name), nullptr);
    }

  private:
    static constexpr const char* kPanes[] = {"CTraceView", "CSpecView"};
    class Pane : public CZarViewWidget {
      public:
        explicit Pane(const char* name) : name_(name) {}
        const char* ViewClassName() const override { return name_; }

      private:
        const char* name_;
    };
};

// The window shows after `ms` for these tests, and as long as any open takes again after them.
struct ShowAfter {
    explicit ShowAfter(int ms) { CRunOpenDlg::SetShowAfterMs(ms); }
    ~ShowAfter() { CRunOpenDlg::SetShowAfterMs(-1); }
};

struct ShowAtOnce : ShowAfter {
    ShowAtOnce() : ShowAfter(0) {}
};

}  // namespace

TEST(RunOpenDlg, TheWindowWaitsASecondBeforeItShows) {
    EXPECT_EQ(CRunOpenDlg::kShowAfterMs, 1000);
    EXPECT_EQ(CRunOpenDlg::ShowAfterMs(), 1000);
    CRunOpenDlg::SetShowAfterMs(0);
    EXPECT_EQ(CRunOpenDlg::ShowAfterMs(), 0);
    CRunOpenDlg::SetShowAfterMs(-1);
    EXPECT_EQ(CRunOpenDlg::ShowAfterMs(), 1000);
}

// The reader comes back holding the run, read with the traces asked for, and the window that
// showed meanwhile named the file, followed the reading and held the other windows' input.
TEST(RunOpenDlg, AnOpenShowsItsProgressAndHandsOverTheReader) {
    ShowAtOnce atOnce;
    QTemporaryDir dir;
    const QString path = WriteRun(dir, QStringLiteral("long.mzML"), 3000);
    RawOpenOptions options;
    options.traces = {{kVXMassRangeTrace, QString(), {{399.5, 400.5}}}};
    OpenWatch watch;
    std::unique_ptr<VRawfile> reader = CRunOpenDlg::Open(path, options, nullptr);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->isOpen()) << reader->lastError().toStdString();
    EXPECT_EQ(reader->numSpectra(), 3000);
    std::vector<CVXChro> traces;
    ASSERT_TRUE(reader->chromatograms(options.traces, 0.0, 0.0, traces));
    EXPECT_EQ(reader->spectraReadFromDisk(), 3000) << "the trace came with the open";
    EXPECT_TRUE(watch.shown);
    EXPECT_TRUE(watch.modal);
    EXPECT_EQ(watch.status, QStringLiteral("Reading long.mzML"));
    EXPECT_GT(watch.ticks, 0) << "the program's events went on";
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CRunOpenDlg*>(w), nullptr) << "the window is gone";

    // A run that cannot be read comes back failed, with the reader's words.
    reader = CRunOpenDlg::Open(dir.filePath(QStringLiteral("missing.mzML")), {}, nullptr);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->isOpen());
    EXPECT_TRUE(reader->lastError().contains(QStringLiteral("does not exist")));
}

// Cancel, pressed once the reading is under way, ends the open at once: no reader comes back.
TEST(RunOpenDlg, CancelEndsTheOpen) {
    ShowAtOnce atOnce;
    QTemporaryDir dir;
    const QString path = WriteRun(dir, QStringLiteral("long.mzML"), 20000);
    OpenWatch watch([](CRunOpenDlg& dialog) {
        if (dialog.ProgressBar()->value() > 0) dialog.CancelButton()->click();
    });
    EXPECT_EQ(CRunOpenDlg::Open(path, {}, nullptr), nullptr);
    EXPECT_TRUE(watch.shown);
    EXPECT_GT(watch.highest, 0);
    EXPECT_LT(watch.highest, 100);
}

// Through File > Open: a cancelled open leaves the run that was open, its views and title and
// the recent files as they were, and tells the user nothing; an open to its end shows the run.
TEST(RunOpenDlg, ACancelledOpenLeavesTheProgramAsItWas) {
    ShowAtOnce atOnce;
    PlotLayoutPanes panes;
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString first = WriteRun(dir, QStringLiteral("first.mzML"), 300);
    const QString second = WriteRun(dir, QStringLiteral("second.mzML"), 20000);
    CZarDoc doc;
    CMainFrame frame(&doc);
    frame.resize(800, 600);
    frame.show();
    doc.OnNewDocument();
    ASSERT_TRUE(frame.OpenRun(first));
    EXPECT_EQ(doc.GetRawFilePath(), first);
    const QString title = frame.windowTitle();
    const QWidget* view = frame.CurrentView();
    const VRawfile* reader = doc.GetRawFile();

    {
        OpenWatch watch([](CRunOpenDlg& dialog) {
            if (dialog.ProgressBar()->value() > 0) dialog.CancelButton()->click();
        });
        EXPECT_FALSE(frame.OpenRun(second));
        EXPECT_TRUE(watch.shown);
    }
    EXPECT_EQ(doc.GetRawFilePath(), first);
    EXPECT_EQ(doc.GetRawFile(), reader);
    EXPECT_EQ(doc.GetRawFile()->numSpectra(), 300);
    EXPECT_EQ(frame.windowTitle(), title);
    EXPECT_EQ(frame.CurrentView(), view);
    EXPECT_EQ(frame.RecentFiles(), QStringList{first});
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    std::vector<CVXDataPeak> peaks;
    EXPECT_TRUE(doc.ReadScan(2, peaks));

    CRunOpenDlg::SetShowAfterMs(-1);
    ASSERT_TRUE(frame.OpenRun(second));
    EXPECT_EQ(doc.GetRawFilePath(), second);
    EXPECT_EQ(doc.GetRawFile()->numSpectra(), 20000);
    EXPECT_EQ(frame.RecentFiles().value(0), second);
}

// A run whose index does not match its spectra is read by its body, and the user is told so once,
// as the run is opened; a sound run opens without a word.
TEST(RunOpenDlg, ARunReadByItsBodyIsToldOnce) {
    zartest::MessageBoxCapture boxes;
    const QString wrong = zartest::DataPath(QStringLiteral("rawfile/index_wrong.mzML"));
    std::unique_ptr<VRawfile> reader = CRunOpenDlg::Open(wrong, RawOpenOptions(), nullptr);
    ASSERT_TRUE(reader && reader->isOpen());
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("The index of \"%1\" does not match its spectra (its "
                                         "index does not point at spectrum 2 of its body): they "
                                         "were read where the file holds them.")
                              .arg(wrong)});
    boxes.clear();
    reader = CRunOpenDlg::Open(zartest::DataPath(QStringLiteral("rawfile/indexed.mzML")),
                               RawOpenOptions(), nullptr);
    ASSERT_TRUE(reader && reader->isOpen());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

namespace {

// The open's worker waits, once it has read the run, until the test lets it end.
class TypingOpenGate {
  public:
    TypingOpenGate() {
        CRunOpenDlg::SetAfterReading([this] {
            std::unique_lock lock(mutex_);
            reached_ = true;
            wake_.wait(lock, [this] { return released_; });
        });
    }
    ~TypingOpenGate() {
        Release();
        CRunOpenDlg::SetAfterReading({});
    }
    bool Reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool reached_ = false;
    bool released_ = false;
};

}  // namespace

// File > Open, and Alt+F typed at once, before the open's window shows: the keys wait for the
// open (no window shows for them, no menu opens on the run being read) and then open the File
// menu of the frame, as they would in a program that was busy.
TEST(RunOpenDlg, KeysTypedDuringAnOpenWaitForIt) {
    PlotLayoutPanes panes;
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString run = WriteRun(dir, QStringLiteral("run.mzML"), 300);
    CZarDoc doc;
    CMainFrame frame(&doc);
    frame.resize(800, 600);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    doc.OnNewDocument();
    // Only the keys could show the window while the open waits: a slow machine reads the run for
    // longer than the second the window waits otherwise.
    const ShowAfter never(std::numeric_limits<int>::max());
    TypingOpenGate gate;
    bool typed = false;
    bool menuMeanwhile = true;
    bool windowMeanwhile = true;
    QTimer::singleShot(0, &frame, [&] {
        if (!zartest::WaitFor([&] { return gate.Reached(); })) {
            gate.Release();
            return;
        }
        // As the window system hands keys over, right after the open began.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                frame.windowHandle(), type, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
        QWindowSystemInterface::flushWindowSystemEvents();
        typed = true;
        menuMeanwhile = QApplication::activePopupWidget() != nullptr;
        windowMeanwhile = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CRunOpenDlg*>(w) && w->isVisible()) windowMeanwhile = true;
        gate.Release();
    });
    ASSERT_TRUE(frame.OpenRun(run));
    ASSERT_TRUE(typed);
    EXPECT_FALSE(menuMeanwhile);
    EXPECT_FALSE(windowMeanwhile) << "typing shows no window: the keys wait";
    EXPECT_EQ(doc.GetRawFilePath(), run);
    ASSERT_TRUE(zartest::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        << "the File menu opens once the run is open";
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("&File"));
    menu->close();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
}
