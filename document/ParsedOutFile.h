#pragma once
// What one search-engine ".out" file gives before anything of a result set is touched: its
// record, the values of its header that the set's parameters take, and its consensus rows
// ready to be filed under their proteins. The parse needs nothing but the file, so that the
// files of a folder can be parsed on several threads and merged into the set in their order.

#include "document/ConsensusRow.h"
#include "document/SearchHitRecord.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zar {

// What a ".out" reader returns.
enum OutReadCode {
    kOutRead = 0,  // read, with or without hits
    kOutEmptyName = 1,
    kOutCannotOpen = 2,       // the path goes into the record's file information
    kOutRawFileMismatch = 3,  // line 2 does not name the raw file
    kOutWrongProgram = 4,     // line 3 is not the expected program line
    kOutDamaged = 5,          // it holds codes no text holds
    kOutCutShort = 6,         // it ends before its hit section
    kOutLastLineCut = 7,      // it was cut inside its last line, which has no line end
    kOutHitsCut = 8,          // it ends inside its hits, before the short line that ends them
};

// A stretch of ParsedOutFile::texts.
struct ParsedText {
    qsizetype from = 0;
    qsizetype size = 0;
};

// A hit line that adds a consensus row or asks for its reference by protein number.
struct ParsedOutHit {
    CConsensusRow row;       // when hasRow
    bool hasRow = false;     // the line adds a row
    ParsedText reference;    // empty when it is looked up
    QString sequence;        // the peptide's letters
    bool lookUp = false;     // the reference comes from the second database
    bool firstLine = false;  // the look-up also names the record's reference
    int proteinNumber = 0;
    std::size_t key = 0;  // of the reference's protein, when it is not looked up
};

struct ParsedOutFile {
    int code = kOutRead;
    // How far the header was read before code was known: 1 the record's path is set, 2 its
    // file information too.
    int stage = 0;
    SearchHitRecord record;
    int searchTime = 0;
    int revision = 0;
    std::optional<double> fragmentTolerance;
    std::optional<double> precursorTolerance;
    int monoPrecursor = 0;
    int monoFragments = 0;
    int headerLines = 0;  // lines 4 to 12 present
    QString database;
    bool nucleotide = false;
    QString secondDatabase;
    int ionSeries[3] = {0, 0, 0};
    double ionNumbers[9] = {};
    bool hasModifications = false;
    QString modifications;  // line 12, kept for the first record only
    int firstScan = 0;
    int lastScan = 0;
    int charge = 0;
    bool hasHits = false;
    // Read whole, though its last line has no line end: that line comes after the one that
    // closes the hits (a description, cut or not). The file's name then, for the load's note.
    bool lastLineOpen = false;
    QString openFileName;
    QString firstHitLine;
    // The peptide-mapping reader's hit lines, the first among them, up to the short line that
    // ends them: read whole before anything of the file is kept.
    std::vector<QString> hitLines;
    // The lines of the hit section in file order, and the reference descriptions after it
    // (each from its "gi" on); their texts lie in `texts`.
    std::vector<ParsedOutHit> hits;
    std::vector<ParsedText> descriptions;
    QString texts;
    // The sequences' storage of the hits of the file parsed before, for the next hits: most
    // sequences a large folder files are known already and leave theirs.
    std::vector<QString> spareSequences;

    // Empties hits, their sequences' storage kept for the next.
    void clearHits() {
        for (ParsedOutHit& hit : hits)
            if (!hit.sequence.isNull()) spareSequences.push_back(std::move(hit.sequence));
        hits.clear();
    }
    // A hit added, with a spare sequence's storage where there is one.
    ParsedOutHit& addHit() {
        ParsedOutHit& hit = hits.emplace_back();
        if (!spareSequences.empty()) {
            hit.sequence = std::move(spareSequences.back());
            spareSequences.pop_back();
        }
        return hit;
    }

    QStringView text(ParsedText t) const { return QStringView(texts).mid(t.from, t.size); }
};

// The parsed files of one reading thread. The thread parses each file into one of its own, which
// the loader and the filing threads take by pointer and give back when they are done with it; the
// thread parses a later file into it. So what a parse makes and grows, and what is left of it
// when the file is merged, is made, grown and freed on the thread that parsed it, in its own heap:
// no other thread waits for that heap's lock to free it, and the reading thread never for
// another's.
class ParsedOutPool {
  public:
    // Gives a file back to the pool it came from, from any thread.
    struct Return {
        ParsedOutPool* pool = nullptr;
        void operator()(ParsedOutFile* parsed) const {
            if (pool) pool->giveBack(parsed);
        }
    };
    using Handle = std::unique_ptr<ParsedOutFile, Return>;

    ParsedOutPool() = default;
    // Frees the files made (those given back and any not given back: none is used any more).
    ~ParsedOutPool() = default;
    ParsedOutPool(const ParsedOutPool&) = delete;
    ParsedOutPool& operator=(const ParsedOutPool&) = delete;

    // The reading thread: a file given back, else a new one. Those given back are taken all at
    // once, so that the lock is taken once for many files.
    Handle take() {
        if (ready_.empty()) {
            std::lock_guard<std::mutex> hold(lock_);
            ready_.swap(back_);
        }
        if (!ready_.empty()) {
            ParsedOutFile* const parsed = ready_.back();
            ready_.pop_back();
            return Handle(parsed, Return{this});
        }
        made_.push_back(std::make_unique<ParsedOutFile>());
        return Handle(made_.back().get(), Return{this});
    }

    // Gives every file of `handles` back, one lock for the files of one pool (the filing threads
    // give back the files of a batch together); the handles are left empty.
    static void giveBackAll(std::vector<Handle>& handles) {
        std::sort(handles.begin(), handles.end(), [](const Handle& a, const Handle& b) {
            return std::less<ParsedOutPool*>()(a.get_deleter().pool, b.get_deleter().pool);
        });
        for (std::size_t first = 0; first < handles.size();) {
            ParsedOutPool* const pool = handles[first].get_deleter().pool;
            std::size_t end = first;
            {
                std::unique_lock<std::mutex> hold;
                if (pool) hold = std::unique_lock<std::mutex>(pool->lock_);
                for (; end < handles.size() && handles[end].get_deleter().pool == pool; ++end) {
                    if (pool && handles[end]) pool->back_.push_back(handles[end].release());
                    handles[end].reset();
                }
                if (pool && pool->waiting_) pool->backChanged_.notify_all();
            }
            first = end;
        }
        handles.clear();
    }

    // The reading thread, once it has parsed its last file: waits until every file it made is
    // back, or `ended` says the load is over, and frees those it made when all are back.
    template <typename Ended>
    void freeWhenBack(Ended ended) {
        std::unique_lock<std::mutex> hold(lock_);
        waiting_ = true;
        backChanged_.wait(hold,
                          [&] { return back_.size() + ready_.size() == made_.size() || ended(); });
        waiting_ = false;
        if (back_.size() + ready_.size() != made_.size()) return;
        back_.clear();
        ready_.clear();
        std::vector<std::unique_ptr<ParsedOutFile>> made;
        made.swap(made_);
        hold.unlock();
    }

    // Wakes the reading thread if it waits in freeWhenBack (the load is over).
    void wake() {
        std::lock_guard<std::mutex> hold(lock_);
        backChanged_.notify_all();
    }

  private:
    void giveBack(ParsedOutFile* parsed) {
        std::lock_guard<std::mutex> hold(lock_);
        back_.push_back(parsed);
        if (waiting_) backChanged_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable backChanged_;
    std::vector<ParsedOutFile*> back_;  // under lock_
    bool waiting_ = false;              // under lock_
    // The reading thread's alone: the files it made, and those it took back from back_.
    std::vector<std::unique_ptr<ParsedOutFile>> made_;
    std::vector<ParsedOutFile*> ready_;
};

}  // namespace zar
