#include "document/OutFilePrefetcher.h"

#include "document/LoadHeap.h"
#include "document/OutFileFormat.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

// Reads a file that the folder's listing found regular, in as few calls as it can: its size is
// not asked first, since a regular file reads short only at its end, and a .out file fits the
// first read. A read that fills the buffer asks what the file is (the listing may be out of
// date) and refuses all but a regular file; opened without waiting, a named pipe put there since
// the listing never holds the reader.
// The name is looked up in the folder's own descriptor (one step instead of the whole path).
// The first read goes into the reading thread's own buffer (`first`, kFirstRead bytes, made on
// the first call) and the array takes only the file's size: an array of the read's size in every
// slot, each touched at both ends, was a quarter of a small folder's load.
constexpr qint64 kFirstRead = 64 * 1024;
bool ReadListedFile(int folder, const QString& fileName, QByteArray& bytes, qint64 maxBytes,
                    std::unique_ptr<char[]>& first) {
    bytes.resize(0);
    if (!first) first.reset(new char[kFirstRead]);
    const QByteArray name = QFile::encodeName(fileName);
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    bool looked = false;
    qint64 size = 0;
    qint64 want = std::min(kFirstRead, maxBytes + 1);
    bool inFirst = true;  // what was read is in `first` until it fills
    while (ok) {
        char* into = first.get() + size;
        if (!inFirst) {
            if (bytes.size() < size + want) bytes.resize(size + want);  // not zero-filled
            into = bytes.data() + size;
        }
        const ssize_t got = ::read(fd, into, static_cast<size_t>(want));
        if (got < 0 && errno == EINTR) continue;
        if ((got < 0 && errno == EAGAIN) || (got == want && !looked)) {
            // Not the short read of a small regular file: what stands there is looked at.
            looked = true;
            struct stat info {};
            if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                ok = false;
                break;
            }
            const int flags = ::fcntl(fd, F_GETFL);
            if (got < 0 && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
                ok = false;
            if (got < 0) continue;
        }
        if (got < 0) {
            ok = false;
            break;
        }
        size += got;
        if (size > maxBytes) ok = false;
        if (got < want) break;
        if (inFirst) {
            // A longer file goes on in the array.
            bytes.resize(size);
            std::memcpy(bytes.data(), first.get(), static_cast<size_t>(size));
            inFirst = false;
        }
        want = std::min<qint64>(std::max<qint64>(size, kFirstRead), maxBytes + 1 - size);
        if (want <= 0) ok = false;
    }
    ::close(fd);
    if (ok && inFirst) {
        bytes.resize(size);
        std::memcpy(bytes.data(), first.get(), static_cast<size_t>(size));
    }
    bytes.resize(ok ? size : 0);
    return ok;
}

}  // namespace

QString FolderPaths::join(const QString& folder, QStringView name) {
    if (folder.isEmpty()) return name.toString();
    if (!known_ || folder != folder_) {
        folder_ = folder;
        portable_ = PortablePath(folder);
        if (!portable_.endsWith(QLatin1Char('/'))) portable_.append(QLatin1Char('/'));
        known_ = true;
    }
    // The name's separators become '/', and it starts inside the folder.
    qsizetype start = 0;
    while (start < name.size() &&
           (name[start] == QLatin1Char('/') || name[start] == QLatin1Char('\\')))
        ++start;
    QString path;
    path.reserve(portable_.size() + name.size() - start);
    path.append(portable_);
    const qsizetype from = path.size();
    path.append(name.mid(start));
    QChar* text = path.data();
    for (qsizetype i = from; i < path.size(); ++i) {
        if (text[i] == QLatin1Char('\\')) text[i] = QLatin1Char('/');
    }
    return path;
}

QString FolderPaths::filePath(const QString& folder, const QString& fileName) {
    return fileName.startsWith(QLatin1Char('/')) ? fileName : join(folder, fileName);
}

OutFilePrefetcher::OutFilePrefetcher(const QString& folder, const QStringList& files, int threads,
                                     ParserFactory parsers)
    : folder_(folder),
      files_(files),
      parsers_(std::move(parsers)),
      folderFd_(
          ::open(QFile::encodeName(PortablePath(folder.isEmpty() ? QStringLiteral(".") : folder))
                     .constData(),
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    const int count =
        std::clamp(threads, 1, static_cast<int>(std::max<qsizetype>(files_.size(), 1)));
    for (int t = 0; t < count; ++t) {
        threadParsers_.push_back(parsers_ ? parsers_() : Parser());
        pools_.push_back(std::make_unique<ParsedOutPool>());
    }
    // The loader waits for the files: at least one thread must read them.
    threads_.emplace(
        threadParsers_.size(), [this](std::size_t t) { run(t); }, 1);
}

OutFilePrefetcher::~OutFilePrefetcher() {
    stopReading();
    // Frees the threads from waiting for their parsed files: those not back are freed with the
    // pools.
    stop_.store(true);
    for (const auto& pool : pools_) pool->wake();
    threads_.reset();
    if (folderFd_ >= 0) ::close(folderFd_);
}

void OutFilePrefetcher::stopReading() {
    noMore_.store(true);
    // Frees the threads from waiting for a slot.
    consumed_.store(INT_MAX / 2, std::memory_order_release);
    consumed_.notify_all();
}

void OutFilePrefetcher::run(std::size_t thread) {
    const Parser& parse = threadParsers_[thread];
    ParsedOutPool& pool = *pools_[thread];
    const int count = static_cast<int>(files_.size());
    std::unique_ptr<char[]> first;  // this thread's first reads
    // A parsed file's bytes stay with the thread that read them, read after read.
    QByteArray bytes;
    // What this thread's share of the folder keeps is taken at once.
    if (parse)
        PrepareThreadHeap(static_cast<std::size_t>(count), threadParsers_.size(), kReadBytesPerFile,
                          kBytesPerReadingThread);
    while (!noMore_.load()) {
        const int i = claimed_.fetch_add(1);
        if (i >= count) break;
        for (int handed = consumed_.load(std::memory_order_acquire); i - handed >= kSlots;
             handed = consumed_.load(std::memory_order_acquire))
            consumed_.wait(handed);
        if (noMore_.load()) break;
        Slot& slot = slots_[static_cast<size_t>(i % kSlots)];
        QByteArray& into = parse ? bytes : slot.bytes;
        slot.read =
            folderFd_ >= 0 && ReadListedFile(folderFd_, files_[i], into, kMaxOutFileBytes, first);
        if (parse) {
            slot.parsed = pool.take();
            parse(i, slot.read, into, *slot.parsed);
        }
        slot.done.store(i + 1);
        if (waitingFor_.load() == i + 1) {
            // Under the lock: the loader either sees the file in, or is asleep and woken.
            std::lock_guard<std::mutex> guard(doneLock_);
            doneChanged_.notify_one();
        }
    }
    // The files this thread parsed are freed here once the loader and the filing threads are
    // done with them all.
    if (parse) pool.freeWhenBack([this] { return stop_.load(); });
}

OutFilePrefetcher::Take OutFilePrefetcher::takeNext(const QString& folder, const QString& fileName,
                                                    QByteArray& bytes,
                                                    ParsedOutPool::Handle* parsed) {
    const int i = consumed_.load(std::memory_order_relaxed);
    if (noMore_.load(std::memory_order_relaxed) || i >= files_.size() || folder != folder_ ||
        files_[i] != fileName)
        return Take::NotNext;
    Slot& slot = slots_[static_cast<size_t>(i % kSlots)];
    if (slot.done.load(std::memory_order_acquire) != i + 1) {
        // The threads may wait for room: they go on while the loader waits for its file. The
        // loader sleeps until the thread that reads it says it is in; no other file wakes it.
        consumed_.notify_all();
        waitingFor_.store(i + 1);
        std::unique_lock<std::mutex> lock(doneLock_);
        doneChanged_.wait(lock, [&] { return slot.done.load() == i + 1; });
        waitingFor_.store(0);
    }
    if (parsed && parsers_)
        *parsed = std::move(slot.parsed);
    else
        bytes.swap(slot.bytes);
    const bool read = slot.read;
    // The slot goes back to the threads for file i + kSlots.
    consumed_.store(i + 1, std::memory_order_release);
    // Waking the threads costs a call to the system: they are woken a batch at a time.
    if ((i + 1) % kBatch == 0) consumed_.notify_all();
    return read ? Take::Read : Take::Failed;
}

}  // namespace zar
