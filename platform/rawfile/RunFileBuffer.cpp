#include "platform/rawfile/RunFileBuffer.h"

#include "platform/core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar::rawfile {

namespace {

// Bytes read at a time: a block stays in the processor's cache between its check and its parse.
constexpr std::size_t kReadBlock = static_cast<std::size_t>(kMarkupBlockSize);
// A jump of the library this far ahead of the check from the start starts a check of its own;
// a shorter one is caught up by reading what was skipped.
constexpr qint64 kCatchUpBytes = qint64(1) << 20;
// Checks started ahead at most (the library reads an index in one place or two); a library
// that jumps about more has the whole file checked at once.
constexpr std::size_t kMaxAheadChecks = 8;

}  // namespace

void MarkupLedger::handOver(std::vector<MarkupScan>&& scans) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (MarkupScan& scan : scans) scans_.push_back(std::move(scan));
}

std::vector<MarkupScan> MarkupLedger::takeAll() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::move(scans_);
}

RunFileBuffer::RunFileBuffer(const std::string& path, std::shared_ptr<MarkupLedger> ledger)
    : ledger_(std::move(ledger)), handsOver_(ledger_ != nullptr) {
    if (!ledger_) ledger_ = std::make_shared<MarkupLedger>();
    // A FIFO or device named as a run is refused, not waited for.
    fd_ = OpenRegularDescriptor(QFile::decodeName(path.c_str()));
    if (fd_ < 0) return;
    head_.resize(static_cast<std::size_t>(kMarkupHeadBytes));
    const qint64 got = readAt(0, head_.data(), head_.size());
    head_.resize(static_cast<std::size_t>(std::max<qint64>(got, 0)));
    wholeChecked_ = !IsRunMarkup(head_);
    watchesZeros_ = wholeChecked_;
    names_ = RunMarkupNames(head_);
    fromStart_ = MarkupScan(0, names_);
    buffer_.resize(kReadBlock);
    setg(buffer_.data(), buffer_.data(), buffer_.data());
}

RunFileBuffer::~RunFileBuffer() {
    if (fd_ >= 0) ::close(fd_);
    if (!handsOver_ || names_.root.empty()) return;
    std::vector<MarkupScan> scans = std::move(ahead_);
    if (fromStart_.offset() > 0) scans.push_back(std::move(fromStart_));
    ledger_->handOver(std::move(scans));
}

qint64 RunFileBuffer::readAt(qint64 at, char* into, std::size_t n) {
    for (;;) {
        const ssize_t got = ::pread(fd_, into, n, static_cast<off_t>(at));
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

qint64 RunFileBuffer::finishCheck(const std::atomic<bool>* stop) {
    takeUpChecks(stop);
    checkFromStartTo(-1, stop);
    return fault_;
}

void RunFileBuffer::takeUpChecks(const std::atomic<bool>* stop) {
    std::vector<MarkupScan> checks = ledger_->takeAll();
    for (MarkupScan& ahead : ahead_) checks.push_back(std::move(ahead));
    ahead_.clear();
    std::sort(checks.begin(), checks.end(),
              [](const MarkupScan& a, const MarkupScan& b) { return a.start() < b.start(); });
    for (MarkupScan& check : checks) {
        if (wholeChecked_ || fault_ >= 0) return;
        if (check.offset() <= fromStart_.offset())
            continue;  // nothing the check from the start lacks
        if (!checkFromStartTo(check.start(), stop)) return;
        if (wholeChecked_ || fault_ >= 0) return;
        // A check goes on from where it began only when the check from the start stood between
        // tags there (or saw a tag begin there): one begun inside a tag or comment (an index
        // pointing wrongly) is left, and its part checked from the start.
        const qint64 at = check.start();
        const bool joins = at == 0 || (at == fromStart_.offset() && fromStart_.betweenTags()) ||
                           fromStart_.heldTagAt(at) || fromStart_.sawElementAt(at);
        if (!joins) continue;
        fromStart_.adopt(std::move(check));
        if (fromStart_.fault() >= 0) {
            fault_ = fromStart_.fault();
        } else if (fromStart_.ended()) {
            wholeChecked_ = true;
        }
    }
}

void RunFileBuffer::feed(MarkupScan& scan, const char* bytes, std::size_t n, bool last) {
    if (scan.feed(bytes, n, last)) {
        if (&scan == &fromStart_ && scan.ended()) {
            wholeChecked_ = true;
            ahead_.clear();
        }
        return;
    }
    if (&scan == &fromStart_) {
        fault_ = scan.fault();
        return;
    }
    // A fault found ahead: the file's first fault may lie before it, or the check ahead began
    // inside a construct (a comment) and the bytes are sound after all. The check from the
    // start tells.
    checkFromStartTo(-1);
}

bool RunFileBuffer::checkFromStartTo(qint64 end, const std::atomic<bool>* stop) {
    while (!wholeChecked_ && fault_ < 0 && (end < 0 || fromStart_.offset() < end)) {
        if (stop && stop->load()) return false;
        if (skipped_.empty()) skipped_.resize(kReadBlock);
        const qint64 at = fromStart_.offset();
        std::size_t want = skipped_.size();
        if (end >= 0) want = static_cast<std::size_t>(std::min<qint64>(end - at, qint64(want)));
        const qint64 got = readAt(at, skipped_.data(), want);
        if (got <= 0) {
            feed(fromStart_, nullptr, 0, true);
            break;
        }
        feed(fromStart_, skipped_.data(), static_cast<std::size_t>(got), false);
    }
    return true;
}

void RunFileBuffer::checkRead(qint64 at, const char* bytes, std::size_t n) {
    if (wholeChecked_ || fault_ >= 0) return;
    const auto reaches = [at](const MarkupScan& scan) {
        return at >= scan.start() && at <= scan.offset();
    };
    MarkupScan* scan = nullptr;
    if (reaches(fromStart_)) {
        scan = &fromStart_;
    } else {
        for (MarkupScan& ahead : ahead_)
            if (reaches(ahead)) scan = &ahead;
    }
    if (!scan && at - fromStart_.offset() <= kCatchUpBytes) {
        checkFromStartTo(at);
        if (wholeChecked_ || fault_ >= 0) return;
        scan = &fromStart_;
    }
    if (!scan && ahead_.size() == kMaxAheadChecks) {
        checkFromStartTo(-1);
        return;
    }
    if (!scan) scan = &ahead_.emplace_back(at, names_);
    const qint64 done = scan->offset() - at;
    if (done < static_cast<qint64>(n))
        feed(*scan, bytes + done, n - static_cast<std::size_t>(done), false);
}

void RunFileBuffer::checkEnd(qint64 at) {
    if (wholeChecked_ || fault_ >= 0) return;
    if (fromStart_.offset() == at) {
        feed(fromStart_, nullptr, 0, true);
        return;
    }
    for (MarkupScan& ahead : ahead_) {
        if (ahead.offset() == at && !ahead.ended()) {
            feed(ahead, nullptr, 0, true);
            return;
        }
    }
}

qint64 RunFileBuffer::checkedEnd(qint64 at, qint64 end) const {
    if (fault_ >= 0) return at;
    if (wholeChecked_) return end;
    qint64 checked = at;
    const auto consider = [at, &checked](const MarkupScan& scan) {
        if (scan.start() <= at) checked = std::max(checked, scan.checked());
    };
    consider(fromStart_);
    for (const MarkupScan& ahead : ahead_) consider(ahead);
    return std::min(checked, end);
}

RunFileBuffer::int_type RunFileBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (fd_ < 0 || fault_ >= 0) return traits_type::eof();
    // Bytes read but not given (the start of a tag the check has not seen end) move to the front.
    const std::size_t given = static_cast<std::size_t>(egptr() - eback());
    const qint64 at = bufferStart_ + static_cast<qint64>(given);
    std::memmove(buffer_.data(), buffer_.data() + given, filled_ - given);
    filled_ -= given;
    bufferStart_ = at;
    for (;;) {
        const qint64 checked = checkedEnd(at, at + static_cast<qint64>(filled_));
        if (checked > at) {
            char* base = buffer_.data();
            for (const auto& [from, bytes] : overlays_) {
                const qint64 first = std::max(from, at);
                const qint64 last = std::min(from + static_cast<qint64>(bytes.size()), checked);
                if (first < last)
                    std::memcpy(base + (first - at), bytes.data() + (first - from),
                                static_cast<std::size_t>(last - first));
            }
            setg(base, base, base + (checked - at));
            return traits_type::to_int_type(*base);
        }
        if (fault_ >= 0) break;
        if (filled_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a long construct
        const qint64 next = at + static_cast<qint64>(filled_);
        const qint64 got = readAt(next, buffer_.data() + filled_, buffer_.size() - filled_);
        if (got <= 0) {
            checkEnd(next);
            if (checkedEnd(at, next) > at) continue;
            break;
        }
        checkRead(next, buffer_.data() + filled_, static_cast<std::size_t>(got));
        if (watchesZeros_ && firstZero_ < 0) {
            const char* from = buffer_.data() + filled_;
            if (const void* zero = std::memchr(from, 0, static_cast<std::size_t>(got)))
                firstZero_ = next + (static_cast<const char*>(zero) - from);
        }
        filled_ += static_cast<std::size_t>(got);
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return traits_type::eof();
}

void RunFileBuffer::overlay(std::vector<std::pair<qint64, std::string>> overlays) {
    overlays_ = std::move(overlays);
    // What was read before is read again, to be given with them.
    bufferStart_ = 0;
    filled_ = 0;
    setg(buffer_.data(), buffer_.data(), buffer_.data());
}

// A step back from the start of the buffer: the byte before is read again (it was given, so
// it is checked).
RunFileBuffer::int_type RunFileBuffer::pbackfail(int_type c) {
    const qint64 here = bufferStart_ + (gptr() - eback());
    if (fd_ < 0 || here == 0 || gptr() > eback()) return traits_type::eof();
    seekoff(-1, std::ios_base::cur, std::ios_base::in);
    const int_type back = underflow();
    if (traits_type::eq_int_type(back, traits_type::eof())) return back;
    if (!traits_type::eq_int_type(c, traits_type::eof()) && !traits_type::eq_int_type(c, back))
        return traits_type::eof();
    return back;
}

RunFileBuffer::pos_type RunFileBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                               std::ios_base::openmode mode) {
    const pos_type failed = pos_type(off_type(-1));
    if (fd_ < 0 || !(mode & std::ios_base::in)) return failed;
    const qint64 here = bufferStart_ + (gptr() - eback());
    // The parser asks where it is at every element.
    if (offset == 0 && direction == std::ios_base::cur) return pos_type(off_type(here));
    qint64 target = here + offset;
    if (direction == std::ios_base::beg) {
        target = offset;
    } else if (direction == std::ios_base::end) {
        struct stat info;
        if (::fstat(fd_, &info) != 0) return failed;
        target = static_cast<qint64>(info.st_size) + offset;
    }
    if (target < 0) return failed;
    const qint64 givenEnd = bufferStart_ + (egptr() - eback());
    if (target >= bufferStart_ && target <= givenEnd) {
        setg(eback(), eback() + (target - bufferStart_), egptr());
    } else {
        bufferStart_ = target;
        filled_ = 0;
        setg(buffer_.data(), buffer_.data(), buffer_.data());
    }
    return pos_type(off_type(target));
}

RunFileBuffer::pos_type RunFileBuffer::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

RunFileStream::RunFileStream(const std::string& path, std::shared_ptr<MarkupLedger> ledger)
    : std::istream(nullptr), buffer_(path, std::move(ledger)) {
    rdbuf(&buffer_);
    if (!buffer_.isOpen()) setstate(std::ios_base::failbit);
}

}  // namespace zar::rawfile
