// The file loop of one results folder: its ".out" files listed in name order, read (and parsed
// ahead) into records, with the Dta-list messages and progress.
#include "document/SearchResults.h"

#include "document/ConsensusShards.h"
#include "document/DtaListRows.h"
#include "document/LoadHeap.h"
#include "document/ZarMessages.h"
#include "platform/core/Cores.h"
#include "platform/core/ParallelFor.h"
#include "platform/core/Paths.h"
#include "platform/core/RegularFile.h"
#include "platform/messages/Messages.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

const QString kFinished = QStringLiteral("Finished!");

// Makes the pages of a block that is about to be filled present in one call instead of one
// page fault each (each fault costs tens of microseconds on a virtual machine), in large pages
// where the system allows. A hint only: nothing happens where the system does not take it.
void PrepareMemory(void* block, size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / page * page;
    if (page == 0 || end <= begin) return;
    void* const start = reinterpret_cast<void*>(begin);
    ::madvise(start, end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(start, end - begin, MADV_POPULATE_WRITE);
#endif
}

// The Dta files list's rows, gathered on the reading thread with their texts and posted in
// batches: one message for many rows keeps the window's thread free for the user while a large
// folder loads. A batch goes when it is full or has waited long enough to be seen, and the
// rows left over go when the folder is done, however it ends.
class DtaRowBatcher {
  public:
    static constexpr std::size_t kRows = 2000;
    static constexpr qint64 kIntervalMs = 50;

    explicit DtaRowBatcher(QObject* target) : target_(target) { clock_.start(); }
    ~DtaRowBatcher() { Flush(); }
    DtaRowBatcher(const DtaRowBatcher&) = delete;
    DtaRowBatcher& operator=(const DtaRowBatcher&) = delete;

    void Add(int row, const QString& name, int searchTime) {
        if (!target_) return;
        if (batch_.rows.empty()) {
            batch_.firstRow = row;
            batch_.rows.reserve(kRows);
        }
        batch_.rows.push_back(MakeDtaListRow(name, static_cast<double>(searchTime)));
        if (batch_.rows.size() >= kRows || clock_.hasExpired(kIntervalMs)) Flush();
    }

    void Flush() {
        if (batch_.rows.empty()) return;
        PostMessage(target_, kMsgDtaRows, 0, 0, std::exchange(batch_, DtaListRows()));
        clock_.restart();
    }

  private:
    QObject* target_;
    DtaListRows batch_;
    QElapsedTimer clock_;
};

}  // namespace

int CSearchResults::DefaultParseThreads() {
    // The loading thread only merges what these parse (its rows are filed on threads of their
    // own): one for each core, as many as the machine gives the load.
    constexpr unsigned kMostParseThreads = 8;
    return static_cast<int>(std::clamp(UsableCores(), 1u, kMostParseThreads));
}

bool NumberedNameLess(const QString& a, const QString& b) {
    // Read through the texts' own storage: sorting a large set by name compares its names
    // hundreds of thousands of times.
    const char16_t* const pa = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* const pb = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0, j = 0;
    while (i < na && j < nb) {
        const char16_t ca = pa[i];
        const char16_t cb = pb[j];
        if (digit(ca) && digit(cb)) {
            // Whole numbers compare by value: leading zeros aside, the longer is the larger.
            qsizetype ai = i, bj = j;
            while (ai < na && pa[ai] == u'0') ++ai;
            while (bj < nb && pb[bj] == u'0') ++bj;
            qsizetype aEnd = ai, bEnd = bj;
            while (aEnd < na && digit(pa[aEnd])) ++aEnd;
            while (bEnd < nb && digit(pb[bEnd])) ++bEnd;
            if (aEnd - ai != bEnd - bj) return aEnd - ai < bEnd - bj;
            for (; ai < aEnd; ++ai, ++bj)
                if (pa[ai] != pb[bj]) return pa[ai] < pb[bj];
            i = aEnd;
            j = bEnd;
            continue;
        }
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if (na - i != nb - j) return na - i < nb - j;
    // The same numbers written with other zeros: the plain order decides.
    return a < b;
}

QStringList CSearchResults::ListOutFiles(const QString& folder) {
    return ListOutFileNames(folder).names;
}

namespace {

// Sorts `items` by `less`: parts of it side by side on the kept threads, then merged (a large
// folder's names took a fifth of a second to sort in one).
template <typename T, typename Less>
void SortInParts(std::vector<T>& items, Less less) {
    constexpr std::size_t kPart = 16384;
    constexpr std::size_t kMostParts = 4;
    const std::size_t parts = std::clamp<std::size_t>(items.size() / kPart, 1, kMostParts);
    const auto edge = [&](std::size_t part) {
        return items.begin() + static_cast<std::ptrdiff_t>(items.size() * part / parts);
    };
    ParallelFor(parts, [&](std::size_t part) { std::sort(edge(part), edge(part + 1), less); });
    for (std::size_t width = 1; width < parts; width *= 2) {
        const std::size_t pairs = (parts + 2 * width - 1) / (2 * width);
        ParallelFor(pairs, [&](std::size_t pair) {
            const std::size_t first = pair * 2 * width;
            const std::size_t middle = std::min(first + width, parts);
            const std::size_t last = std::min(first + 2 * width, parts);
            if (middle < last) std::inplace_merge(edge(first), edge(middle), edge(last), less);
        });
    }
}

// What a folder's size grows by for each name, about (some 45 bytes on ext4 for a search's
// names: taken larger, so that a folder of ".out" and ".dta" files hints at about as many names
// as each of the listing's lists holds), and the most names a folder's size is taken to hint at
// (a folder emptied keeps the size it grew to); the bytes a name's text takes.
constexpr std::size_t kFolderBytesPerName = 64;
constexpr std::size_t kMostNamesHinted = std::size_t{1} << 19;
constexpr std::size_t kNameTextBytes = 80;

// A name's bytes as the table of spectra keeps them.
std::uint64_t NameHash(const char* bytes, std::size_t length) {
    return std::hash<std::string_view>()(std::string_view(bytes, length));
}

}  // namespace

CSearchResults::OutFileListing CSearchResults::ListOutFileNames(const QString& folder) {
    OutFileListing listing;
    QString path = PortablePath(folder);
    if (path.isEmpty()) path = QStringLiteral(".");
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) return listing;
    const int dirFd = ::dirfd(dir);
    // The names read, each with the hash of its stem; the ".dta" files only by the hashes of
    // theirs: the spectra of the folder (a result whose ".dta" is gone loads all the same, but
    // its spectrum cannot be shown, which the table's note says). A large folder's listing cost
    // more in the memory it took than in its work: it takes what it needs.
    struct Named {
        QString name;
        std::uint64_t stem;
    };
    std::vector<Named> outs;
    std::vector<std::uint64_t> spectra;
    // The folder's size says about how many names it holds (a hint only: some file systems say
    // less, and a folder emptied keeps its size): room for that many is taken at once with its
    // pages made present, and so are the pages the names' texts take from this thread's heap. A
    // large folder's listing, which every file of the load waits for, spent a third of its time
    // in a fault for each page it first touched.
    struct stat folderInfo {};
    const std::size_t hinted =
        ::fstat(dirFd, &folderInfo) == 0 && folderInfo.st_size > 0
            ? std::min(static_cast<std::size_t>(folderInfo.st_size) / kFolderBytesPerName,
                       kMostNamesHinted)
            : 0;
    try {
        outs.reserve(hinted);
        spectra.reserve(hinted);
    } catch (const std::bad_alloc&) {
        // The lists grow as the names come.
    }
    PrepareMemory(outs.data(), outs.capacity() * sizeof(Named));
    PrepareMemory(spectra.data(), spectra.capacity() * sizeof(std::uint64_t));
    PrepareHeap(hinted * kNameTextBytes);
    while (const dirent* entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (length > 4 && std::memcmp(entry->d_name + length - 4, ".dta", 4) == 0) {
            spectra.push_back(NameHash(entry->d_name, length - 4));
            continue;
        }
        // "*.out" in any case, as the folder's name filter always took it.
        // Hidden files (a leading '.') are left out.
        if (length < 4 || entry->d_name[0] == '.' ||
            qstrnicmp(entry->d_name + length - 4, ".out", 4) != 0)
            continue;
        // A plain name, the common case, needs no decoder.
        const bool plain = std::all_of(entry->d_name, entry->d_name + length,
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        outs.push_back({plain ? QString::fromLatin1(entry->d_name, static_cast<qsizetype>(length))
                              : QFile::decodeName(entry->d_name),
                        NameHash(entry->d_name, length - 4)});
        // A name that stands for no file (a named pipe, a folder, a link to nothing) is one of
        // the folder's results all the same: the load stops there and says what it is. The
        // entry's type spares a look at the file itself.
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            file = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (!file) {
            const QString& name = outs.back().name;
            QString why = UnreadableFileReason(JoinPath(path, name));
            if (why.isEmpty()) why = QStringLiteral("It is no file.");
            listing.notFiles.insert(name, why);
        }
    }
    ::closedir(dir);
    // Name order, the same on every machine, with the scan numbers in names read as numbers:
    // a run of more than 9,999 scans names its files "run.9999…" and "run.10000…", which a
    // plain order would list 10000 before 1630.
    SortInParts(outs,
                [](const Named& a, const Named& b) { return NumberedNameLess(a.name, b.name); });
    SortInParts(spectra, std::less<std::uint64_t>());
    QStringList& files = listing.names;
    if (!outs.empty()) {
        files.reserve(static_cast<qsizetype>(outs.size()));
        PrepareMemory(files.data(), static_cast<std::size_t>(files.capacity()) * sizeof(QString));
    }
    for (Named& out : outs) {
        files.append(std::move(out.name));
        if (std::binary_search(spectra.begin(), spectra.end(), out.stem)) continue;
        if (listing.withoutDta++ == 0) listing.firstWithoutDta = files.back();
    }
    return listing;
}

void CSearchResults::StoppedAt(const QString& path, const QString& reason) {
    if (!filesByFolder_.empty()) {
        filesByFolder_.back().stoppedAt = path;
        filesByFolder_.back().reason = reason;
    }
    if (!incompleteAt_.isEmpty()) return;
    incompleteAt_ = path;
    incompleteReason_ = reason;
}

bool CSearchResults::EnsureCapacity(int count) {
    if (count < 0) return false;
    if (count < capacity_) {
        // Within the capacity the block holds the records asked for so far and a spare one.
        if (static_cast<size_t>(count) + 1 < hits_.size()) return true;
        try {
            ResizeHitBlock(static_cast<size_t>(count) + 2);
        } catch (const std::bad_alloc&) {
            Tell(QStringLiteral("Unable to allocate the required memory"), StatusKind::Error);
            return false;
        }
        return true;
    }
    try {
        ResizeHitBlock(static_cast<size_t>(capacity_) + kHitGrowth + 1);
    } catch (const std::bad_alloc&) {
        Tell(QStringLiteral("Unable to allocate the required memory"), StatusKind::Error);
        return false;
    }
    ResetHits(capacity_, capacity_ + kHitGrowth + 1);
    capacity_ += kHitGrowth;
    return true;
}

CSearchResults::FolderRead CSearchResults::ReadFolder(const QString& folder, int firstRecord,
                                                      bool peptideMapping, const FileReader& reader,
                                                      const ReaderStyle* parseStyle) {
    FolderRead result;
    const LoadHeapScope heapScope;
    // However the load ends, the filing threads give back the parsed files they hold before the
    // reading threads' pools go.
    struct LoadThreadsEnd {
        CSearchResults& set;
        ~LoadThreadsEnd() {
            set.consensusShards_.reset();
            set.prefetcher_.reset();
        }
    } const loadThreadsEnd{*this};
    readingFolder_ = PortablePath(folder);
    if (!readingFolder_.isEmpty() && !readingFolder_.endsWith(QLatin1Char('/')))
        readingFolder_.append(QLatin1Char('/'));
    const OutFileListing listing = ListOutFileNames(readingFolder_);
    const QStringList& files = listing.names;
    // The folder is named: one of several combined folders may be the empty one.
    QString named = readingFolder_;
    if (named.size() > 1 && named.endsWith(QLatin1Char('/'))) named.chop(1);
    filesByFolder_.push_back({named, 0, static_cast<int>(files.size()), QString(), QString(),
                              listing.withoutDta, listing.firstWithoutDta});
    if (files.isEmpty()) {
        Tell(QStringLiteral("No '.out' files were found in the results directory\n") + named,
             StatusKind::Error);
        return result;
    }
    result.listed = true;
    const int total = static_cast<int>(files.size());
    filesListed_ += total;
    // Room for the folder at once, so that the block is not copied as it grows. Its pages are
    // made present, and then the records the capacity holds made, once the files are being
    // read: made before, on the thread that every file waited for, their pages' first touch held
    // the reading back.
    bool prepare = false;
    std::size_t held = 0;  // the records the capacity holds
    try {
        const size_t wanted = static_cast<size_t>(std::max(firstRecord, 0)) + total + 1;
        if (wanted > hits_.capacity()) {
            hits_.reserve(wanted);
            prepare = true;
        }
        held = std::min(wanted, static_cast<size_t>(capacity_) + 1);
    } catch (const std::bad_alloc&) {
        // Growing record by record reports what cannot be had.
    }
    if (IsCancelled()) return result;
    if (notifyTarget_) PostMessage(notifyTarget_, kMsgDtaCount, static_cast<WPARAM>(total), 0);
    // The files are read ahead up to the first name that stands for no file, where the load
    // stops: what stands there is never opened (opening a device may do something).
    QStringList readable = files;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (listing.notFiles.contains(files[i])) {
            readable = files.mid(0, i);
            break;
        }
    }
    if (parseStyle && parseThreads_ > 0) {
        // Each file is parsed on a reading thread into a record of its own; the loop below
        // merges them into the set in the folder's order.
        const OutParseContext context =
            ParseContextFor(readingFolder_, QLatin1String(" TurboSORVEX"), parseStyle->checkRawFile,
                            parseStyle->rowsCarryHitMass);
        const int first = std::max(firstRecord, 0);
        prefetcher_ = std::make_unique<OutFilePrefetcher>(
            readingFolder_, readable, parseThreads_, [context, files = readable, first] {
                return [context, files, first, scratch = std::make_shared<OutParseScratch>()](
                           int i, bool read, const QByteArray& bytes, ParsedOutFile& parsed) {
                    if (read) ParseSearchOut(context, *scratch, bytes, files[i], first + i, parsed);
                };
            });
        // And their rows are filed under their proteins on as many threads while the loop below
        // goes on.
        consensusShards_ = std::make_unique<ConsensusShards>(
            *this, *parseStyle, std::min(parseThreads_, kMostConsensusThreads),
            static_cast<std::size_t>(readable.size()));
    } else {
        prefetcher_ = std::make_unique<OutFilePrefetcher>(readingFolder_, readable);
    }
    if (prepare) PrepareMemory(hits_.data(), hits_.capacity() * sizeof(SearchHitRecord));
    try {
        if (held > hits_.size()) ResizeHitBlock(held);
    } catch (const std::bad_alloc&) {
        // Growing record by record reports what cannot be had.
    }
    int lastPercent = -1;
    DtaRowBatcher dtaRows(notifyTarget_);
    for (const QString& file : files) {
        if (IsCancelled()) break;
        const int index = firstRecord + result.filesRead;
        if (!EnsureCapacity(index)) {
            result.stopped = true;
            StoppedAt(readingFolder_ + file,
                      QStringLiteral("Unable to allocate the required memory"));
            break;
        }
        int searchTime = 0;
        const auto notFile = listing.notFiles.constFind(file);
        int code = kOutCannotOpen;
        if (notFile == listing.notFiles.cend()) {
            code = reader(readingFolder_, file, index, searchTime);
        } else {
            SearchHitRecord& record = hits_[static_cast<size_t>(index)];
            record.setFileInformation(folderPaths_.filePath(readingFolder_, file));
        }
        if (code != kOutRead) {
            // The user learns which file stopped the load (the open failure names it already,
            // and says what stands there when it is no file it can read).
            QString reason = OutReadMessage(code, file, peptideMapping);
            if (code == kOutCannotOpen) {
                const QString why =
                    notFile != listing.notFiles.cend()
                        ? *notFile
                        : UnreadableFileReason(folderPaths_.filePath(readingFolder_, file));
                if (!why.isEmpty()) reason += QStringLiteral(": ") + why;
            }
            Tell(code != kOutCannotOpen ? reason + QLatin1Char('\n') + file : reason);
            result.stopped = true;
            StoppedAt(readingFolder_ + file, reason);
            break;
        }
        ++result.filesRead;
        ++filesRead_;
        ++filesByFolder_.back().read;
        dtaRows.Add(result.filesRead, file, searchTime);
        SetStatus(file);
        const int percent = static_cast<int>(100LL * result.filesRead / total);
        if (percent != lastPercent) SetProgress(lastPercent = percent);
    }
    dtaRows.Flush();
    // The reading stops first; the filing threads give back the last parsed files as they file
    // them, and their reading threads free them before the prefetcher goes.
    prefetcher_->stopReading();
    if (consensusShards_) {
        consensusShards_->Finish();
        consensusShards_.reset();
    }
    prefetcher_.reset();
    SetStatus(kFinished);
    SetProgress(100);
    return result;
}

}  // namespace zar
