#pragma once
// The XML run formats are read by a parser that trusts the markup (a tag written wrongly can
// crash it), so their markup is checked first, in blocks: a run of any size is checked in a
// little memory.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <string_view>
#include <vector>

class QIODevice;

namespace zar::rawfile {

// Bytes read at a time by the check; a construct longer than this (a long comment) grows it.
// Small enough for the allocator to serve from its heap: a freed block of memory mapped on
// its own would raise the allocator's mapping threshold, and the run's reading would then keep
// more memory resident.
constexpr qint64 kMarkupBlockSize = qint64(64) << 10;
// The first bytes of a file in which an XML run names its root element.
constexpr qint64 kMarkupHeadBytes = 4096;

// The markup check of a text given piece after piece, in order, without a copy of the pieces
// (but for a tag cut off by a piece's end, kept until the next piece completes it). The fault
// found, and where, is the same however the text is cut into pieces.
class MarkupScan {
  public:
    // A scan of the text from offset `start` of a file on.
    explicit MarkupScan(qint64 start = 0) : start_(start), offset_(start) {}

    // Scans the next `n` bytes of the text (offsets offset() on); `last`: the text ends with
    // them. False at the first fault, and from then on.
    bool feed(const char* bytes, std::size_t n, bool last);

    qint64 start() const { return start_; }
    // Offset of the next byte to give.
    qint64 offset() const { return offset_; }
    // The bytes before this offset are checked: a tag cut off by the last piece's end is not.
    qint64 checked() const { return offset_ - static_cast<qint64>(held_.size()); }
    // Offset of the first fault; -1 while none was found.
    qint64 fault() const { return fault_; }
    // Whether the text's end was given.
    bool ended() const { return ended_; }

  private:
    bool fail(qint64 at);

    qint64 start_;
    qint64 offset_;
    qint64 fault_ = -1;
    bool ended_ = false;
    std::vector<char> held_;  // the cut-off tag, from offset checked()
};

// Whether the first bytes of a file may be XML that the run-file library reads, whose markup is
// then to be checked.
bool IsRunMarkup(std::string_view head);

// The text that says where a run's markup is broken.
QString MarkupFaultText(qint64 fault);

// Offset of the first fault in the markup of the XML text `device` reads, or -1 when every tag
// is written as XML wants it: no NUL byte; declarations, comments and CDATA closed; element
// names; attributes separated by blanks, each name="value" or name='value' without '<' in the
// value. Nesting is not checked. The offset is the same whatever the block size.
qint64 FirstMarkupFault(QIODevice& device, qint64 blockSize = kMarkupBlockSize);

// False, with the error text, when the run that an open device reads from its start is an mzML
// or mzXML run whose markup is broken. Other files are left to the library.
bool CheckRunMarkup(QIODevice& device, QString& error);

}  // namespace zar::rawfile
