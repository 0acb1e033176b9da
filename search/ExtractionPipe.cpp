/*
 * Keeps the parent's side of the extraction program's message pipe. Open makes a pipe whose read
 * end does not block, HandTo passes the write end to the child through its environment, and
 * CloseWriteEnd drops the parent's copy once the child runs. Watch drains the pipe into held_
 * whenever it is readable, pausing at kHeldBytes. Read then cuts one posted message of a given
 * length off the front of held_. After the last writer exits, a read that finds held_ empty
 * reports Broken, and every later read is Skipped.
 */
#include "search/ExtractionPipe.h"

#include "platform/ipc/NotifyClient.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace zar {

CExtractionPipe::CExtractionPipe() = default;

CExtractionPipe::~CExtractionPipe() {
    Close();
}

CExtractionPipe::Kind CExtractionPipe::KindOf(const QString& text, QString* rest) {
    const Kind kind = text.startsWith(QChar(kDtaNameMark))   ? Kind::DtaName
                      : text.startsWith(QChar(kSummaryMark)) ? Kind::Summary
                                                             : Kind::Other;
    // Other text carries no mark, so it is kept whole: "$a.dta" gives DtaName and "a.dta", while
    // "hello" gives Other and "hello".
    if (rest) *rest = kind == Kind::Other ? text : text.mid(1);
    return kind;
}

void CExtractionPipe::Watch() {
    // Does nothing without an open pipe, or when a notifier already watches it.
    if (readFd_ < 0 || watch_) return;
    watch_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    // The connection's context is the notifier itself, so Close, by destroying it, also ends the
    // lambda that captures this.
    QObject::connect(watch_.get(), &QSocketNotifier::activated, watch_.get(), [this] {
        Drain();
        UpdateWatch();
    });
}

void CExtractionPipe::UpdateWatch() {
    // Every writer gone: nothing more comes. Enough held: the rest waits in the pipe.
    if (watch_) watch_->setEnabled(!eof_ && held_.size() < kHeldBytes);
}

bool CExtractionPipe::Open() {
    // Close drops the notifier, so a reopened pipe is watched again only after a new Watch call.
    Close();
    // Bytes left from an earlier pipe would otherwise be read as the start of the new pipe's first
    // message.
    held_.clear();
    int fds[2];
    // The ends close on exec; HandTo names the write end among the descriptors the child is to
    // keep.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    // Room for the names of many spectra between two reads.
    ::fcntl(writeFd_, F_SETPIPE_SZ, kPipeBytes);
    broken_ = false;
    eof_ = false;
    readError_ = 0;
    return true;
}

void CExtractionPipe::HandTo(ProgramStart& start) const {
    const QString variable = QString::fromLatin1(kMessageChannelVariable);
    // An environment to be inherited, once changed, would hold this variable alone.
    if (start.environment.inheritsFromParent())
        start.environment = QProcessEnvironment::systemEnvironment();
    start.environment.remove(variable);
    // Without a write end the child gets no variable at all, not a stale number.
    if (writeFd_ < 0) return;
    start.keepDescriptors.push_back(writeFd_);
    start.environment.insert(variable, QString::number(writeFd_));
}

void CExtractionPipe::CloseWriteEnd() {
    if (writeFd_ >= 0) ::close(writeFd_);
    // Set to -1 so that a second call, or Close after it, closes nothing.
    writeFd_ = -1;
}

void CExtractionPipe::Close() {
    watch_.reset();
    CloseWriteEnd();
    if (readFd_ >= 0) ::close(readFd_);
    readFd_ = -1;
}

// Reads 64 KiB chunks until held_ reaches kHeldBytes, the pipe is empty (EAGAIN), or end of file.
// held_ may pass kHeldBytes by up to one chunk. EINTR is retried, and any other error is kept in
// readError_ for Read to report.
bool CExtractionPipe::Drain() {
    if (readFd_ < 0 || eof_) return !eof_;
    char chunk[64 * 1024];
    while (held_.size() < kHeldBytes) {
        const ssize_t n = ::read(readFd_, chunk, sizeof chunk);
        if (n > 0) {
            held_.append(chunk, n);
            continue;
        }
        if (n == 0) {
            eof_ = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) readError_ = errno;
        break;
    }
    return !eof_;
}

CExtractionPipe::ReadResult CExtractionPipe::Read(long long length) {
    ReadResult result;
    if (readFd_ < 0 || broken_) return result;
    // Draining first puts a message that was posted just now into held_.
    Drain();
    if (length == -1) {
        held_.remove(0, std::min<qsizetype>(kDrainBytes, held_.size()));
        result.status = Status::Drained;
        UpdateWatch();
        return result;
    }
    // Zero and negative lengths other than -1 name nothing and give Skipped.
    if (length <= 0) return result;
    if (held_.isEmpty()) {
        if (readError_ != 0) {
            result.status = Status::Failed;
            // A pending read error is reported once, then cleared.
            result.error = std::exchange(readError_, 0);
            return result;
        }
        if (eof_) broken_ = true;
        result.status = eof_ ? Status::Broken : Status::Empty;
        return result;
    }
    // The whole length is removed, but only the first kBufferBytes are decoded: a length of 3000
    // decodes 2048 bytes and removes 3000, so the next message starts at its own first byte.
    const qsizetype taken = static_cast<qsizetype>(std::min<long long>(length, held_.size()));
    const qsizetype used = std::min<qsizetype>(taken, kBufferBytes);
    // UTF-16 code units up to the first NUL; an odd last byte is no unit.
    QString text;
    // Pairs are little-endian: bytes 0x41 0x00 give 'A'.
    for (qsizetype i = 0; i + 1 < used; i += 2) {
        const char16_t unit = static_cast<char16_t>(
            static_cast<unsigned char>(held_[i]) | (static_cast<unsigned char>(held_[i + 1]) << 8));
        if (unit == u'\0') break;
        text += QChar(unit);
    }
    held_.remove(0, taken);
    UpdateWatch();
    result.status = Status::Message;
    result.text = text;
    return result;
}

}  // namespace zar
