#pragma once
// Reading the ".out" files of a results folder ahead of their parsing: threads of their own read
// the next files while the loader takes the ones before, always in the folder's order, so that
// a folder of many small files costs about the larger of the two instead of their sum. Given a
// parser, the threads parse each file too, and the loader only merges what they made.

#include "document/ParsedOutFile.h"
#include "platform/core/ParallelFor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zar {

// JoinPath for the many files of one folder: the folder's portable form is made once.
class FolderPaths {
  public:
    QString join(const QString& folder, QStringView name);
    // The path a loader reads for fileName: the name itself when it is absolute.
    QString filePath(const QString& folder, const QString& fileName);

  private:
    QString folder_;
    QString portable_;  // PortablePath(folder_), ending in '/'
    bool known_ = false;
};

class OutFilePrefetcher {
  public:
    // Parses file `index` of the list (read tells whether bytes hold it) into `parsed`. Each
    // reading thread makes one of its own, so that it may keep scratch texts from file to file.
    using Parser =
        std::function<void(int index, bool read, const QByteArray& bytes, ParsedOutFile& parsed)>;
    using ParserFactory = std::function<Parser()>;

    // Starts reading folder/files[0], folder/files[1], ... (names in the folder that its listing
    // found regular files; regular files only, at most kMaxOutFileBytes each) on `threads` threads
    // (at least one), parsing them when a parser factory is given.
    OutFilePrefetcher(const QString& folder, const QStringList& files, int threads = 1,
                      ParserFactory parsers = {});
    // Stops the reading where it is.
    ~OutFilePrefetcher();
    OutFilePrefetcher(const OutFilePrefetcher&) = delete;
    OutFilePrefetcher& operator=(const OutFilePrefetcher&) = delete;

    bool parses() const { return static_cast<bool>(parsers_); }

    enum class Take {
        Read,    // bytes hold the file
        Failed,  // the file could not be read (bytes empty)
        NotNext  // fileName in folder is not the next file of the list: nothing was taken
    };
    // Hands over the bytes of the next file of the list, waiting for them if need be. The
    // array's previous storage goes back to the ring for a later file. When the files are
    // parsed, `parsed` takes what the parser made of the file instead (the bytes are then left
    // alone): it goes back to the thread that parsed it when the handle lets it go.
    Take takeNext(const QString& folder, const QString& fileName, QByteArray& bytes,
                  ParsedOutPool::Handle* parsed = nullptr);

    // No file is read after those being read now; the threads go on only to free their parsed
    // files, each once all of its own are given back (or the prefetcher goes). The loader takes
    // no file after it. Handles still held stay good until the prefetcher goes.
    void stopReading();

  private:
    void run(std::size_t thread);

    // Files read ahead at most (no more than one thread read ahead before, so that a folder
    // taken away during a load still ends it), and files handed over between two wake-ups of
    // the threads waiting for a free slot (the loader wakes them too before it waits itself).
    static constexpr int kSlots = 512;
    static constexpr int kBatch = 16;
    struct Slot {
        QByteArray bytes;  // when the files are not parsed
        ParsedOutPool::Handle parsed;
        bool read = false;
        std::atomic<int> done{0};  // n + 1 once file n is in the slot
    };
    const QString folder_;
    const QStringList files_;
    const ParserFactory parsers_;
    // The folder, open while the files are read: each is opened by its name in it.
    const int folderFd_;
    // One for each thread, before the slots: a file still in a slot goes back to its pool.
    std::vector<std::unique_ptr<ParsedOutPool>> pools_;
    std::array<Slot, kSlots> slots_;
    // File n goes to slot n % kSlots. A thread claims it and fills the slot alone once the
    // loader has taken file n - kSlots; the loader takes it once the slot is marked done.
    std::atomic<int> claimed_{0};      // files given to a reading thread
    std::atomic<int> consumed_{0};     // files handed over
    std::atomic<bool> noMore_{false};  // stopReading
    std::atomic<bool> stop_{false};    // the prefetcher goes
    // The file the loader sleeps for (n + 1, 0 for none), woken by the thread that fills it.
    std::atomic<int> waitingFor_{0};
    std::mutex doneLock_;
    std::condition_variable doneChanged_;
    std::vector<Parser> threadParsers_;  // one for each thread
    std::optional<ThreadTeam> threads_;  // last: starts when the rest is made
};

}  // namespace zar
