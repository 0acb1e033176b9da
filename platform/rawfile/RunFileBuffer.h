#pragma once
// The bytes of a run file as the run-file library reads them. An XML run's markup is checked in
// the same pass: each block is checked as it is read, and the library is given only bytes whose
// markup is checked, so the file is read once, not once for the check and once more for the
// library.
//
// The library jumps about: it reads an indexed run's index at the end before its spectra. The
// check of the file from its start follows the library's reading; a jump far ahead of it starts
// a check of its own from there, so that what the library reads there is checked too before it
// sees it. The verdict on the file is always the check from its start: finishCheck() takes it to
// the end, and a fault found ahead first takes it there at once, so that the fault reported is
// the first of the file, at the same byte as a check of the whole file before reading would find.
//
// Readers of other parts of the same file (on other threads) check what they read in the same
// way and hand their checks over when they are done: the check from the start takes each one up
// where it began between tags (at a spectrum's start tag), so that the bytes they checked are not
// checked twice, and checks only what none of them read.

#include "platform/rawfile/RunFileMarkup.h"

#include <QtGlobal>

#include <atomic>
#include <istream>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace zar::rawfile {

// The checks that the readers of one file made of the parts they read.
class MarkupLedger {
  public:
    void handOver(std::vector<MarkupScan>&& scans);
    std::vector<MarkupScan> takeAll();

  private:
    std::mutex mutex_;
    std::vector<MarkupScan> scans_;
};

class RunFileBuffer : public std::streambuf {
  public:
    // The file at `path`. Without a ledger, this buffer's check gives the verdict on the file;
    // with one, it reads a part of the file for the buffer that gave it and hands its checks
    // over when it is destroyed.
    explicit RunFileBuffer(const std::string& path, std::shared_ptr<MarkupLedger> ledger = nullptr);
    ~RunFileBuffer() override;
    RunFileBuffer(const RunFileBuffer&) = delete;
    RunFileBuffer& operator=(const RunFileBuffer&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The first bytes of the file (at most kMarkupHeadBytes).
    const std::string& head() const { return head_; }
    // For the readers of other parts of the file.
    const std::shared_ptr<MarkupLedger>& ledger() const { return ledger_; }
    // Checks the markup of the rest of the file, taking up the checks handed over: the offset of
    // the file's first fault, or -1 when there is none (or the file is no XML run). A stop set
    // meanwhile ends the check soon, with what it has found so far.
    qint64 finishCheck(const std::atomic<bool>* stop = nullptr);
    // The first fault of the file, once one is found; -1 before. The library is given nothing
    // from then on.
    qint64 fault() const { return fault_; }
    // The fault is that the file ends too soon.
    bool cutShort() const { return fromStart_.cutShort(); }
    // Once the whole file is checked: where its body holds its spectra (ascending offsets).
    const std::vector<qint64>& elementStarts() const { return fromStart_.elementStarts(); }
    // A file that is no XML run (a peak list): the offset of the first zero byte the library
    // was given, -1 while none. Text holds none; a damaged copy (a crash, a bad sector) does.
    qint64 firstZeroByte() const { return firstZero_; }

    // Bytes the library is given in place of the file's own, as many from each offset: the
    // check sees the file's. Taken from the next read on.
    void overlay(std::vector<std::pair<qint64, std::string>> overlays);

  protected:
    int_type underflow() override;
    int_type pbackfail(int_type c) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

  private:
    // Bytes read from `at`; false at a read error.
    qint64 readAt(qint64 at, char* into, std::size_t n);
    // The library's next bytes, read at `at`: each goes through the check that has reached
    // there (or a new one).
    void checkRead(qint64 at, const char* bytes, std::size_t n);
    // The file ends at `at`: the check that reached there is told so.
    void checkEnd(qint64 at);
    void feed(MarkupScan& scan, const char* bytes, std::size_t n, bool last);
    // Takes the check from the file's start on to `end` (the file's end: -1), reading what the
    // library skipped; false when stopped first.
    bool checkFromStartTo(qint64 end, const std::atomic<bool>* stop = nullptr);
    // Takes up the checks handed over and this buffer's own checks ahead, in the order of the
    // file, each where the check from the start joins it; checks the bytes between.
    void takeUpChecks(const std::atomic<bool>* stop);
    // The end of the checked bytes from `at` on, at most `end`; `at` when the byte at `at` is
    // not checked.
    qint64 checkedEnd(qint64 at, qint64 end) const;

    int fd_ = -1;
    std::string head_;
    MarkupNames names_;
    bool wholeChecked_ = true;   // nothing left to check: no XML run, or checked to its end
    bool watchesZeros_ = false;  // no XML run: its bytes are looked through for zero bytes
    qint64 firstZero_ = -1;
    qint64 fault_ = -1;
    MarkupScan fromStart_;
    std::vector<MarkupScan> ahead_;  // checks started where the library jumped far ahead
    std::shared_ptr<MarkupLedger> ledger_;
    bool handsOver_ = false;     // a reader of a part: its checks go to the ledger
    std::vector<char> buffer_;   // the library's bytes: [eback, egptr) checked, then unchecked
    qint64 bufferStart_ = 0;     // offset in the file of buffer_[0]
    std::size_t filled_ = 0;     // bytes of buffer_ read from the file
    std::vector<char> skipped_;  // what the library skipped, read for the check
    std::vector<std::pair<qint64, std::string>> overlays_;
};

// The stream the library reads a run file through.
class RunFileStream : public std::istream {
  public:
    explicit RunFileStream(const std::string& path, std::shared_ptr<MarkupLedger> ledger = nullptr);
    RunFileBuffer& buffer() { return buffer_; }

  private:
    RunFileBuffer buffer_;
};

}  // namespace zar::rawfile
