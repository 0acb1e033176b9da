// The notification channel: what a child posts reaches the run's window as the registered
// message, and nothing else does.

#include "platform/ipc/NotifyClient.h"
#include "platform/ipc/NotifyProtocol.h"
#include "platform/ipc/NotifyServer.h"
#include "platform/messages/Messages.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

using namespace zar;

namespace {

// Sets ZV_NOTIFY as a child of the run would find it, and takes it away again.
class ScopedNotifyVariable {
  public:
    ScopedNotifyVariable(const CNotifyServer& server, const QString& token) {
        qputenv(kNotifyVariable, server.Environment(token, QProcessEnvironment())
                                     .value(QString::fromLatin1(kNotifyVariable))
                                     .toUtf8());
    }
    explicit ScopedNotifyVariable(const QByteArray& value) { qputenv(kNotifyVariable, value); }
    ~ScopedNotifyVariable() {
        CloseNotifyChannel();
        qunsetenv(kNotifyVariable);
    }
};

// Lets the event loop run until the trap holds count messages or a generous limit passes.
bool WaitFor(const zartest::MessageTrap& trap, std::size_t count) {
    return zartest::WaitFor([&] { return trap.caught().size() >= count; }, zartest::kWorkWaitMs);
}

// What was taken has been posted by now: the queue drains up to a marker of the test's own.
void Settle() {
    zartest::FlushPostedEvents();
}

class NotifyChannelTest : public ::testing::Test {
  protected:
    CNotifyServer server_;
    QObject window_;
    const unsigned progress_ = RegisterWindowMessage(QStringLiteral("ZV_TEST_PROGRESS"));
};

}  // namespace

TEST(NotifyProtocolTest, RecordsTravelAsOneLine) {
    NotifyRecord record{"abc123", "ZV_SORVEX_PROGRESS", 0x00320005u, -1};
    const std::string line = FormatNotifyRecord(record);
    EXPECT_EQ(line, "ZVN1 abc123 ZV_SORVEX_PROGRESS 3276805 -1\n");
    const auto back = ParseNotifyRecord(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->token, "abc123");
    EXPECT_EQ(back->name, "ZV_SORVEX_PROGRESS");
    EXPECT_EQ(back->wParam, 0x00320005u);
    EXPECT_EQ(back->lParam, -1);
}

TEST(NotifyProtocolTest, WhatIsNoRecordIsRefused) {
    const char* lines[] = {
        "",
        "ZVN1 tok NAME 1",      // a field missing
        "ZVN1 tok NAME 1 2 3",  // one too many
        "ZVN2 tok NAME 1 2",    // another tag
        "ZVN1 tok NAME -1 2",   // wParam is unsigned
        "ZVN1 tok NAME 1x 2",   // not a whole number
        "ZVN1 tok NAME 1 99999999999999999999999",
        "ZVN1  NAME 1 2",  // empty token
        "ZVN1 tok na:me 1 2",
    };
    for (const char* line : lines) EXPECT_FALSE(ParseNotifyRecord(line)) << line;
    EXPECT_FALSE(ParseNotifyRecord("ZVN1 tok " + std::string(300, 'N') + " 1 2"));
    EXPECT_TRUE(FormatNotifyRecord({"tok", "two words", 1, 2}).empty());
    EXPECT_TRUE(FormatNotifyRecord({"", "NAME", 1, 2}).empty());
}

TEST(NotifyProtocolTest, TheAddressHoldsTokenAndPath) {
    std::string token, path;
    ASSERT_TRUE(ParseNotifyAddress(FormatNotifyAddress("f00d", "/tmp/x y/notify"), token, path));
    EXPECT_EQ(token, "f00d");
    EXPECT_EQ(path, "/tmp/x y/notify");
    EXPECT_FALSE(ParseNotifyAddress("no-colon", token, path));
    EXPECT_FALSE(ParseNotifyAddress(":/tmp/notify", token, path));
    EXPECT_FALSE(ParseNotifyAddress("tok:", token, path));
}

TEST_F(NotifyChannelTest, APostReachesTheRunsWindowAsTheRegisteredMessage) {
    zartest::MessageTrap trap(&window_, {progress_});
    const QString token = server_.OpenRun(&window_);
    ASSERT_FALSE(token.isEmpty());
    ScopedNotifyVariable variable(server_, token);
    ASSERT_TRUE(PostRegisteredMessage("ZV_TEST_PROGRESS", MakeWParam(7, 42), 2));
    ASSERT_TRUE(PostRegisteredMessage("ZV_TEST_PROGRESS", 1, -1));
    ASSERT_TRUE(WaitFor(trap, 2));
    EXPECT_EQ(trap.caught()[0].wParam, (42u << 16) | 7u);
    EXPECT_EQ(trap.caught()[0].lParam, 2);
    EXPECT_EQ(trap.caught()[1].lParam, -1);
}

TEST_F(NotifyChannelTest, RecordsOfOneProcessKeepTheirOrder) {
    zartest::MessageTrap trap(&window_, {progress_});
    ScopedNotifyVariable variable(server_, server_.OpenRun(&window_));
    // Posted from another thread, as a child's worker would.
    std::thread poster([] {
        for (int i = 1; i <= 500; ++i) PostRegisteredMessage("ZV_TEST_PROGRESS", 1, i);
    });
    // The window's thread keeps reading meanwhile: a writer ahead of the reader waits for it.
    const bool all = WaitFor(trap, 500);
    poster.join();
    ASSERT_TRUE(all);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(trap.caught()[i].lParam, i + 1);
}

TEST_F(NotifyChannelTest, RecordsWithAForeignOrClosedTokenAreDropped) {
    zartest::MessageTrap trap(&window_, {progress_});
    const QString token = server_.OpenRun(&window_);
    {
        ScopedNotifyVariable stranger(server_, QStringLiteral("0123456789abcdef"));
        EXPECT_TRUE(PostRegisteredMessage("ZV_TEST_PROGRESS", 1, 1));  // sent, but not taken
    }
    server_.CloseRun(token);
    {
        ScopedNotifyVariable closed(server_, token);
        EXPECT_TRUE(PostRegisteredMessage("ZV_TEST_PROGRESS", 1, 2));
    }
    ASSERT_TRUE(
        zartest::WaitFor([&] { return server_.DroppedCount() >= 2; }, zartest::kWorkWaitMs));
    Settle();
    EXPECT_TRUE(trap.caught().empty());
}

TEST_F(NotifyChannelTest, AWriterOfLinesThatAreNoRecordsIsCutOff) {
    zartest::MessageTrap trap(&window_, {progress_});
    const QString token = server_.OpenRun(&window_);
    ASSERT_TRUE(server_.Listen());
    QLocalSocket socket;
    socket.connectToServer(server_.SocketPath());
    ASSERT_TRUE(socket.waitForConnected(zartest::kWorkWaitMs));
    socket.write("garbage line\n");
    socket.write(QByteArray(1000, 'x'));  // no end of line in sight
    socket.flush();
    ASSERT_TRUE(zartest::WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                                 zartest::kWorkWaitMs));
    EXPECT_GE(server_.DroppedCount(), 2);
    // A well-behaved child still gets through.
    ScopedNotifyVariable variable(server_, token);
    ASSERT_TRUE(PostRegisteredMessage("ZV_TEST_PROGRESS", 3, 4));
    ASSERT_TRUE(WaitFor(trap, 1));
}

TEST_F(NotifyChannelTest, WithoutAChannelAPostFailsQuietly) {
    qunsetenv(kNotifyVariable);
    EXPECT_FALSE(PostRegisteredMessage("ZV_TEST_PROGRESS", 1, 1));
    ScopedNotifyVariable malformed(QByteArray("no-colon-here"));
    EXPECT_FALSE(PostRegisteredMessage("ZV_TEST_PROGRESS", 1, 1));
    ScopedNotifyVariable nobody(QByteArray("tok:/nonexistent/notify"));
    EXPECT_FALSE(PostRegisteredMessage("ZV_TEST_PROGRESS", 1, 1));
    EXPECT_FALSE(PostRegisteredMessage("", 1, 1));
    EXPECT_FALSE(PostRegisteredMessage(nullptr, 1, 1));
}

TEST_F(NotifyChannelTest, APipeMessageIsWrittenWholeToItsChannelBeforeItsLengthIsPosted) {
    zartest::MessageTrap trap(&window_, {progress_});
    ScopedNotifyVariable variable(server_, server_.OpenRun(&window_));
    int channel[2];
    int error[2];
    ASSERT_EQ(::pipe(channel), 0);
    ASSERT_EQ(::pipe(error), 0);
    // Standard error is another pipe: nothing of a message may reach it.
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(error[1], STDERR_FILENO);
    ::close(error[1]);
    qunsetenv(kMessageChannelVariable);
    const bool withoutChannel = PostPipeMessage("ZV_TEST_PROGRESS", "$lost.dta");
    qputenv(kMessageChannelVariable, QByteArray::number(error[0]) + "x");
    const bool withAMalformedChannel = PostPipeMessage("ZV_TEST_PROGRESS", "$lost.dta");
    qputenv(kMessageChannelVariable, QByteArray::number(channel[1]));
    EXPECT_TRUE(HasMessageChannel());
    const bool posted = PostPipeMessage("ZV_TEST_PROGRESS", "$run.0100.0100.2.dta \xC3\xA9");
    qunsetenv(kMessageChannelVariable);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ::close(channel[1]);
    EXPECT_FALSE(withoutChannel);
    EXPECT_FALSE(withAMalformedChannel);
    ASSERT_TRUE(posted);
    char buffer[256];
    const ssize_t n = ::read(channel[0], buffer, sizeof(buffer));
    ::close(channel[0]);
    const ssize_t onError = ::read(error[0], buffer + 128, 1);
    ::close(error[0]);
    EXPECT_EQ(onError, 0) << "standard error got a byte";
    const QString expected = QStringLiteral("$run.0100.0100.2.dta \u00e9");
    ASSERT_EQ(n, expected.size() * 2);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n / 2), expected);
    ASSERT_TRUE(WaitFor(trap, 1));
    EXPECT_EQ(trap.caught()[0].wParam, 0u);
    EXPECT_EQ(trap.caught()[0].lParam, n);
}

TEST_F(NotifyChannelTest, TheMessageCarriesTheTokenOfItsRun) {
    struct Receiver : QObject {
        QString token;
        bool event(QEvent* e) override {
            if (e->type() != MessageEvent::eventType()) return QObject::event(e);
            if (const auto* origin =
                    std::any_cast<NotifyOrigin>(&static_cast<MessageEvent*>(e)->payload()))
                token = origin->token;
            return true;
        }
    } receiver;
    const QString token = server_.OpenRun(&receiver);
    ScopedNotifyVariable variable(server_, token);
    ASSERT_TRUE(PostRegisteredMessage("ZV_TEST_PROGRESS", 1, 1));
    ASSERT_TRUE(zartest::WaitFor([&] { return !receiver.token.isEmpty(); }, zartest::kWorkWaitMs));
    EXPECT_EQ(receiver.token, token);
}

// What a program posted before it went is taken in at once, with no turn of the event loop: its
// connection accepted and read to its end, the messages posted in their order.
TEST_F(NotifyChannelTest, WhatAProgramLeftIsTakenInWithoutTheEventLoop) {
    zartest::MessageTrap trap(&window_, {progress_});
    {
        ScopedNotifyVariable variable(server_, server_.OpenRun(&window_));
        for (int i = 1; i <= 3; ++i) ASSERT_TRUE(PostRegisteredMessage("ZV_TEST_PROGRESS", 1, i));
    }
    server_.TakeWaiting();
    // Only what is posted already is delivered: no socket is read here.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(trap.caught().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(trap.caught()[i].lParam, i + 1);
    // Nothing is left to come.
    Settle();
    EXPECT_EQ(trap.caught().size(), 3u);
}

namespace {

// A program that posts one record on a connection of its own and goes, before the server has
// looked at it.
bool PostAndGo(const QString& path, const QString& token, long value) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::memcpy(
        address.sun_path, name.constData(),
        std::min<std::size_t>(static_cast<std::size_t>(name.size()), sizeof address.sun_path - 1));
    const std::string line =
        FormatNotifyRecord({token.toStdString(), "ZV_TEST_PROGRESS", 1, value});
    const bool sent =
        fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) ::close(fd);
    return sent;
}

}  // namespace

// At the program's descriptor limit the server neither loops nor goes: TakeWaiting returns at
// once with the first waiting program taken in on the descriptor it keeps in reserve, the others
// are taken once descriptors are free again, and a program after them still reaches it.
TEST_F(NotifyChannelTest, AtTheDescriptorLimitTheServerNeitherLoopsNorGoes) {
    zartest::MessageTrap trap(&window_, {progress_});
    const QString token = server_.OpenRun(&window_);
    for (long i = 1; i <= 3; ++i) ASSERT_TRUE(PostAndGo(server_.SocketPath(), token, i));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // The lowest free descriptor becomes the limit: no new one can be had.
    const int lowest = ::dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    const rlimit none{static_cast<rlim_t>(lowest), before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    ASSERT_LT(::dup(0), 0);
    server_.TakeWaiting();
    QCoreApplication::sendPostedEvents();
    const std::size_t takenAtTheLimit = trap.caught().size();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(takenAtTheLimit, 1u);
    ASSERT_TRUE(WaitFor(trap, 3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(trap.caught()[i].lParam, i + 1);
    ScopedNotifyVariable variable(server_, token);
    ASSERT_TRUE(PostRegisteredMessage("ZV_TEST_PROGRESS", 1, 4));
    ASSERT_TRUE(WaitFor(trap, 4));
    EXPECT_EQ(trap.caught()[3].lParam, 4);
}
