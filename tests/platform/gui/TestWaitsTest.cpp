// The shared test helpers that stand in for fixed waits and for pictures left behind: the queue
// drained up to a marker of the test's own (repaints too), and pictures written only on request.

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts the events of one type it gets.
class Counter : public QObject {
  public:
    explicit Counter(QEvent::Type type) : type_(type) {}
    int seen = 0;

  protected:
    bool event(QEvent* e) override {
        if (e->type() != type_) return QObject::event(e);
        ++seen;
        return true;
    }

  private:
    QEvent::Type type_;
};

// Sets an environment variable while it lives.
struct ScopedVariable {
    ScopedVariable(const char* name, const QByteArray& value) : name_(name) {
        qputenv(name_, value);
    }
    ~ScopedVariable() { qunsetenv(name_); }
    const char* name_;
};

}  // namespace

// Posted before the drain, whatever their priority (a widget's repaint is posted at the lowest
// Qt uses): all handled when it returns.
TEST(TestWaits, TheQueueDrainsUpToTheTestsOwnMarkerEventsOfEveryPriorityIncluded) {
    const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    Counter counter(type);
    for (int priority : {Qt::HighEventPriority, Qt::NormalEventPriority, Qt::LowEventPriority})
        QCoreApplication::postEvent(&counter, new QEvent(type), priority);
    zartest::FlushPostedEvents();
    EXPECT_EQ(counter.seen, 3);
}

TEST(TestWaits, PicturesAreWrittenOnlyWhenAFolderIsNamed) {
    QTemporaryDir dir;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QWidget widget;
    widget.resize(20, 10);
    qunsetenv("ZAR_TEST_PICTURES");
    zartest::KeepPicture(image, QStringLiteral("unasked"));
    zartest::KeepPicture(widget, QStringLiteral("unasked-widget"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    const ScopedVariable asked("ZAR_TEST_PICTURES",
                               dir.filePath(QStringLiteral("pictures")).toLocal8Bit());
    zartest::KeepPicture(image, QStringLiteral("image"));
    zartest::KeepPicture(widget, QStringLiteral("widget"));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("pictures/image.png"))).size(), QSize(4, 4));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("pictures/widget.png"))));
}
