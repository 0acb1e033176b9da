/*
 * Reads a BMP file into its DIB part (the header after the 14-byte file header, then any colour
 * table, then the pixels) and answers questions about that part from its little-endian header
 * fields. A header size of 12 is read with the core layout and any other size with the info
 * layout. BitmapToImage checks the header, size and pixel data against the whole DIB and trims an
 * oversized colour table. It then puts a file header back in front and lets Qt's BMP reader decode
 * the result from memory.
 */
#include "app/BitmapFile.h"

#include "platform/core/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace zar {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;
// Widest and tallest picture drawn; larger ones are refused rather than allocated.
constexpr std::int64_t kMaxSide = 16384;

// Little-endian fields; 0 for a field beyond the data.
std::uint32_t u32(const QByteArray& d, int at) {
    if (at < 0 || at + 4 > d.size()) return 0;
    std::uint32_t v = 0;
    // Bytes are taken from the highest address down, so 01 02 03 04 gives 0x04030201.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d.at(at + i));
    return v;
}
std::int32_t s32(const QByteArray& d, int at) {
    return static_cast<std::int32_t>(u32(d, at));
}
std::uint16_t u16(const QByteArray& d, int at) {
    if (at < 0 || at + 2 > d.size()) return 0;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d.at(at)) |
                                      (static_cast<unsigned char>(d.at(at + 1)) << 8));
}
int bitCount(const QByteArray& dib) {
    return IsCoreHeader(dib) ? u16(dib, 10) : u16(dib, 14);
}

}  // namespace

std::optional<QByteArray> ReadBitmapStream(const QByteArray& file) {
    // Only the signature is checked. The pixels are later found from the DIB header and colour
    // table, not from the file header's offset field.
    if (file.size() < kFileHeaderSize) return std::nullopt;
    if (!file.startsWith("BM")) return std::nullopt;
    const QByteArray dib = file.mid(kFileHeaderSize);
    if (dib.size() < kCoreHeaderSize) return std::nullopt;
    return dib;
}

std::optional<QByteArray> ReadBitmapFile(const QString& path) {
    QFile f(path);
    if (!OpenRegularFile(f)) return std::nullopt;
    return ReadBitmapStream(f.readAll());
}

bool IsCoreHeader(const QByteArray& dib) {
    return u32(dib, 0) == kCoreHeaderSize;
}

// A nonzero used-colours count in an info header wins. Otherwise 1, 4 and 8 bits give 2, 16 and
// 256 entries, and deeper pixels have no table.
std::int64_t BitmapColorCount(const QByteArray& dib) {
    if (!IsCoreHeader(dib)) {
        const std::uint32_t used = u32(dib, 32);
        if (used != 0) return used;
    }
    switch (bitCount(dib)) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

std::int64_t BitmapPaletteSize(const QByteArray& dib) {
    return BitmapColorCount(dib) * (IsCoreHeader(dib) ? 3 : 4);
}

std::int64_t BitmapWidth(const QByteArray& dib) {
    return IsCoreHeader(dib) ? u16(dib, 4) : s32(dib, 4);
}
std::int64_t BitmapHeight(const QByteArray& dib) {
    return IsCoreHeader(dib) ? u16(dib, 6) : s32(dib, 8);
}

std::int64_t FindBitmapBits(const QByteArray& dib) {
    return u32(dib, 0) + BitmapPaletteSize(dib);
}

QImage BitmapToImage(const QByteArray& dib) {
    const std::uint32_t headerSize = u32(dib, 0);
    // Sizes of 13 to 39 bytes are refused; 40 and above are all read with the info layout's
    // offsets.
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return {};
    if (headerSize > static_cast<std::uint32_t>(dib.size())) return {};
    const std::int64_t width = BitmapWidth(dib);
    std::int64_t height = BitmapHeight(dib);
    if (height < 0) height = -height;  // top-down rows
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
    const int bits = bitCount(dib);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    if (!IsCoreHeader(dib) && u32(dib, 16) != 0 && u32(dib, 16) != 3)
        return {};  // compressed rows: not drawn
    // Rows are padded to whole 4-byte words: 10 pixels at 24 bits make 240 bits, and (240 + 31) /
    // 32 = 8 words, which is 32 bytes.
    const std::int64_t rowBytes = ((width * bits + 31) / 32) * 4;
    const std::int64_t needed = FindBitmapBits(dib) + rowBytes * height;
    if (needed > dib.size()) return {};
    // The data is whole: let the image reader decode it from a file image. A palette bitmap whose
    // table is longer than its pixels can index goes with the entries they can reach.
    QByteArray packed = dib;
    const std::int64_t reachable = std::int64_t{1} << bits;
    // Only info headers get here, since a core header's count always equals what its bits reach. A
    // 4-bit bitmap listing 300 colours keeps 16 entries (64 bytes), and its count is rewritten to
    // 16 so that the new pixel offset follows.
    if (bits <= 8 && BitmapColorCount(dib) > reachable) {
        const int table = static_cast<int>(headerSize);
        const std::int64_t pixels = FindBitmapBits(dib);
        packed = dib.left(table) + dib.mid(table, static_cast<int>(reachable * 4)) +
                 dib.mid(static_cast<int>(pixels));
        const auto used = static_cast<std::uint32_t>(reachable);
        for (int i = 0; i < 4; ++i) packed[32 + i] = static_cast<char>((used >> (8 * i)) & 0xFF);
    }
    // The file header is the signature, the total length, four zero bytes and the pixel offset, 14
    // bytes in all.
    QByteArray file("BM");
    const std::uint32_t total = static_cast<std::uint32_t>(packed.size() + kFileHeaderSize);
    const std::uint32_t offset =
        static_cast<std::uint32_t>(kFileHeaderSize + FindBitmapBits(packed));
    file.append(reinterpret_cast<const char*>(&total), 4);
    file.append(QByteArray(4, '\0'));
    file.append(reinterpret_cast<const char*>(&offset), 4);
    file.append(packed);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    return reader.read();
}

}  // namespace zar
