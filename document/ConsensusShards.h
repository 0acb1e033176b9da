#pragma once
// The threads that file a folder's consensus rows under their proteins while the folder is read
// (CSearchResults::ReadFolder with the files parsed ahead). A protein is known by the gi number
// of its reference where it has one ("gi|12345|..."), else by its reference: every row and every
// reference description of one protein has the same key, and nothing but the rows and
// descriptions of a protein's own key changes it. So the loader hands each merged file's rows
// over, each to the thread of its key, in the files' order, and each thread files its rows as
// the loader alone would have, in that order; the proteins made are then kept in the order their
// first rows came. The loader goes on with the next files meanwhile.

#include "document/ParsedOutFile.h"
#include "document/SearchResults.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zar {

class CSearchResults::ConsensusShards {
  public:
    // folderFiles: the files of the folder, that the threads take room for at once.
    ConsensusShards(CSearchResults& set, const ReaderStyle& style, int threads,
                    std::size_t folderFiles);
    // Finishes, if Finish was not called.
    ~ConsensusShards();
    ConsensusShards(const ConsensusShards&) = delete;
    ConsensusShards& operator=(const ConsensusShards&) = delete;

    // The loader, for each file it merged, in order: takes the file's hits, descriptions and
    // texts from `parsed` (the references of hits looked up by number in `lookedUp`, in their
    // order) and hands each row and description to the thread of its protein's key.
    void Hand(ParsedOutFile& parsed, std::vector<QString>&& lookedUp);
    // The same for a file parsed on a reading thread, taken by pointer: it goes back to that
    // thread's pool once the last of its rows is filed (at once when it has none).
    void Hand(ParsedOutPool::Handle parsed, std::vector<QString>&& lookedUp);
    // Waits until every row handed over is filed, and keeps what the threads made in the set:
    // the proteins made, in the order of their first rows, the set's look-ups as one thread
    // would have left them.
    void Finish();

    // The key of the protein of a hit's reference, as the threads are chosen by.
    static std::size_t KeyOf(QStringView reference);

  private:
    // A file handed over: what it parsed into, until the last of its rows is filed; then a
    // file of a reading thread goes back to that thread, and one of the loader's own storage
    // goes back to the loader, whose next file is parsed into it.
    struct Handed {
        ParsedOutFile own;
        ParsedOutPool::Handle lent;
        ParsedOutFile* parsed = nullptr;  // &own or lent
        std::vector<QString> lookedUp;
        std::uint64_t at = 0;      // the file's place in the folder, shifted (kItemBits)
        std::atomic<int> left{0};  // its rows and descriptions not yet filed
    };
    // A hit of the file (its index) or a description (hits.size() + its index).
    struct Item {
        Handed* file;
        std::uint32_t index;
    };
    struct Shard {
        ProteinFiling filing;
        QHash<QString, CProteinRecord*> byReference;
        QHash<int, CProteinRecord*> byGi;
        QSet<ProteinPeptide> peptides;
        std::vector<std::pair<std::uint64_t, std::unique_ptr<CProteinRecord>>> made;
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::vector<Item>> queue;  // under lock
        bool ended = false;                   // under lock
        bool asleep = false;                  // under lock: waiting for a batch
        std::vector<Item> building;           // the loader's
        std::thread thread;
    };
    static constexpr std::size_t kBatchItems = 1024;
    static constexpr int kItemBits = 20;

    // Where each row and description of `parsed` goes; false when none is filed.
    bool Route(const ParsedOutFile& parsed, const std::vector<QString>& lookedUp);
    // A Handed for the next file, waiting for one to come back when too many are out.
    Handed* NextHanded();
    // Hands the routed items of `file` to their threads.
    void Dispatch(Handed* file, std::vector<QString>&& lookedUp, std::uint64_t at);
    void Send(Shard& shard);
    void Run(Shard& shard);
    void File(Shard& shard, const Item& item);

    CSearchResults& set_;
    const ReaderStyle style_;
    const std::size_t folderFiles_;
    std::vector<std::unique_ptr<Shard>> shards_;
    std::uint64_t files_ = 0;
    bool finished_ = false;
    std::vector<int> shardOf_;  // the loader's: where each row of the file it hands goes
    // Every file handed over at once, and those whose rows are all filed, for the next files to
    // be parsed into.
    std::mutex spareLock_;
    std::deque<Handed> handed_;   // under spareLock_
    std::vector<Handed*> spare_;  // under spareLock_
    std::condition_variable spareBack_;
    bool loaderWaits_ = false;  // under spareLock_
    // Files handed over and not yet back at most.
    static constexpr std::size_t kMostHanded = 1024;
};

}  // namespace zar
