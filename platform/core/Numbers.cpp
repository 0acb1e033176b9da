#include "platform/core/Numbers.h"

#include <locale.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zar {
namespace {

locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches this thread to the "C" locale for the life of the object.
class ScopedCLocale {
  public:
    ScopedCLocale() : previous_(uselocale(cLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

  private:
    locale_t previous_;
};

std::string vformat(const char* format, va_list args) {
    ScopedCLocale c;
    char small[256];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::string CFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vformat(format, args);
    va_end(args);
    return out;
}

QString QCFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vformat(format, args);
    va_end(args);
    return QString::fromStdString(out);
}

namespace {

// Powers of ten that doubles hold exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kWholePowersOfTen[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};
// Digits the quick forms below write at most.
constexpr int kMostQuickDigits = 9;

// Most numbers of a file are written the quick way: the number times a power of ten, rounded to
// a whole number, gives the digits, instead of the exact decimal expansion of the number that
// printf works out. The product is off the exact one by at most half a unit in its last place,
// which below kMaxScaled is at most 2^-20, so it rounds as the exact one does unless it lies
// within kTieMargin of a tie: such a number is left to printf's way.
constexpr double kMaxScaled = 8589934592.0;  // 2^33
constexpr double kTieMargin = 1.0 / (1 << 18);

// The whole number nearest to a product below kMaxScaled; false when it is too near a tie.
bool RoundScaled(double scaled, std::uint64_t& whole) {
    const double below = std::floor(scaled);
    const double fraction = scaled - below;
    if (std::fabs(fraction - 0.5) <= kTieMargin) return false;
    whole = static_cast<std::uint64_t>(below) + (fraction > 0.5 ? 1 : 0);
    return true;
}

// The `width` last digits of `value`, with leading zeros.
char* WriteDigits(char* at, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// "%.*f" of the value written at `at` (room for 32 bytes); nullptr when it is not sure.
char* QuickFixed(char* at, double value, int decimals) {
    if (decimals < 0 || decimals > kMostQuickDigits || !std::isfinite(value)) return nullptr;
    const double scaled = std::fabs(value) * kPowersOfTen[decimals];
    std::uint64_t whole = 0;
    if (!(scaled < kMaxScaled) || !RoundScaled(scaled, whole)) return nullptr;
    if (std::signbit(value)) *at++ = '-';
    const std::uint64_t unit = kWholePowersOfTen[decimals];
    at = std::to_chars(at, at + 20, whole / unit).ptr;
    if (decimals == 0) return at;
    *at++ = '.';
    return WriteDigits(at, whole % unit, decimals);
}

// "%.*g" of the value written at `at` (room for 32 bytes); nullptr when it is not sure.
char* QuickGeneral(char* at, double value, int digits) {
    if (digits == 0) digits = 1;  // as printf takes it
    if (digits < 0 || digits > kMostQuickDigits || !std::isfinite(value) || value == 0.0)
        return nullptr;
    const double magnitude = std::fabs(value);
    // The decimal exponent of the number: a guess, put right on the scaled number, which must
    // have `digits` digits before its point; one too near either end is left to printf.
    int exponent = 0;
    if (magnitude >= 1.0) {
        while (exponent < 22 && magnitude >= kPowersOfTen[exponent + 1]) ++exponent;
    } else {
        for (double up = magnitude; exponent > -22 && up < 1.0; up *= 10.0) --exponent;
    }
    constexpr double kEdge = 1e-12;
    const double low = kPowersOfTen[digits - 1];
    const double high = kPowersOfTen[digits];
    double scaled = 0.0;
    for (int tries = 0;; ++tries) {
        const int shift = digits - 1 - exponent;
        if (tries == 3 || shift > 22 || shift < -22) return nullptr;
        scaled = shift >= 0 ? magnitude * kPowersOfTen[shift] : magnitude / kPowersOfTen[-shift];
        if (scaled < low * (1 - kEdge)) {
            --exponent;
        } else if (scaled >= high * (1 + kEdge)) {
            ++exponent;
        } else {
            break;
        }
    }
    std::uint64_t whole = 0;
    if (scaled < low * (1 + kEdge) || scaled >= high * (1 - kEdge) || !RoundScaled(scaled, whole))
        return nullptr;
    if (whole == kWholePowersOfTen[digits]) {  // rounded up to the next power of ten
        whole = kWholePowersOfTen[digits - 1];
        ++exponent;
    }
    char text[kMostQuickDigits];
    WriteDigits(text, whole, digits);
    int kept = digits;  // without the trailing zeros, which "%g" leaves out
    if (std::signbit(value)) *at++ = '-';
    if (exponent < -4 || exponent >= digits) {  // d.ddde+XX
        while (kept > 1 && text[kept - 1] == '0') --kept;
        *at++ = text[0];
        if (kept > 1) {
            *at++ = '.';
            at = std::copy(text + 1, text + kept, at);
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        const int size = std::abs(exponent);
        if (size < 10) *at++ = '0';
        return std::to_chars(at, at + 4, size).ptr;
    }
    if (exponent >= 0) {  // ddd.ddd
        const int integral = exponent + 1;
        at = std::copy(text, text + integral, at);
        while (kept > integral && text[kept - 1] == '0') --kept;
        if (kept == integral) return at;
        *at++ = '.';
        return std::copy(text + integral, text + kept, at);
    }
    while (kept > 0 && text[kept - 1] == '0') --kept;  // 0.000ddd
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, -exponent - 1, '0');
    return std::copy(text, text + kept, at);
}

void AppendFormatted(QByteArray& out, double value, std::chars_format style, int precision,
                     const char* format) {
    char buffer[64];
    const auto [end, failure] =
        std::to_chars(buffer, buffer + sizeof buffer, value, style, precision);
    if (failure == std::errc())
        out.append(buffer, end - buffer);
    else  // longer than the buffer (a huge number in fixed notation)
        out.append(CFormat(format, precision, value).c_str());
}

}  // namespace

void AppendFixed(QByteArray& out, double value, int decimals) {
    char buffer[32];
    if (const char* end = QuickFixed(buffer, value, decimals))
        out.append(buffer, end - buffer);
    else
        AppendFormatted(out, value, std::chars_format::fixed, decimals, "%.*f");
}

void AppendGeneral(QByteArray& out, double value, int digits) {
    char buffer[32];
    if (const char* end = QuickGeneral(buffer, value, digits))
        out.append(buffer, end - buffer);
    else
        AppendFormatted(out, value, std::chars_format::general, digits, "%.*g");
}

std::string DoubleToText(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return CFormat("%.17g", value);
    return std::string(buf, end);
}

bool ParseDouble(std::string_view text, double& value) {
    text = trimmed(text);
    if (text.empty()) return false;
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = v;
    return true;
}

bool ParseDouble(const QString& text, double& value) {
    return ParseDouble(std::string_view(text.toLatin1().constData()), value);
}

bool ParseInt(std::string_view text, long long& value, int base) {
    text = trimmed(text);
    if (text.empty()) return false;
    std::size_t used = 0;
    const long long v = LeadingInt(text, base, &used);
    if (used != text.size() || used == 0) return false;
    value = v;
    return true;
}

bool ParseInt(const QString& text, long long& value, int base) {
    const QByteArray bytes = text.toLatin1();
    return ParseInt(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    value, base);
}

double LeadingDouble(std::string_view text, std::size_t* used) {
    const std::string copy(text);  // strtod needs a terminated string
    char* end = nullptr;
    const double v = strtod_l(copy.c_str(), &end, cLocale());
    if (used) *used = static_cast<std::size_t>(end - copy.c_str());
    return v;
}

double LeadingDoubleInPlace(const char* text, std::size_t* used) {
    char* end = nullptr;
    const double v = strtod_l(text, &end, cLocale());
    if (used) *used = static_cast<std::size_t>(end - text);
    return v;
}

long long LeadingInt(std::string_view text, int base, std::size_t* used) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll_l(copy.c_str(), &end, base, cLocale());
    if (used) *used = static_cast<std::size_t>(end - copy.c_str());
    return v;
}

double LeadingDouble(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return LeadingDouble(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

long long LeadingInt(const QString& text, int base) {
    const QByteArray bytes = text.toLatin1();
    return LeadingInt(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      base);
}

bool WholeIntOf(double value, int& result) {
    // Strictly between INT_MIN - 1 and INT_MAX + 1: truncation toward zero then fits.
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
        return false;
    result = static_cast<int>(value);
    return true;
}

void UseCNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace zar
