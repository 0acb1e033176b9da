// Reading the extraction program's message channel: a read takes what the program announced and
// no more, never waits, never runs past its buffer, and keeps the next message where it belongs.

#include "search/ExtractionPipe.h"

#include "platform/ipc/NotifyClient.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zar;
using PipeStatus = CExtractionPipe::Status;

namespace {

QByteArray Utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class ExtractionPipeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pipe_.Open()); }
    void Write(const QByteArray& bytes) {
        ASSERT_EQ(::write(pipe_.WriteEnd(), bytes.constData(), static_cast<size_t>(bytes.size())),
                  bytes.size());
    }
    CExtractionPipe pipe_;
};

}  // namespace

TEST_F(ExtractionPipeTest, AMessageIsReadWhole) {
    const QByteArray first = Utf16(QStringLiteral("$run.0100.0100.2.dta"));
    const QByteArray second = Utf16(QStringLiteral("$run.0101.0101.3.dta"));
    Write(first + second);
    auto read = pipe_.Read(first.size());
    EXPECT_EQ(read.status, PipeStatus::Message);
    EXPECT_EQ(read.text, QStringLiteral("$run.0100.0100.2.dta"));
    EXPECT_EQ(pipe_.Read(second.size()).text, QStringLiteral("$run.0101.0101.3.dta"));
}

TEST_F(ExtractionPipeTest, ALongerMessageIsCutAtTheBufferAndTheNextOneStillFound) {
    const QByteArray longMessage = Utf16(QStringLiteral("$") + QString(3000, QLatin1Char('a')));
    const QByteArray next = Utf16(QStringLiteral("$next.dta"));
    Write(longMessage + next);
    const auto read = pipe_.Read(longMessage.size());
    ASSERT_EQ(read.status, PipeStatus::Message);
    EXPECT_EQ(read.text.size(), CExtractionPipe::kBufferBytes / 2);
    EXPECT_EQ(pipe_.Read(next.size()).text, QStringLiteral("$next.dta"));
}

TEST_F(ExtractionPipeTest, MinusOneDrainsAndReadsNothingElse) {
    Write(QByteArray(1500, 'z'));
    EXPECT_EQ(pipe_.Read(-1).status, PipeStatus::Drained);
    // Up to 1024 bytes went; the rest is still there.
    const auto rest = pipe_.Read(476);
    EXPECT_EQ(rest.status, PipeStatus::Message);
    EXPECT_EQ(rest.text.size(), 238);
}

TEST_F(ExtractionPipeTest, NothingWaitingIsSaidAtOnce) {
    // The read does not wait for a message that is not there.
    EXPECT_EQ(pipe_.Read(40).status, PipeStatus::Empty);
}

TEST_F(ExtractionPipeTest, ATextStopsAtItsTerminator) {
    QByteArray bytes = Utf16(QStringLiteral("$a.dta"));
    bytes.append(2, '\0');
    bytes += Utf16(QStringLiteral("rubbish"));
    bytes.append('x');  // half a unit
    Write(bytes);
    EXPECT_EQ(pipe_.Read(bytes.size()).text, QStringLiteral("$a.dta"));
}

TEST_F(ExtractionPipeTest, AGoneWriterBreaksThePipeForGood) {
    pipe_.CloseWriteEnd();
    EXPECT_EQ(pipe_.Read(10).status, PipeStatus::Broken);
    EXPECT_TRUE(pipe_.IsBroken());
    EXPECT_EQ(pipe_.Read(10).status, PipeStatus::Skipped);
}

TEST_F(ExtractionPipeTest, LengthsThatNameNothingReadNothing) {
    Write(Utf16(QStringLiteral("$keep.dta")));
    EXPECT_EQ(pipe_.Read(0).status, PipeStatus::Skipped);
    EXPECT_EQ(pipe_.Read(-7).status, PipeStatus::Skipped);
    EXPECT_EQ(pipe_.Read(18).text, QStringLiteral("$keep.dta"));
}

// The channel holds messages only: whatever bytes a message holds (a NUL, a byte that reads as
// a mark), the next one is found by the lengths posted alone.
TEST_F(ExtractionPipeTest, MessagesAreTakenByTheirLengthsWhateverBytesTheyHold) {
    QByteArray odd = Utf16(QStringLiteral("$a.dta"));
    odd.append(2, '\0');
    odd += QByteArray("\x01$\0#\0junk\xff", 11);
    const QByteArray name = Utf16(QStringLiteral("$run.0100.0100.2.dta"));
    const QByteArray summary = Utf16(QStringLiteral("#3 of 5 MS/MS spectra written"));
    Write(odd + name + summary);
    EXPECT_EQ(pipe_.Read(odd.size()).text, QStringLiteral("$a.dta"));
    EXPECT_EQ(pipe_.Read(name.size()).text, QStringLiteral("$run.0100.0100.2.dta"));
    EXPECT_EQ(pipe_.Read(summary.size()).text, QStringLiteral("#3 of 5 MS/MS spectra written"));
    EXPECT_EQ(pipe_.Read(2).status, PipeStatus::Empty);
}

// The child gets the write end under its own number, named by the channel's variable.
TEST_F(ExtractionPipeTest, TheWriteEndIsHandedToTheChildByNumber) {
    ProgramStart start;
    start.environment.insert(QString::fromLatin1(kMessageChannelVariable), "99");
    pipe_.HandTo(start);
    ASSERT_EQ(start.keepDescriptors.size(), 1u);
    EXPECT_EQ(start.keepDescriptors[0], pipe_.WriteEnd());
    EXPECT_EQ(start.environment.value(QString::fromLatin1(kMessageChannelVariable)),
              QString::number(pipe_.WriteEnd()));
    pipe_.CloseWriteEnd();
    ProgramStart later;
    later.environment.insert(QString::fromLatin1(kMessageChannelVariable), "99");
    pipe_.HandTo(later);
    EXPECT_TRUE(later.keepDescriptors.empty());
    EXPECT_FALSE(later.environment.contains(QString::fromLatin1(kMessageChannelVariable)));
}

// A start that inherits the program's environment keeps all of it once the channel is named.
TEST_F(ExtractionPipeTest, HandingTheChannelKeepsAnInheritedEnvironment) {
    qputenv("ZAR_TEST_INHERITED", "kept");
    ProgramStart start;
    pipe_.HandTo(start);
    qunsetenv("ZAR_TEST_INHERITED");
    EXPECT_EQ(start.environment.value(QStringLiteral("ZAR_TEST_INHERITED")),
              QStringLiteral("kept"));
    EXPECT_EQ(start.environment.value(QString::fromLatin1(kMessageChannelVariable)),
              QString::number(pipe_.WriteEnd()));
}

// Many messages come faster than they are taken: what comes is held, up to a bound beyond
// which the rest waits in the pipe and is taken once some is read.
TEST_F(ExtractionPipeTest, MessagesHeldBeyondTheBoundWaitInThePipe) {
    const QByteArray name = Utf16(QStringLiteral("$run.0100.0100.2.dta"));
    qsizetype written = 0;
    int count = 0;
    while (written < CExtractionPipe::kHeldBytes + 4 * name.size()) {
        QByteArray chunk;
        for (int k = 0; k < 1000; ++k, ++count) chunk += name;
        Write(chunk);
        written += chunk.size();
        EXPECT_TRUE(pipe_.Drain());
    }
    pipe_.CloseWriteEnd();
    int read = 0;
    while (pipe_.Read(name.size()).status == PipeStatus::Message) ++read;
    EXPECT_EQ(read, count);
}
