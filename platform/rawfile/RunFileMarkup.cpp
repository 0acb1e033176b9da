#include "platform/rawfile/RunFileMarkup.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zar::rawfile {

namespace {

// Bytes of element and attribute names (a table: the check runs over whole runs).
constexpr std::array<bool, 256> kNameBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80;
    return table;
}();

bool IsNameByte(unsigned char c) {
    return kNameBytes[c];
}

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What a scan of one block found.
struct BlockScan {
    enum Kind {
        kClean,
        kFault,
        kCutOff,  // a construct runs past the block's end: the next block may complete it
        kEnds,    // the text ends inside a construct
    } kind = kClean;
    // kFault: the faulty tag; kCutOff, kEnds: the construct that runs past the end.
    const char* at = nullptr;
    // kCutOff inside a comment, CDATA or processing instruction whose opening is whole: what
    // ends it, looked for from `resume` on.
    std::string_view closing;
    const char* resume = nullptr;
};

// What the tags of a block tell beside faults: where spectra start, and whether the root ends.
struct TagWatch {
    const MarkupNames& names;
    std::vector<qint64>& elementStarts;
    bool& rootClosed;
    const char* origin;  // the byte at offset originOffset of the text
    qint64 originOffset;
};

bool NameIs(const char* begin, const char* end, const std::string& name) {
    return !name.empty() && static_cast<std::size_t>(end - begin) == name.size() &&
           std::memcmp(begin, name.data(), name.size()) == 0;
}

// How a start or end tag's scan ended.
struct ElementTag {
    enum Kind {
        kWhole,
        kFault,
        kRunsOut,  // it runs past the bytes given
    } kind = kFault;
    const char* after = nullptr;  // kWhole: past its '>'
    bool endTag = false;
    const char* name = nullptr;  // [name, nameEnd)
    const char* nameEnd = nullptr;
};

// Scans the start or end tag whose '<' is at `tag`. No tag holds a '<' (one inside a tag is a
// fault, in a value too), so the tag ends before `limit`: the next '<' after it, or the end of
// the bytes given. While that '<' is there to be read (kToEnd false), it stops every run of
// name, blank or value bytes by itself: the loops need not look out for the limit, and a value
// needs no search for a '<' of its own.
template <bool kToEnd>
ElementTag ScanElementTag(const char* tag, const char* limit) {
    const char* p = tag + 1;
    const auto more = [&p, limit] { return !kToEnd || p < limit; };
    const auto fail = [&p, limit] {
        return ElementTag{kToEnd && p >= limit ? ElementTag::kRunsOut : ElementTag::kFault};
    };
    const auto skipBlanks = [&] {
        while (more() && IsBlankByte(*p)) ++p;
    };
    const auto skipName = [&] {
        const char* start = p;
        while (more() && IsNameByte(static_cast<unsigned char>(*p))) ++p;
        return p > start;
    };
    ElementTag t{ElementTag::kWhole};
    t.endTag = more() && *p == '/';
    if (t.endTag) ++p;
    t.name = p;
    if (!skipName()) return fail();
    t.nameEnd = p;
    if (t.endTag) {
        skipBlanks();
        if (!more() || *p != '>') return fail();
        t.after = p + 1;
        return t;
    }
    for (;;) {
        const char* beforeBlanks = p;
        skipBlanks();
        if (!more()) return fail();
        if (*p == '>') {
            t.after = p + 1;
            return t;
        }
        if (*p == '/') {
            ++p;
            if (!more() || *p != '>') return fail();
            t.after = p + 1;
            return t;
        }
        if (p == beforeBlanks || !skipName()) return fail();
        skipBlanks();
        if (!more() || *p != '=') return fail();
        ++p;
        skipBlanks();
        if (!more() || (*p != '"' && *p != '\'')) return fail();
        const char quote = *p++;
        const void* closing = std::memchr(p, quote, static_cast<std::size_t>(limit - p));
        if (!closing) {
            p = limit;
            return fail();
        }
        p = static_cast<const char*>(closing) + 1;
    }
}

// Scans the tags of [begin, end). Text between tags is passed over at memchr speed. When
// `last` is false, a tag that runs past `end` is not a fault but is cut off: the caller scans
// it again with what follows.
BlockScan ScanTags(const char* begin, const char* end, bool last, const TagWatch& watch) {
    const char* p = begin;
    const auto skipPast = [&p, end](std::string_view closing) {
        const std::string_view rest(p, static_cast<std::size_t>(end - p));
        const std::size_t at = rest.find(closing);
        if (at == std::string_view::npos) {
            p = end;
            return false;
        }
        p += at + closing.size();
        return true;
    };
    const auto findTag = [end](const char* from) {
        return static_cast<const char*>(
            std::memchr(from, '<', static_cast<std::size_t>(end - from)));
    };
    // The search for a tag's end finds the next tag too.
    const char* tag = findTag(p);
    while (tag) {
        p = tag + 1;
        // A fault found where the block ends may be a tag the next block completes.
        const auto fault = [&p, tag, end, last] {
            if (p < end) return BlockScan{BlockScan::kFault, tag, {}, nullptr};
            return BlockScan{last ? BlockScan::kEnds : BlockScan::kCutOff, tag, {}, nullptr};
        };
        // A long construct that runs past the block's end goes on in the next: its end is
        // looked for there, without the construct being kept.
        const auto runsOn = [&](std::string_view closing) {
            const char* from = p;
            if (skipPast(closing)) return BlockScan{};
            if (last) return BlockScan{BlockScan::kEnds, tag, {}, nullptr};
            return BlockScan{BlockScan::kCutOff, tag, closing, from};
        };
        if (p < end && *p == '?') {
            if (const BlockScan s = runsOn("?>"); s.kind != BlockScan::kClean) return s;
        } else if (end - p >= 3 && std::string_view(p, 3) == "!--") {
            if (const BlockScan s = runsOn("-->"); s.kind != BlockScan::kClean) return s;
        } else if (end - p >= 8 && std::string_view(p, 8) == "![CDATA[") {
            if (const BlockScan s = runsOn("]]>"); s.kind != BlockScan::kClean) return s;
        } else if (p < end && *p == '!') {
            if (!skipPast(">")) return fault();
        } else {
            const char* next = findTag(p);
            const ElementTag t =
                next ? ScanElementTag<false>(tag, next) : ScanElementTag<true>(tag, end);
            if (t.kind == ElementTag::kFault) return {BlockScan::kFault, tag, {}, nullptr};
            if (t.kind == ElementTag::kRunsOut)
                return {last ? BlockScan::kEnds : BlockScan::kCutOff, tag, {}, nullptr};
            if (!t.endTag && NameIs(t.name, t.nameEnd, watch.names.element)) {
                // Kept once the tag is whole: a tag cut off is scanned again, and counted then.
                watch.elementStarts.push_back(watch.originOffset + (tag - watch.origin));
            } else if (t.endTag && NameIs(t.name, t.nameEnd, watch.names.root)) {
                watch.rootClosed = true;
            }
            tag = next;
            continue;
        }
        tag = p < end ? findTag(p) : nullptr;
    }
    return {};
}

// Scans [begin, end) for the first fault: a faulty tag, or else a NUL byte. The tags before a
// NUL byte are scanned as the end of the text, but the text does not end there.
BlockScan ScanBlock(const char* begin, const char* end, bool last, const TagWatch& watch) {
    const auto* nul =
        static_cast<const char*>(std::memchr(begin, '\0', static_cast<std::size_t>(end - begin)));
    BlockScan tags = ScanTags(begin, nul ? nul : end, last || nul, watch);
    if (nul && tags.kind == BlockScan::kEnds) tags.kind = BlockScan::kFault;
    if (tags.kind != BlockScan::kClean || !nul) return tags;
    return {BlockScan::kFault, nul, {}, nullptr};
}

}  // namespace

MarkupNames RunMarkupNames(std::string_view head) {
    // The first start tag after the declaration, comments and a document type.
    std::size_t at = 0;
    for (;;) {
        at = head.find('<', at);
        if (at == std::string_view::npos || at + 1 >= head.size()) return {};
        const std::string_view rest = head.substr(at + 1);
        std::string_view closing;
        if (rest.substr(0, 1) == "?") closing = "?>";
        if (rest.substr(0, 3) == "!--") closing = "-->";
        if (closing.empty() && rest.substr(0, 1) == "!") closing = ">";
        if (closing.empty()) break;
        at = head.find(closing, at + 1);
        if (at == std::string_view::npos) return {};
    }
    std::size_t end = at + 1;
    while (end < head.size() && IsNameByte(static_cast<unsigned char>(head[end]))) ++end;
    const std::string root(head.substr(at + 1, end - at - 1));
    if (root == "indexedmzML" || root == "mzML") return {root, "spectrum"};
    if (root == "mzXML" || root == "msRun") return {root, "scan"};
    return {};
}

MarkupScan::MarkupScan(qint64 start, MarkupNames names)
    : names_(std::move(names)), start_(start), offset_(start) {}

bool MarkupScan::fail(qint64 at, bool cutShort) {
    fault_ = at;
    cutShort_ = cutShort;
    held_.clear();
    closing_.clear();
    return false;
}

bool MarkupScan::sawElementAt(qint64 at) const {
    return std::binary_search(elementStarts_.begin(), elementStarts_.end(), at);
}

void MarkupScan::adopt(MarkupScan&& later) {
    elementStarts_.erase(
        std::lower_bound(elementStarts_.begin(), elementStarts_.end(), later.start_),
        elementStarts_.end());
    elementStarts_.insert(elementStarts_.end(), later.elementStarts_.begin(),
                          later.elementStarts_.end());
    rootClosed_ = rootClosed_ || later.rootClosed_;
    offset_ = later.offset_;
    fault_ = later.fault_;
    cutShort_ = later.cutShort_;
    ended_ = later.ended_;
    held_ = std::move(later.held_);
    closing_ = std::move(later.closing_);
    closingSeen_ = std::move(later.closingSeen_);
}

struct MarkupScan::Outcome {
    BlockScan block;
    const char* end;
};

MarkupScan::Outcome MarkupScan::scan(const char* begin, const char* end, qint64 at, bool last) {
    const TagWatch watch{names_, elementStarts_, rootClosed_, begin, at};
    return {ScanBlock(begin, end, last, watch), end};
}

std::size_t MarkupScan::skipLongConstruct(const char* bytes, std::size_t n) {
    // Its end may begin in the bytes given before.
    const std::size_t keep = closing_.size() - 1;
    std::string joint = closingSeen_;
    joint.append(bytes, std::min(n, keep));
    if (const std::size_t at = joint.find(closing_); at != std::string::npos) {
        closing_.clear();
        return at + keep + 1 - closingSeen_.size();
    }
    const std::string_view piece(bytes, n);
    if (const std::size_t at = piece.find(closing_); at != std::string_view::npos) {
        closing_.clear();
        return at + keep + 1;
    }
    closingSeen_ = joint.size() > keep ? joint.substr(joint.size() - keep) : joint;
    if (n > keep) closingSeen_.assign(bytes + n - keep, keep);
    return n;
}

bool MarkupScan::feed(const char* bytes, std::size_t n, bool last) {
    if (fault_ >= 0) return false;
    if (!bytes) bytes = "";  // n is 0: nothing but the end
    const qint64 pieceStart = offset_;
    offset_ += static_cast<qint64>(n);
    ended_ = last;
    const auto goOnInside = [this](const BlockScan& s, const char* end) {
        closing_.assign(s.closing);
        const std::size_t keep = closing_.size() - 1;
        const std::size_t seen = static_cast<std::size_t>(end - s.resume);
        closingSeen_.assign(end - std::min(seen, keep), end);
    };
    std::size_t pos = 0;  // bytes of the piece scanned so far
    for (;;) {
        if (!closing_.empty()) {
            const std::size_t used = skipLongConstruct(bytes + pos, n - pos);
            if (const void* nul = std::memchr(bytes + pos, '\0', used))
                return fail(pieceStart + (static_cast<const char*>(nul) - bytes));
            pos += used;
            if (!closing_.empty()) return last ? fail(offset_, true) : true;
            continue;
        }
        if (!held_.empty()) {
            // The held tag and as much of the piece as completes it: a little first, more while
            // the tag runs on (all that is left at once for a tag held long already).
            const std::size_t heldSize = held_.size();
            const qint64 heldStart = pieceStart - static_cast<qint64>(heldSize);
            const std::size_t rest = n - pos;
            std::size_t take =
                heldSize >= (std::size_t{1} << 16) ? rest : std::min<std::size_t>(rest, 1024);
            for (;; take = std::min(rest, take * 2)) {
                held_.resize(heldSize);
                held_.insert(held_.end(), bytes + pos, bytes + pos + take);
                const bool whole = take == rest;
                const char* begin = held_.data();
                const Outcome o = scan(begin, begin + held_.size(), heldStart, last && whole);
                const BlockScan& s = o.block;
                if (s.kind == BlockScan::kFault) return fail(heldStart + (s.at - begin));
                if (s.kind == BlockScan::kEnds) return fail(offset_, true);
                const std::size_t at = static_cast<std::size_t>(s.at - begin);
                if (s.kind == BlockScan::kClean) {
                    pos += take;
                } else if (at >= heldSize) {  // a later tag is cut off: scanned again from it
                    pos += at - heldSize;
                } else if (!s.closing.empty()) {  // the held tag opens a long construct
                    goOnInside(s, o.end);
                    pos += take;
                } else if (whole) {  // the held tag runs past this piece too
                    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(at));
                    if (static_cast<qint64>(held_.size()) > kMaxTagBytes) return fail(checked());
                    return true;
                } else {
                    continue;
                }
                break;
            }
            held_.clear();
            continue;
        }
        const Outcome o = scan(bytes + pos, bytes + n, pieceStart + static_cast<qint64>(pos), last);
        const BlockScan& s = o.block;
        if (s.kind == BlockScan::kFault) return fail(pieceStart + (s.at - bytes));
        if (s.kind == BlockScan::kEnds) return fail(offset_, true);
        if (s.kind == BlockScan::kCutOff && !s.closing.empty()) {
            goOnInside(s, o.end);
        } else if (s.kind == BlockScan::kCutOff) {
            held_.assign(s.at, bytes + n);
            if (static_cast<qint64>(held_.size()) > kMaxTagBytes) return fail(checked());
        }
        break;
    }
    // A run ends with its root element's end tag: one that ends before is cut short.
    if (last && !names_.root.empty() && !rootClosed_) return fail(offset_, true);
    return true;
}

bool IsRunMarkup(std::string_view head) {
    // The library's markup readers are asked about any text with an XML declaration, and they
    // may take one by its name alone; they read a wide text with its zero bytes left out. So is
    // the check: whatever could reach those readers is checked (a wide text fails it at its
    // first zero byte).
    std::string narrow;
    narrow.reserve(head.size());
    for (const char c : head)
        if (c != '\0') narrow.push_back(c);
    for (const std::string_view root : {"<?xml", "<mzML", "<indexedmzML", "<mzXML", "<msRun"})
        if (narrow.find(root) != std::string::npos) return true;
    return false;
}

QString MarkupFaultText(qint64 fault, bool cutShort) {
    if (cutShort)
        return QStringLiteral("it is cut short: it ends at byte %1, before its markup does.")
            .arg(fault);
    return QStringLiteral("the markup is broken at byte %1.").arg(fault);
}

MarkupVerdict CheckMarkup(QIODevice& device, qint64 blockSize) {
    const QByteArray head = device.peek(kMarkupHeadBytes);
    MarkupScan scan(0, RunMarkupNames(std::string_view(head.constData(),
                                                       static_cast<std::size_t>(head.size()))));
    std::vector<char> buffer(static_cast<std::size_t>(std::max<qint64>(blockSize, 16)));
    for (;;) {
        const qint64 got = device.read(buffer.data(), static_cast<qint64>(buffer.size()));
        const bool last = got <= 0 || device.atEnd();
        if (!scan.feed(buffer.data(), got > 0 ? static_cast<std::size_t>(got) : 0, last) || last)
            break;
    }
    return {scan.fault(), scan.cutShort(), scan.elementStarts()};
}

qint64 FirstMarkupFault(QIODevice& device, qint64 blockSize) {
    return CheckMarkup(device, blockSize).fault;
}

bool CheckRunMarkup(QIODevice& device, QString& error, std::vector<qint64>* elementStarts) {
    if (device.size() == 0) return true;
    const QByteArray head = device.peek(kMarkupHeadBytes);
    if (!IsRunMarkup(std::string_view(head.constData(), static_cast<std::size_t>(head.size()))))
        return true;
    // A small run needs no large block.
    MarkupVerdict verdict =
        CheckMarkup(device, std::min<qint64>(kMarkupBlockSize, device.size() + 1));
    if (verdict.fault < 0) {
        if (elementStarts) *elementStarts = std::move(verdict.elementStarts);
        return true;
    }
    error = MarkupFaultText(verdict.fault, verdict.cutShort);
    return false;
}

}  // namespace zar::rawfile
