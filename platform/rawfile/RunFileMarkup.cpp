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
    enum Kind { kClean, kFault, kCutOff } kind = kClean;
    // kFault: the faulty tag; kCutOff: the tag that runs past the block's end.
    const char* at = nullptr;
};

// Scans the tags of [begin, end). Text between tags is passed over at memchr speed. When
// `last` is false, a tag that runs past `end` is not a fault but is cut off: the caller scans
// it again with what follows.
BlockScan ScanTags(const char* begin, const char* end, bool last) {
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
    const auto skipBlanks = [&p, end] {
        while (p < end && IsBlankByte(*p)) ++p;
    };
    const auto skipName = [&p, end] {
        const char* start = p;
        while (p < end && IsNameByte(static_cast<unsigned char>(*p))) ++p;
        return p > start;
    };
    while (p < end) {
        const void* open = std::memchr(p, '<', static_cast<std::size_t>(end - p));
        if (!open) return {};
        const char* tag = static_cast<const char*>(open);
        p = tag + 1;
        // A fault found where the block ends may be a tag the next block completes.
        const auto fault = [&p, tag, end, last] {
            return BlockScan{p >= end && !last ? BlockScan::kCutOff : BlockScan::kFault, tag};
        };
        if (p < end && *p == '?') {
            if (!skipPast("?>")) return fault();
        } else if (end - p >= 3 && std::string_view(p, 3) == "!--") {
            if (!skipPast("-->")) return fault();
        } else if (end - p >= 8 && std::string_view(p, 8) == "![CDATA[") {
            if (!skipPast("]]>")) return fault();
        } else if (p < end && *p == '!') {
            if (!skipPast(">")) return fault();
        } else if (p < end && *p == '/') {
            ++p;
            if (!skipName()) return fault();
            skipBlanks();
            if (p >= end || *p != '>') return fault();
            ++p;
        } else {
            if (!skipName()) return fault();
            for (;;) {
                const char* beforeBlanks = p;
                skipBlanks();
                if (p >= end) return fault();
                if (*p == '>') {
                    ++p;
                    break;
                }
                if (*p == '/') {
                    if (end - p < 2) {
                        p = end;
                        return fault();
                    }
                    if (p[1] != '>') return fault();
                    p += 2;
                    break;
                }
                if (p == beforeBlanks || !skipName()) return fault();
                skipBlanks();
                if (p >= end || *p != '=') return fault();
                ++p;
                skipBlanks();
                if (p >= end || (*p != '"' && *p != '\'')) return fault();
                const char quote = *p++;
                const void* closing = std::memchr(p, quote, static_cast<std::size_t>(end - p));
                if (!closing) {
                    p = end;
                    return fault();
                }
                const char* valueEnd = static_cast<const char*>(closing);
                if (std::memchr(p, '<', static_cast<std::size_t>(valueEnd - p))) return fault();
                p = valueEnd + 1;
            }
        }
    }
    return {};
}

// Scans [begin, end) for the first fault: a faulty tag, or else a NUL byte. The tags before a
// NUL byte are scanned as the end of the text.
BlockScan ScanBlock(const char* begin, const char* end, bool last) {
    const auto* nul =
        static_cast<const char*>(std::memchr(begin, '\0', static_cast<std::size_t>(end - begin)));
    const BlockScan tags = ScanTags(begin, nul ? nul : end, last || nul);
    if (tags.kind != BlockScan::kClean || !nul) return tags;
    return {BlockScan::kFault, nul};
}

}  // namespace

bool MarkupScan::fail(qint64 at) {
    fault_ = at;
    held_.clear();
    return false;
}

bool MarkupScan::feed(const char* bytes, std::size_t n, bool last) {
    if (fault_ >= 0) return false;
    if (!bytes) bytes = "";  // n is 0: nothing but the end
    const qint64 pieceStart = offset_;
    offset_ += static_cast<qint64>(n);
    ended_ = last;
    std::size_t from = 0;  // bytes of the piece scanned with the held tag
    if (!held_.empty()) {
        // The held tag and as much of the piece as completes it: a little first, more while
        // the tag (a long comment) runs on.
        const std::size_t heldSize = held_.size();
        const qint64 heldStart = pieceStart - static_cast<qint64>(heldSize);
        for (std::size_t take = std::min<std::size_t>(n, 1024);; take = std::min(n, take * 2)) {
            held_.resize(heldSize);
            held_.insert(held_.end(), bytes, bytes + take);
            const bool whole = take == n;
            const char* begin = held_.data();
            const BlockScan scan = ScanBlock(begin, begin + held_.size(), last && whole);
            if (scan.kind == BlockScan::kFault) return fail(heldStart + (scan.at - begin));
            const std::size_t at = static_cast<std::size_t>(scan.at - begin);
            if (scan.kind == BlockScan::kClean) {
                from = take;
                break;
            }
            if (at >= heldSize) {  // a later tag is cut off: it is scanned again from the piece
                from = at - heldSize;
                break;
            }
            if (whole) {  // the held tag runs past this piece too
                held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(at));
                return true;
            }
        }
        held_.clear();
    }
    const char* begin = bytes + from;
    const BlockScan scan = ScanBlock(begin, bytes + n, last);
    if (scan.kind == BlockScan::kFault) return fail(pieceStart + (scan.at - bytes));
    if (scan.kind == BlockScan::kCutOff) held_.assign(scan.at, bytes + n);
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

QString MarkupFaultText(qint64 fault) {
    return QStringLiteral("the markup is broken at byte %1.").arg(fault);
}

qint64 FirstMarkupFault(QIODevice& device, qint64 blockSize) {
    std::vector<char> buffer(static_cast<std::size_t>(std::max<qint64>(blockSize, 16)));
    MarkupScan scan;
    for (;;) {
        const qint64 got = device.read(buffer.data(), static_cast<qint64>(buffer.size()));
        const bool last = got <= 0 || device.atEnd();
        if (!scan.feed(buffer.data(), got > 0 ? static_cast<std::size_t>(got) : 0, last))
            return scan.fault();
        if (last) return -1;
    }
}

bool CheckRunMarkup(QIODevice& device, QString& error) {
    if (device.size() == 0) return true;
    const QByteArray head = device.peek(kMarkupHeadBytes);
    if (!IsRunMarkup(std::string_view(head.constData(), static_cast<std::size_t>(head.size()))))
        return true;
    // A small run needs no large block.
    const qint64 fault =
        FirstMarkupFault(device, std::min<qint64>(kMarkupBlockSize, device.size() + 1));
    if (fault < 0) return true;
    error = MarkupFaultText(fault);
    return false;
}

}  // namespace zar::rawfile
