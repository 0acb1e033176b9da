#include "core/Numbers.h"

#include <locale.h>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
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

// "%.*f" of an ordinary number by integer arithmetic: the value scaled by 10^decimals is rounded
// to the nearest whole number and printed with the point put back. Below 2^52 every half is a
// double, and the scaled product, the exact product rounded, lies on the same side of a half as
// the exact one or on the half itself: only a product on a half is left to the general way
// (the exact value may be either side of it), with anything larger, longer or not finite.
// Most of a spectrum's peaks go this way, about twice as fast.
bool AppendFixedByScaling(QByteArray& out, double value, int decimals) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr unsigned long long kWhole[] = {
        1ULL,      10ULL,      100ULL,      1000ULL,      10000ULL,
        100000ULL, 1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL};
    if (decimals < 0 || decimals > 9 || !std::isfinite(value)) return false;
    const double scaled = std::fabs(value) * kPowers[decimals];
    if (scaled >= 0x1p52) return false;
    const double floor = std::floor(scaled);
    if (scaled - floor == 0.5) return false;
    const auto rounded =
        static_cast<unsigned long long>(scaled - floor < 0.5 ? floor : floor + 1.0);
    const unsigned long long whole = rounded / kWhole[decimals];
    unsigned long long fraction = rounded % kWhole[decimals];
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* at = end;
    for (int d = 0; d < decimals; ++d, fraction /= 10)
        *--at = static_cast<char>('0' + fraction % 10);
    if (decimals > 0) *--at = '.';
    unsigned long long left = whole;
    do {
        *--at = static_cast<char>('0' + left % 10);
        left /= 10;
    } while (left != 0);
    if (std::signbit(value)) *--at = '-';
    out.append(at, end - at);
    return true;
}

}  // namespace

void AppendFixed(QByteArray& out, double value, int decimals) {
    if (!AppendFixedByScaling(out, value, decimals))
        AppendFormatted(out, value, std::chars_format::fixed, decimals, "%.*f");
}

void AppendGeneral(QByteArray& out, double value, int digits) {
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
