#include "document/OutFilePrefetcher.h"

#include "document/OutFileFormat.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace zar {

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
    : folder_(folder), files_(files), parsers_(std::move(parsers)) {
    const int count =
        std::clamp(threads, 1, static_cast<int>(std::max<qsizetype>(files_.size(), 1)));
    for (int t = 0; t < count; ++t) threadParsers_.push_back(parsers_ ? parsers_() : Parser());
    // The loader waits for the files: at least one thread must read them.
    threads_.emplace(
        threadParsers_.size(), [this](std::size_t t) { run(threadParsers_[t]); }, 1);
}

OutFilePrefetcher::~OutFilePrefetcher() {
    stop_.store(true);
    // Frees the threads from waiting for a slot.
    consumed_.store(INT_MAX / 2, std::memory_order_release);
    consumed_.notify_all();
    threads_.reset();
}

void OutFilePrefetcher::run(Parser parse) {
    FolderPaths paths;
    const int count = static_cast<int>(files_.size());
    while (!stop_.load()) {
        const int i = claimed_.fetch_add(1);
        if (i >= count) return;
        for (int handed = consumed_.load(std::memory_order_acquire); i - handed >= kSlots;
             handed = consumed_.load(std::memory_order_acquire))
            consumed_.wait(handed);
        if (stop_.load()) return;
        Slot& slot = slots_[static_cast<size_t>(i % kSlots)];
        slot.read =
            ReadRegularFile(paths.filePath(folder_, files_[i]), slot.bytes, kMaxOutFileBytes);
        if (parse) parse(i, slot.read, slot.bytes, slot.parsed);
        slot.done.store(i + 1, std::memory_order_release);
        slot.done.notify_one();
    }
}

OutFilePrefetcher::Take OutFilePrefetcher::takeNext(const QString& folder, const QString& fileName,
                                                    QByteArray& bytes, ParsedOutFile* parsed) {
    const int i = consumed_.load(std::memory_order_relaxed);
    if (i >= files_.size() || folder != folder_ || files_[i] != fileName) return Take::NotNext;
    Slot& slot = slots_[static_cast<size_t>(i % kSlots)];
    for (int done = slot.done.load(std::memory_order_acquire); done != i + 1;
         done = slot.done.load(std::memory_order_acquire)) {
        consumed_.notify_all();
        slot.done.wait(done);
    }
    if (parsed && parsers_)
        std::swap(*parsed, slot.parsed);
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
