#pragma once
// The XML run formats are read by a parser that trusts the markup (a tag written wrongly can
// crash it), so their markup is checked first, in blocks: a run of any size is checked in a
// little memory. The same pass tells whether the run ends where its markup does (a run cut short
// ends inside a tag or before its root element's end tag) and where its body holds its spectra,
// so that neither needs a pass of its own.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace zar::rawfile {

// Bytes read at a time by the check. Small enough for the allocator to serve from its heap: a
// freed block of memory mapped on its own would raise the allocator's mapping threshold, and the
// run's reading would then keep more memory resident.
constexpr qint64 kMarkupBlockSize = qint64(64) << 10;
// The first bytes of a file in which an XML run names its root element.
constexpr qint64 kMarkupHeadBytes = 4096;
// No tag of a run is longer: a longer one is a fault (a comment may run on as long as it likes).
constexpr qint64 kMaxTagBytes = qint64(16) << 20;

// The elements of a run's markup the check looks out for.
struct MarkupNames {
    std::string root;     // the root element, whose end tag ends the run; empty: none looked for
    std::string element;  // the element of one spectrum, whose start tags are kept
};

// The names of the run whose first bytes are `head` (mzML, indexed mzML, mzXML); empty names when
// they name no such root element.
MarkupNames RunMarkupNames(std::string_view head);

// The markup check of a text given piece after piece, in order, without a copy of the pieces
// (but for a tag cut off by a piece's end, kept until the next piece completes it). The fault
// found, and where, is the same however the text is cut into pieces.
class MarkupScan {
  public:
    // A scan of the text from offset `start` of a file on.
    explicit MarkupScan(qint64 start = 0, MarkupNames names = {});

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
    // The fault is that the text ends too soon: inside a tag or a comment, or before the root
    // element's end tag. fault() is then the text's end.
    bool cutShort() const { return cutShort_; }
    // Whether the text's end was given.
    bool ended() const { return ended_; }
    // Whether the scan stands between tags: where a scan of its own may start.
    bool betweenTags() const { return held_.empty() && closing_.empty(); }
    // Offsets of the start tags of the spectrum element seen so far, ascending.
    const std::vector<qint64>& elementStarts() const { return elementStarts_; }
    bool sawElementAt(qint64 at) const;
    // Whether the tag the scan holds, cut off by the last piece's end, begins at `at`.
    bool heldTagAt(qint64 at) const { return !held_.empty() && checked() == at; }
    // Goes on as `later` went on: a scan of the same text from a place this scan reached between
    // tags or at a spectrum's start tag, which it then stands for from there.
    void adopt(MarkupScan&& later);

  private:
    bool fail(qint64 at, bool cutShort = false);
    // Scans [begin, end), whose first byte is at offset `at` of the text.
    struct Outcome;
    Outcome scan(const char* begin, const char* end, qint64 at, bool last);
    // Looks for the end of a long construct (closing_) in the next bytes; the bytes it takes.
    std::size_t skipLongConstruct(const char* bytes, std::size_t n);

    MarkupNames names_;
    qint64 start_;
    qint64 offset_;
    qint64 fault_ = -1;
    bool cutShort_ = false;
    bool ended_ = false;
    bool rootClosed_ = false;
    std::vector<char> held_;   // the cut-off tag, from offset checked()
    std::string closing_;      // inside a long comment, CDATA or declaration: what ends it
    std::string closingSeen_;  // the last bytes given inside it, which may begin its end
    std::vector<qint64> elementStarts_;
};

// Whether the first bytes of a file may be XML that the run-file library reads, whose markup is
// then to be checked.
bool IsRunMarkup(std::string_view head);

// The text that says where a run's markup is broken, or that it is cut short.
QString MarkupFaultText(qint64 fault, bool cutShort = false);

// What a check of a whole text found.
struct MarkupVerdict {
    qint64 fault = -1;  // -1: none
    bool cutShort = false;
    std::vector<qint64> elementStarts;  // of a run's spectra
};

// Checks the XML text `device` reads, from its start: no NUL byte; declarations, comments and
// CDATA closed; element names; attributes separated by blanks, each name="value" or
// name='value' without '<' in the value; a run (named in the first bytes) that ends with its root
// element's end tag. Nesting is not checked. The fault's offset is the same whatever the block
// size.
MarkupVerdict CheckMarkup(QIODevice& device, qint64 blockSize = kMarkupBlockSize);
// Offset of the first fault that CheckMarkup finds; -1 when there is none.
qint64 FirstMarkupFault(QIODevice& device, qint64 blockSize = kMarkupBlockSize);

// False, with the error text, when the run that an open device reads from its start is an mzML
// or mzXML run whose markup is broken. Other files are left to the library. `elementStarts`
// gets where the run's body holds its spectra.
bool CheckRunMarkup(QIODevice& device, QString& error,
                    std::vector<qint64>* elementStarts = nullptr);

}  // namespace zar::rawfile
