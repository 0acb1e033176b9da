// The log: lines go to the log file, and with the echo on to the standard error stream too.

#include "platform/core/Log.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace zar;

namespace {

// What the standard error stream receives while it lives goes to a file instead.
class StandardErrorCapture {
  public:
    explicit StandardErrorCapture(const QString& path) : path_(path) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StandardErrorCapture() { restore(); }
    QString text() {
        restore();
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

  private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QString path_;
    int saved_ = -1;
};

QString LogText() {
    QFile f(LogFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(Log, TheTerminalHearsWhatTheLogHearsWhileTheEchoIsOn) {
    QTemporaryDir dir;
    qputenv("ZAR_LOG_DIR", QFile::encodeName(dir.filePath("log")));
    {
        StandardErrorCapture err(dir.filePath("stderr.txt"));
        LogLine("before the echo");
        EchoLogToStandardError("zar-tool");
        LogLine("a note for both");
        EchoLogToStandardError(QString());
        LogLine("after the echo");
        EXPECT_EQ(err.text(), "zar-tool: a note for both\n");
    }
    const QString logged = LogText();
    for (const char* line : {"before the echo", "a note for both", "after the echo"})
        EXPECT_TRUE(logged.contains(QString::fromLatin1(line))) << line;
    qunsetenv("ZAR_LOG_DIR");
}

// A log that cannot be written still leaves the terminal its line.
TEST(Log, TheEchoDoesNotNeedTheLogFile) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("ZAR_LOG_DIR", QFile::encodeName(dir.filePath("file/log")));
    StandardErrorCapture err(dir.filePath("stderr.txt"));
    EchoLogToStandardError("zar-tool");
    LogLine("nowhere to log");
    EchoLogToStandardError(QString());
    EXPECT_EQ(err.text(), "zar-tool: nowhere to log\n");
    qunsetenv("ZAR_LOG_DIR");
}
