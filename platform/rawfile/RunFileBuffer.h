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

#include "platform/rawfile/RunFileMarkup.h"

#include <QtGlobal>

#include <atomic>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

namespace zar::rawfile {

class RunFileBuffer : public std::streambuf {
  public:
    explicit RunFileBuffer(const std::string& path);
    ~RunFileBuffer() override;
    RunFileBuffer(const RunFileBuffer&) = delete;
    RunFileBuffer& operator=(const RunFileBuffer&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The first bytes of the file (at most kMarkupHeadBytes).
    const std::string& head() const { return head_; }
    // Checks the markup of the rest of the file: the offset of the file's first fault, or -1
    // when there is none (or the file is no XML run). A stop set meanwhile ends the check soon,
    // with what it has found so far.
    qint64 finishCheck(const std::atomic<bool>* stop = nullptr);
    // The first fault of the file, once one is found; -1 before. The library is given nothing
    // from then on.
    qint64 fault() const { return fault_; }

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
    // library skipped.
    void checkFromStartTo(qint64 end);
    // The end of the checked bytes from `at` on, at most `end`; `at` when the byte at `at` is
    // not checked.
    qint64 checkedEnd(qint64 at, qint64 end) const;

    int fd_ = -1;
    std::string head_;
    bool wholeChecked_ = true;  // nothing left to check: no XML run, or checked to its end
    qint64 fault_ = -1;
    MarkupScan fromStart_;
    std::vector<MarkupScan> ahead_;  // checks started where the library jumped far ahead
    std::vector<char> buffer_;       // the library's bytes: [eback, egptr) checked, then unchecked
    qint64 bufferStart_ = 0;         // offset in the file of buffer_[0]
    std::size_t filled_ = 0;         // bytes of buffer_ read from the file
    std::vector<char> skipped_;      // what the library skipped, read for the check
};

// The stream the library reads a run file through.
class RunFileStream : public std::istream {
  public:
    explicit RunFileStream(const std::string& path);
    RunFileBuffer& buffer() { return buffer_; }

  private:
    RunFileBuffer buffer_;
};

}  // namespace zar::rawfile
