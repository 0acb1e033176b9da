#include "document/SearchResultsSortImage.h"

#include <bit>
#include <cmath>

namespace zar {
namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kLast = ~std::uint64_t{0};
// A code unit at or above this ends an image: the units after it are not ordered by it.
constexpr char16_t kStopUnit = 0xFF;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Puts bytes into an image from its top; false once the image is full.
class ImageBytes {
  public:
    bool put(unsigned byte) {
        image_ |= static_cast<std::uint64_t>(byte & 0xFF) << (56 - 8 * count_);
        return ++count_ < 8;
    }
    std::uint64_t image() const { return image_; }

  private:
    std::uint64_t image_ = 0;
    int count_ = 0;
};

}  // namespace

std::uint64_t NumberSortImage(double value) {
    if (std::isnan(value)) return kLast;
    if (value == 0.0) value = 0.0;  // -0 compares equal to 0
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & kSignBit) ? ~bits : bits | kSignBit;
}

std::uint64_t DescendingSortImage(double value) {
    // No number's ascending image is 0, so that none descends to kLast.
    return std::isnan(value) ? kLast : ~NumberSortImage(value);
}

std::uint64_t NumberSortImage(std::int32_t value) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(value) ^ 0x80000000u) << 32;
}

std::uint64_t DescendingSortImage(std::int32_t value) {
    return ~NumberSortImage(value);
}

std::uint64_t TextSortImage(QStringView text) {
    ImageBytes bytes;
    for (const QChar c : text) {
        // A unit beyond a byte ends the image: texts alike up to there compare whole.
        if (c.unicode() >= kStopUnit) {
            bytes.put(kStopUnit);
            break;
        }
        if (!bytes.put(c.unicode())) break;
    }
    return bytes.image();
}

std::uint64_t NumberedTextSortImage(QStringView text) {
    // A run of digits becomes the count of its digits after its leading zeros (a digit itself,
    // so that it stands against other characters as the digits do), then those digits: the
    // images of two runs compare as their values.
    constexpr qsizetype kLongestRun = 8;
    ImageBytes bytes;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = text[i].unicode();
        if (IsDigit(c)) {
            qsizetype first = i;
            while (first < n && text[first] == u'0') ++first;
            qsizetype end = first;
            while (end < n && IsDigit(text[end].unicode())) ++end;
            const qsizetype digits = end - first;
            // Longer runs end the image: those compare whole.
            if (digits > kLongestRun) {
                bytes.put('9');
                break;
            }
            if (!bytes.put('0' + static_cast<unsigned>(digits))) break;
            bool room = true;
            for (qsizetype k = first; k < end && room; ++k) room = bytes.put(text[k].unicode());
            if (!room) break;
            i = end;
            continue;
        }
        if (c >= kStopUnit) {
            bytes.put(kStopUnit);
            break;
        }
        if (!bytes.put(c)) break;
        ++i;
    }
    return bytes.image();
}

}  // namespace zar
