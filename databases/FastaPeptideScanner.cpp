/*
 * Scans a FASTA file block by block for the first occurrence of one peptide in each entry's
 * letters. scan reads a block, packs each entry's letters into packed_ with PackLetters, and
 * records one Piece per entry with its span and where its header lies; searchBlock then runs
 * FindNeedle once over the whole packed buffer. An entry that runs past the block's end is kept by
 * keepUnfinished in carried_ and carriedHeader_, along with whether the peptide was already seen,
 * and the next block's packed letters start with the last few of those letters. A carried entry is
 * reported by reportCarried only when its end is reached, so hits come in file order. open must
 * come first: scan reads file_ from its current position up to the size that open recorded.
 */
#include "databases/FastaPeptideScanner.h"

#include "platform/core/RegularFile.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zar {

namespace {

// The first occurrence of the needle in [from, end), or end. Sixteen places at a time are
// tested on the needle's first and last letter; the rare places that pass are compared whole.
const char* FindNeedle(const char* from, const char* end, const std::string& needle) {
    const std::size_t m = needle.size();
    if (m == 0 || end - from < static_cast<std::ptrdiff_t>(m)) return end;
    // The comparisons below take the m - 2 middle letters, so a one-letter needle is found by
    // memchr instead.
    if (m == 1) {
        const void* at = std::memchr(from, needle[0], static_cast<std::size_t>(end - from));
        return at ? static_cast<const char*>(at) : end;
    }
    const char head = needle[0];
    const char tail = needle[m - 1];
    const char* p = from;
#ifdef __SSE2__
    const __m128i heads = _mm_set1_epi8(head);
    const __m128i tails = _mm_set1_epi8(tail);
    // The loop needs m + 15 bytes because the second load reads 16 bytes from p + m - 1. Example:
    // with m = 3 and 20 bytes left, one round tests places p..p+15, then the scalar loop tests the
    // last two.
    for (; end - p >= static_cast<std::ptrdiff_t>(m + 15); p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + m - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, heads), _mm_cmpeq_epi8(b, tails))));
        while (mask != 0) {
            const char* at = p + __builtin_ctz(mask);
            // Head and tail already match, so only the m - 2 letters between them are compared;
            // mask bits are taken lowest first, so the earliest place wins.
            if (std::memcmp(at + 1, needle.data() + 1, m - 2) == 0) return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; end - p >= static_cast<std::ptrdiff_t>(m); ++p) {
        if (p[0] == head && p[m - 1] == tail && std::memcmp(p + 1, needle.data() + 1, m - 2) == 0)
            return p;
    }
    return end;
}

// Packs the letters of [p, end), upper-cased, into out until a '>' (everything else is
// dropped); the place it stopped at: the '>' or end. Sixteen bytes at a time: a run of
// upper-case letters is stored as it is, so out needs 16 bytes of room beyond the letters.
const char* PackLetters(const char* p, const char* end, char* out, qsizetype& written) {
    char* o = out;
#ifdef __SSE2__
    // 'A'..'Z' moved to -128..-103: one signed comparison tells an upper-case letter.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(128 - 'A'));
    // After the shift, 'A'..'Z' land on -128..-103, so a value below -102 is exactly an upper-case
    // letter; for example 'M' (77) becomes -116 and 'a' (97) becomes -96.
    const __m128i pastZ = _mm_set1_epi8(static_cast<char>(-128 + 26));
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned upper =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(v, shift), pastZ)));
        // All 16 bytes are stored before the run is known; only the run of them counts, and the
        // rest are overwritten later, hence the 16 bytes of room.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        if (upper == 0xFFFFu) {
            p += 16;
            o += 16;
            continue;
        }
        // run is the count of leading upper-case bytes; the byte after them is handled alone, then
        // the next 16 bytes are loaded from just past it.
        const unsigned run = static_cast<unsigned>(__builtin_ctz(~upper));
        p += run;
        o += run;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '>') break;
        // (c | 0x20) - 'a' below 26 holds only for ASCII letters of either case; clearing bit 0x20
        // upper-cases a lower-case one.
        if (static_cast<unsigned char>((c | 0x20u) - 'a') < 26)
            *o++ = static_cast<char>(c & ~0x20u);
        ++p;
    }
#endif
    for (; p < end && *p != '>'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (static_cast<unsigned char>((c | 0x20u) - 'a') < 26)
            *o++ = static_cast<char>(c & ~0x20u);
    }
    written = o - out;
    return p;
}

}  // namespace

// A blockSize below 1 becomes 1, so each read advances.
CFastaPeptideScanner::CFastaPeptideScanner(std::string peptide, qint64 blockSize)
    : peptide_(std::move(peptide)), blockSize_(std::max<qint64>(blockSize, 1)) {}

// Any earlier file is closed first; size_ fixes how many bytes scan will read.
bool CFastaPeptideScanner::open(const QString& path) {
    file_.close();
    file_.setFileName(path);
    if (!OpenRegularFile(file_, QIODevice::Unbuffered)) return false;
    size_ = file_.size();
    return true;
}

CFastaPeptideScanner::Status CFastaPeptideScanner::scan(const Hit& hit, const EntryEnd& entryEnd) {
    enum class State { BeforeFirstEntry, InHeader, InSequence };
    State state = State::BeforeFirstEntry;
    // At least one byte even for an empty file, and no more than the file when it is smaller than
    // blockSize_.
    block_.resize(static_cast<std::size_t>(std::min(blockSize_, std::max<qint64>(size_, 1))));
    // Each block byte gives at most one packed byte (a separating line feed stands in for the '>'
    // it follows), plus up to peptide size - 1 carried letters, plus the 16 bytes PackLetters may
    // write past its letters.
    packed_.resize(block_.size() + peptide_.size() + 16);
    carried_.clear();
    carriedHeader_.clear();
    carriedFound_ = false;
    // A match across a boundary has at most m - 1 letters before it, and m - 1 letters cannot hold
    // a whole match, so no occurrence is found twice. Example: "PEPTIDE" carries the last 6
    // letters.
    const qsizetype carryLetters = std::max<qsizetype>(qsizetype(peptide_.size()) - 1, 0);

    for (qint64 blockStart = 0; blockStart < size_;) {
        const qint64 want = std::min<qint64>(qint64(block_.size()), size_ - blockStart);
        const qint64 got = file_.read(block_.data(), want);
        // A read that returns no bytes before size_ is reached ends the scan as a failure.
        if (got <= 0) return Status::ReadFailed;
        const char* block = block_.data();
        const qsizetype n = static_cast<qsizetype>(got);
        const bool lastBlock = blockStart + got >= size_;

        packedSize_ = 0;
        pieces_.clear();
        if (state != State::BeforeFirstEntry) {
            // The entry that goes on: its last letters come first, so that a peptide across
            // the blocks' boundary is found.
            Piece piece;
            piece.continued = true;
            // carried_ may be shorter than the carry, e.g. an entry with only 2 letters so far;
            // then all of them are copied.
            const qsizetype carry = std::min<qsizetype>(carryLetters, qsizetype(carried_.size()));
            std::memcpy(packed_.data(), carried_.data() + carried_.size() - std::size_t(carry),
                        std::size_t(carry));
            packedSize_ = carry;
            pieces_.push_back(piece);
        }
        for (qsizetype pos = 0; pos < n;) {
            const char* here = block + pos;
            const std::size_t left = static_cast<std::size_t>(n - pos);
            if (state == State::InHeader) {
                const char* lf = static_cast<const char*>(std::memchr(here, '\n', left));
                const qsizetype take = lf ? lf - here : qsizetype(left);
                Piece& piece = pieces_.back();
                // A header that began in this block is kept as an offset into the raw block; one
                // that began in an earlier block is copied into carriedHeader_, capped at
                // kMaxHeaderBytes.
                if (piece.headerAt >= 0) {
                    piece.headerSize += take;
                } else {
                    const qsizetype room = kMaxHeaderBytes - carriedHeader_.size();
                    if (room > 0) carriedHeader_.append(here, std::min(take, room));
                }
                pos += take;
                // The line feed ends the header, and the entry's letters start at the packed
                // position reached now.
                if (lf) {
                    ++pos;
                    state = State::InSequence;
                    piece.begin = packedSize_;
                }
                continue;
            }
            const char* gt = nullptr;
            if (state == State::InSequence) {
                qsizetype written = 0;
                const char* stop =
                    PackLetters(here, block + n, packed_.data() + packedSize_, written);
                packedSize_ += written;
                pos = stop - block;
                // The block ended inside the sequence, so the entry stays unfinished.
                if (pos == n) continue;
                gt = stop;
                Piece& piece = pieces_.back();
                piece.end = packedSize_;
                piece.finished = true;
                // The entry ends at the '>' byte, and that byte's file offset is passed to
                // entryEnd.
                if (!entryEnd(blockStart + pos)) return Status::Cancelled;
            } else {
                gt = static_cast<const char*>(std::memchr(here, '>', left));
                if (!gt) break;  // text before the first entry
            }
            // A new entry: its header follows the '>'.
            pos = gt - block + 1;
            // A line feed between entries keeps a match from joining the letters of two entries;
            // none is needed before the first.
            if (packedSize_ > 0) packed_[std::size_t(packedSize_++)] = '\n';
            Piece piece;
            piece.begin = packedSize_;
            piece.headerAt = pos;
            pieces_.push_back(piece);
            state = State::InHeader;
        }
        // The last entry goes on into the next block unless this is the last block; its end marks
        // the letters packed so far.
        if (!pieces_.empty() && !pieces_.back().finished) {
            Piece& piece = pieces_.back();
            piece.end = packedSize_;
            if (piece.headerAt >= 0 && state == State::InHeader) piece.begin = piece.end;
            if (lastBlock) {
                // The last entry ends with the file.
                piece.finished = true;
                if (!entryEnd(size_)) return Status::Cancelled;
            }
        }
        // The search comes first because keepUnfinished reads newFound_, which the search sets,
        // and replaces carried_, which the search still reads.
        searchBlock(block, hit);
        keepUnfinished(block);
        blockStart += got;
    }
    return Status::Done;
}

void CFastaPeptideScanner::searchBlock(const char* block, const Hit& hit) {
    const char* packed = packed_.data();
    const char* end = packed + packedSize_;
    // This is the same carry count that scan copied in, recomputed from carried_, which is
    // unchanged until keepUnfinished runs.
    const qsizetype carry =
        pieces_.empty() || !pieces_.front().continued
            ? 0
            : std::min<qsizetype>(qsizetype(peptide_.size()) - 1, qsizetype(carried_.size()));
    const char* from = packed;
    std::size_t k = 0;
    newFound_ = false;
    for (;;) {
        const char* at = FindNeedle(from, end, peptide_);
        // Entries without a match before it; a continued entry may have one from before.
        while (k < pieces_.size() && (at == end || packed + pieces_[k].end <= at)) {
            const Piece& piece = pieces_[k];
            if (piece.continued && piece.finished && carriedFound_)
                reportCarried(piece, carry, hit);
            ++k;
        }
        if (at == end || k == pieces_.size()) return;
        const Piece& piece = pieces_[k];
        // index is the match's place among the piece's letters. For a continued piece those
        // letters begin with the carried copy, so carriedAt_ adds the letters before it. Example:
        // 10 carried letters and a peptide of 4 give a carry of 3, and packed index 1 gives 10 - 3
        // + 1 = 8.
        const std::size_t index = static_cast<std::size_t>(at - packed - piece.begin);
        if (piece.continued) {
            // A match already seen in an earlier block comes first, so it is kept.
            if (!carriedFound_) {
                carriedFound_ = true;
                carriedAt_ = carried_.size() - std::size_t(carry) + index;
            }
            if (piece.finished) reportCarried(piece, carry, hit);
        } else if (piece.finished) {
            FastaPeptideHit found;
            found.header =
                QByteArray(block + piece.headerAt, std::min(piece.headerSize, kMaxHeaderBytes));
            found.residues.assign(packed + piece.begin, packed + piece.end);
            found.at = index;
            hit(found);
        } else {
            newFound_ = true;
            newAt_ = index;
        }
        // Only the first occurrence counts: go on after the entry.
        from = packed + piece.end;
        ++k;
    }
}

void CFastaPeptideScanner::reportCarried(const Piece& piece, qsizetype carry, const Hit& hit) {
    const char* packed = packed_.data();
    FastaPeptideHit found;
    found.header = carriedHeader_;
    found.residues = carried_;
    // The carried letters already end with the carry copy, so only this block's letters past it
    // are appended.
    found.residues.append(packed + piece.begin + carry, packed + piece.end);
    found.at = carriedAt_;
    hit(found);
}

void CFastaPeptideScanner::keepUnfinished(const char* block) {
    if (pieces_.empty()) return;
    const Piece& last = pieces_.back();
    // The last piece is finished only at the end of the file, so this clears the carry state after
    // the last block.
    if (last.finished) {
        carried_.clear();
        carriedHeader_.clear();
        carriedFound_ = false;
        return;
    }
    const char* packed = packed_.data();
    if (last.continued) {
        // The one entry of the block goes on still.
        const qsizetype carry =
            std::min<qsizetype>(qsizetype(peptide_.size()) - 1, qsizetype(carried_.size()));
        carried_.append(packed + last.begin + carry, packed + last.end);
        return;
    }
    // This entry began in this block. Its header still lies in the raw block, which the next read
    // overwrites, so it is copied now.
    carried_.assign(packed + last.begin, packed + last.end);
    carriedHeader_ = QByteArray(block + last.headerAt, std::min(last.headerSize, kMaxHeaderBytes));
    carriedFound_ = newFound_;
    carriedAt_ = newAt_;
}

}  // namespace zar
