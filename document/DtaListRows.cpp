#include "document/DtaListRows.h"

#include <QStringView>

#include <charconv>
#include <climits>

namespace zar {
namespace {

// One "%d" field of a name as the C library reads it: blanks, a sign and digits; false when there
// are none or the number does not fit. Read in place: a results folder gives the list a name for
// each of its 137,000 files.
bool readInt(QStringView& text, int& value) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const qsizetype first = i;
    long long v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (v <= INT_MAX) v = v * 10 + (text[i].unicode() - u'0');
    if (i == first) return false;
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    text = text.mid(i);
    return true;
}

// Appends the digits of a whole number (its sign first) to a text written in place.
char16_t* appendNumber(char16_t* out, int value) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char* d = digits; d < end; ++d) *out++ = static_cast<char16_t>(*d);
    return out;
}

char16_t* appendLatin1(char16_t* out, const char* text) {
    while (*text) *out++ = static_cast<char16_t>(*text++);
    return out;
}

}  // namespace

QString DtaScanText(const QString& name) {
    // First scan, last scan and charge: "%d.%d.%d" after the first '.' (and the blanks after it).
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) return name;
    QStringView text = QStringView(name).mid(dot + 1);
    while (!text.isEmpty() && text.front() == u' ') text = text.mid(1);
    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (text.isEmpty() || text.front() != u'.') return name;
            text = text.mid(1);
        }
        if (!readInt(text, values[i])) return name;
    }
    const auto [first, last, charge] = values;
    QString shown(48, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(shown.data());
    char16_t* out = appendNumber(begin, first);
    if (first != last) out = appendNumber(appendLatin1(out, " - "), last);
    out = appendNumber(appendLatin1(out, ", +"), charge);
    shown.truncate(out - begin);
    return shown;
}

QString DtaOutputName(const QString& name) {
    // The name without its blanks, cut at its first ".dta" and then its first ".out", and without
    // a last '.'; made in one piece.
    QString out;
    out.reserve(name.size() + 4);
    for (const QChar c : name)
        if (c != QLatin1Char(' ')) out.append(c);
    for (const char* end : {".dta", ".out"}) {
        const qsizetype at = out.indexOf(QLatin1String(end));
        if (at >= 0) out.truncate(at);
    }
    if (out.endsWith(QLatin1Char('.'))) out.chop(1);
    out.append(QLatin1String(".out"));
    return out;
}

DtaListRow MakeDtaListRow(const QString& name, double seconds) {
    return {name, DtaOutputName(name), DtaScanText(name), seconds};
}

}  // namespace zar
