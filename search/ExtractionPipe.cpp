#include "search/ExtractionPipe.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace zar {

namespace {

// Where the message of length bytes starts. A message is UTF-16 text of ours, whose first
// character is ASCII, so its second byte is NUL; text a library writes to standard error holds
// no NUL. Bytes before the first NUL but one are such text; without any NUL, the message is at
// the front, as the program posted it.
qsizetype MessageStart(const QByteArray& bytes, qsizetype length) {
    const qsizetype nul = bytes.indexOf('\0');
    if (nul < 2 || nul - 1 + length > bytes.size()) return 0;
    return nul - 1;
}

}  // namespace

CExtractionPipe::CExtractionPipe() = default;

CExtractionPipe::~CExtractionPipe() {
    Close();
}

CExtractionPipe::Kind CExtractionPipe::KindOf(const QString& text, QString* rest) {
    const Kind kind = text.startsWith(QChar(kDtaNameMark))   ? Kind::DtaName
                      : text.startsWith(QChar(kSummaryMark)) ? Kind::Summary
                                                             : Kind::Other;
    if (rest) *rest = kind == Kind::Other ? text : text.mid(1);
    return kind;
}

void CExtractionPipe::Watch() {
    if (readFd_ < 0 || watch_) return;
    watch_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(watch_.get(), &QSocketNotifier::activated, watch_.get(), [this] {
        // Every writer gone: nothing more comes.
        if (!Drain() && watch_) watch_->setEnabled(false);
    });
}

bool CExtractionPipe::Open() {
    Close();
    own_.clear();
    held_.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    // Room for the names of many spectra between two reads.
    ::fcntl(writeFd_, F_SETPIPE_SZ, kPipeBytes);
    broken_ = false;
    eof_ = false;
    readError_ = 0;
    held_.clear();
    own_.clear();
    return true;
}

void CExtractionPipe::CloseWriteEnd() {
    if (writeFd_ >= 0) ::close(writeFd_);
    writeFd_ = -1;
}

void CExtractionPipe::Close() {
    watch_.reset();
    CloseWriteEnd();
    if (readFd_ >= 0) {
        Drain();
        ::close(readFd_);
    }
    readFd_ = -1;
}

void CExtractionPipe::SetAside(qsizetype count) {
    count = std::min(count, held_.size());
    if (count <= 0) return;
    own_.append(held_.constData(), count);
    held_.remove(0, count);
    if (own_.size() > kKeptTextBytes) own_.remove(0, own_.size() - kKeptTextBytes);
}

bool CExtractionPipe::Drain() {
    if (readFd_ < 0 || eof_) return !eof_;
    char chunk[64 * 1024];
    for (;;) {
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
    // A program that writes on and on without posting: what it wrote first is its own text.
    if (held_.size() > kHeldBytes) SetAside(held_.size() - kHeldBytes);
    return !eof_;
}

CExtractionPipe::ReadResult CExtractionPipe::Read(long long length) {
    ReadResult result;
    if (readFd_ < 0 || broken_) return result;
    Drain();
    if (length == -1) {
        held_.remove(0, std::min<qsizetype>(kDrainBytes, held_.size()));
        result.status = Status::Drained;
        return result;
    }
    if (length <= 0) return result;
    if (held_.isEmpty()) {
        if (readError_ != 0) {
            result.status = Status::Failed;
            result.error = std::exchange(readError_, 0);
            return result;
        }
        if (eof_) broken_ = true;
        result.status = eof_ ? Status::Broken : Status::Empty;
        return result;
    }
    const qsizetype start =
        MessageStart(held_, static_cast<qsizetype>(std::min<long long>(length, held_.size())));
    SetAside(start);
    const qsizetype taken = static_cast<qsizetype>(std::min<long long>(length, held_.size()));
    const qsizetype used = std::min<qsizetype>(taken, kBufferBytes);
    // UTF-16 code units up to the first NUL; an odd last byte is no unit.
    QString text;
    for (qsizetype i = 0; i + 1 < used; i += 2) {
        const char16_t unit = static_cast<char16_t>(
            static_cast<unsigned char>(held_[i]) | (static_cast<unsigned char>(held_[i + 1]) << 8));
        if (unit == u'\0') break;
        text += QChar(unit);
    }
    held_.remove(0, taken);
    result.status = Status::Message;
    result.text = text;
    return result;
}

QString CExtractionPipe::OwnText() const {
    QByteArray bytes = own_ + held_;
    if (bytes.size() > kKeptTextBytes) bytes = bytes.right(kKeptTextBytes);
    bytes.replace('\0', QByteArray());
    return QString::fromLocal8Bit(bytes);
}

}  // namespace zar
