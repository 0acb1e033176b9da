/*
 * Reads and writes the text of search and mass-map output files. LineScanner is the cursor that
 * every parser here shares: it skips blanks (and optionally slashes), and reads signed numbers,
 * words and single characters. When a read fails, it has moved past blanks only. Hit lines are
 * read by running a per-layout table of fields through one scanner, and the same tables give the
 * formats for writing, so both keep one order. Other functions take single values from header
 * lines by fixed columns or anchor texts, judge raw bytes (UTF-16 with a byte-order mark, or one
 * byte per character) for control codes and line ends, and split hit words into reference, count
 * and peptide.
 */
#include "document/OutFileFormat.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zar {

namespace {

bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\v' || u == '\f';
}

bool IsDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Lines that are longer than this as a single number are not numbers the files write.
constexpr size_t kMaxNumberText = 400;

// The result is 0 when the start is outside the line or no number stands there. For example, "ab
// 12.5x" read from index 2 skips the two blanks and gives 12.5.
double NumberAt(QStringView line, qsizetype start) {
    if (start < 0 || start >= line.size()) return 0.0;
    LineScanner scanner(line, start);
    double value = 0.0;
    scanner.readDouble(value);
    return value;
}

// The text of UTF-16 bytes with their byte-order mark; none for other bytes.
std::optional<QString> Utf16Text(const QByteArray& bytes) {
    // Decodes the pairs after the two mark bytes in the order the mark gives, where FF FE means
    // low byte first: FF FE 41 00 gives "A". An odd last byte is dropped.
    if (bytes.size() < 2) return std::nullopt;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    const bool little = first == 0xFF && second == 0xFE;
    if (!little && !(first == 0xFE && second == 0xFF)) return std::nullopt;
    QString text;
    text.reserve((bytes.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        text.append(QChar(static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b)));
    }
    return text;
}

// Codes below a tab and from 0x0E to 0x1F count, while tab, line feed, vertical tab, form feed and
// carriage return do not.
bool IsNonTextCode(char16_t c, bool last) {
    if (c == 0x1A) return !last;  // an old editor's end-of-file mark
    return c < 0x09 || (c > 0x0D && c < 0x20);
}

}  // namespace

// A start outside the line is clamped to it, so a scanner placed past the end simply finds
// nothing.
LineScanner::LineScanner(QStringView line, qsizetype start, bool slashesAsBlanks)
    : line_(line),
      pos_(std::clamp<qsizetype>(start, 0, line.size())),
      slashesAsBlanks_(slashesAsBlanks) {}

bool LineScanner::isBlank(QChar c) const {
    return IsBlank(c) || (slashesAsBlanks_ && c == QLatin1Char('/'));
}

void LineScanner::skipSpace() {
    while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
}

// Gathers a number's characters into text and moves pos_ only on success. It takes a sign and
// digits, and with allowFraction also a point, more digits and an exponent. A '+' sign is left out
// of the text. An exponent is taken only when at least one digit follows the 'e' and its sign. For
// example, "1.5e+" reads "1.5" and leaves "e+", ".5" reads, and "-" alone fails.
bool LineScanner::numberText(bool allowFraction, std::string& text) {
    skipSpace();
    qsizetype i = pos_;
    text.clear();
    if (i < line_.size() && (line_[i] == QLatin1Char('+') || line_[i] == QLatin1Char('-'))) {
        if (line_[i] == QLatin1Char('-')) text.push_back('-');
        ++i;
    }
    int digits = 0;
    while (i < line_.size() && IsDigit(line_[i])) {
        text.push_back(static_cast<char>(line_[i].unicode()));
        ++i;
        ++digits;
    }
    if (allowFraction) {
        if (i < line_.size() && line_[i] == QLatin1Char('.')) {
            text.push_back('.');
            ++i;
            while (i < line_.size() && IsDigit(line_[i])) {
                text.push_back(static_cast<char>(line_[i].unicode()));
                ++i;
                ++digits;
            }
        }
        if (digits > 0 && i < line_.size() &&
            (line_[i] == QLatin1Char('e') || line_[i] == QLatin1Char('E'))) {
            qsizetype j = i + 1;
            std::string exponent = "e";
            if (j < line_.size() &&
                (line_[j] == QLatin1Char('+') || line_[j] == QLatin1Char('-'))) {
                exponent.push_back(static_cast<char>(line_[j].unicode()));
                ++j;
            }
            const qsizetype expDigits = j;
            while (j < line_.size() && IsDigit(line_[j])) {
                exponent.push_back(static_cast<char>(line_[j].unicode()));
                ++j;
            }
            if (j > expDigits) {
                text += exponent;
                i = j;
            }
        }
    }
    // Texts longer than kMaxNumberText fail even when well formed, which leaves the scanner at
    // their first character.
    if (digits == 0 || text.size() > kMaxNumberText) return false;
    pos_ = i;
    return true;
}

// value is written only when a number is read.
bool LineScanner::readDouble(double& value) {
    std::string text;
    if (!numberText(true, text)) return false;
    double v = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
    if (result.ec == std::errc::result_out_of_range) {
        v = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        return false;
    }
    value = v;
    return true;
}

// No fraction or exponent is taken: "12.7" reads 12 and leaves ".7". A value beyond int is held to
// INT_MIN or INT_MAX, so "99999999999" gives 2147483647.
bool LineScanner::readInt(int& value) {
    std::string text;
    if (!numberText(false, text)) return false;
    long long v = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
    if (result.ec == std::errc::result_out_of_range) v = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
    value = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    return true;
}

// A word runs to the next blank, or slash when slashes count as blanks. The view points into the
// scanned line, and at the end of the line the result is false and word is unchanged.
bool LineScanner::readWord(QStringView& word) {
    skipSpace();
    const qsizetype start = pos_;
    while (pos_ < line_.size() && !isBlank(line_[pos_])) ++pos_;
    if (pos_ == start) return false;
    word = line_.mid(start, pos_ - start);
    return true;
}

bool LineScanner::readWord(QString& word) {
    QStringView view;
    if (!readWord(view)) return false;
    word = view.toString();
    return true;
}

// Blanks before c are skipped even when c is not there.
bool LineScanner::literal(QChar c) {
    skipSpace();
    if (pos_ >= line_.size() || line_[pos_] != c) return false;
    ++pos_;
    return true;
}

namespace {

// One number of a hit line, in the order the line holds them: where it goes (neither member:
// the line number, which is read and not kept) and how the search programs write it, with the
// blanks before it (none: no writer here writes it).
struct OutHitField {
    // At most one of integer and real is set; the field is read into that member.
    int OutHitNumbers::*integer = nullptr;
    double OutHitNumbers::*real = nullptr;
    const char* format = "";
    bool afterSlash = false;      // a '/' stands between it and the number before ("6/10")
    bool revision12Only = false;  // revision 12's protein number
};

// The search layout reads a line such as "1. 1 / 5 1234.5678 0.0000 2.3456 456.7 12/ 20" as rank
// 1, preliminary rank 5, then mass, deltaCn, xcorr, Sp, and 12 of 20 ions matched. Revision 12
// lines carry a protein number after the preliminary rank, which is read but never written.
constexpr OutHitField kSearchHitFields[] = {
    {nullptr, nullptr, "%3d."},
    {&OutHitNumbers::correlationRank, nullptr, " %3d"},
    {&OutHitNumbers::preliminaryRank, nullptr, " /%3d", true},
    {&OutHitNumbers::proteinNumber, nullptr, nullptr, false, true},
    {nullptr, &OutHitNumbers::hitMass, "  %9.4f"},
    {nullptr, &OutHitNumbers::deltaCn, "  %6.4f"},
    {nullptr, &OutHitNumbers::xcorr, "  %6.4f"},
    {nullptr, &OutHitNumbers::sp, "  %6.1f"},
    {&OutHitNumbers::ionsMatched, nullptr, "  %3d"},
    {&OutHitNumbers::ionsTotal, nullptr, "/%3d", true},
};

// The mass-map layout has a line number, protein number, mass, Sp, and ions matched out of total.
constexpr OutHitField kMassmapHitFields[] = {
    {nullptr, nullptr, "%3d."},
    {&OutHitNumbers::proteinNumber, nullptr, " %8d"},
    {nullptr, &OutHitNumbers::hitMass, "  %9.4f"},
    {nullptr, &OutHitNumbers::sp, "  %8.2f"},
    {&OutHitNumbers::ionsMatched, nullptr, "  %3d"},
    {&OutHitNumbers::ionsTotal, nullptr, "/%3d", true},
};

// Any layout other than Massmap uses the search table.
std::span<const OutHitField> HitFields(OutHitLayout layout) {
    if (layout == OutHitLayout::Massmap) return kMassmapHitFields;
    return kSearchHitFields;
}

bool ReadHitField(LineScanner& s, const OutHitField& field, OutHitNumbers& numbers) {
    if (field.integer) return s.readInt(numbers.*field.integer);
    if (field.real) return s.readDouble(numbers.*field.real);
    // The line number is read as a double so that the point after it ("1.") goes with it.
    double lineNumber = 0.0;
    return s.readDouble(lineNumber);
}

// Reads the fields in turn, then up to three words; stops at the first field that is not
// there. Returns the number of fields and words read.
template <typename Text>
int ScanHitLine(QStringView line, OutHitLayout layout, bool revision12, bool slashesAsBlanks,
                BasicOutHitLine<Text>& hit) {
    // The hit is reset first, so fields that are not reached keep their defaults.
    hit = BasicOutHitLine<Text>();
    LineScanner s(line, 0, slashesAsBlanks);
    int n = 0;
    for (const OutHitField& field : HitFields(layout)) {
        // A complete search line counts 9 fields (10 in revision 12) plus its words; a mass-map
        // line counts 6 plus its words.
        if (field.revision12Only && !revision12) continue;
        // When slashes are read as blanks, the '/' has already been skipped; otherwise it must
        // stand here, or this field and the rest count as missing.
        if (field.afterSlash && !slashesAsBlanks && !s.literal(QLatin1Char('/'))) return n;
        if (!ReadHitField(s, field, hit)) return n;
        ++n;
    }
    // Words follow the numbers; a fourth word and any after it are left unread.
    while (hit.wordCount < 3 && s.readWord(hit.words[hit.wordCount])) {
        ++hit.wordCount;
        ++n;
    }
    return n;
}

}  // namespace

template <typename Text>
int ScanSearchHitLine(QStringView line, bool revision12, bool slashesAsBlanks,
                      BasicOutHitLine<Text>& hit) {
    return ScanHitLine(line, OutHitLayout::Search, revision12, slashesAsBlanks, hit);
}

template <typename Text>
int ScanMassmapHitLine(QStringView line, BasicOutHitLine<Text>& hit) {
    return ScanHitLine(line, OutHitLayout::Massmap, false, false, hit);
}

QString OutHitNumbersText(OutHitLayout layout, int lineNumber, const OutHitNumbers& numbers) {
    QString text;
    for (const OutHitField& field : HitFields(layout)) {
        if (!field.format) continue;
        if (field.integer)
            text += QCFormat(field.format, numbers.*field.integer);
        else if (field.real)
            text += QCFormat(field.format, numbers.*field.real);
        else
            text += QCFormat(field.format, lineNumber);
    }
    return text;
}

// These instantiations build the templates for owned strings (OutHitLine) and for views into the
// scanned line (OutHitView).
template int ScanSearchHitLine(QStringView, bool, bool, OutHitLine&);
template int ScanSearchHitLine(QStringView, bool, bool, OutHitView&);
template int ScanMassmapHitLine(QStringView, OutHitLine&);
template int ScanMassmapHitLine(QStringView, OutHitView&);

// UTF-16 text with a mark is judged by its characters, and any other bytes one by one. Either way,
// a 0x1A counts only when it is not the last character, and empty input gives false.
bool HoldsNonTextCodes(const QByteArray& bytes) {
    if (const std::optional<QString> text = Utf16Text(bytes)) {
        for (qsizetype i = 0; i < text->size(); ++i)
            if (IsNonTextCode((*text)[i].unicode(), i + 1 == text->size())) return true;
        return false;
    }
    const qsizetype size = bytes.size();
    if (size == 0) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    // One pass without a branch a byte (the compiler does it many bytes a step): codes below a
    // tab, or from after a carriage return to before a blank; then the last byte alone.
    unsigned char found = 0;
    // c - 0x0E wraps around as unsigned, so one compare covers 0x0E to 0x1F. For example, 0x0D
    // becomes 0xFF and 0x20 becomes 0x12, neither below 0x12, while 0x1F becomes 0x11. The last
    // byte is left to the call below.
    for (qsizetype i = 0; i + 1 < size; ++i) {
        const unsigned char c = data[i];
        found |= static_cast<unsigned char>(c < 0x09) |
                 static_cast<unsigned char>(static_cast<unsigned char>(c - 0x0E) < 0x12);
    }
    return found != 0 || IsNonTextCode(data[size - 1], true);
}

// The result is true when a line begins with " ---", whether at the start of the text or after
// either line-end character.
bool HoldsHitSectionStart(const QByteArray& bytes) {
    // Lines end in a line feed, a carriage return, or both.
    if (const std::optional<QString> text = Utf16Text(bytes))
        return text->startsWith(QLatin1String(" ---")) || text->contains(QLatin1String("\n ---")) ||
               text->contains(QLatin1String("\r ---"));
    return bytes.startsWith(" ---") || bytes.contains("\n ---") || bytes.contains("\r ---");
}

namespace {

// The test of EndsWithLineEnd over `size` characters that `at` gives.
template <typename At>
bool EndsWithWholeLineEnd(qsizetype size, At at) {
    // A trailing end-of-file mark is set aside before the test.
    if (size > 0 && at(size - 1) == 0x1A) --size;
    if (size == 0) return false;
    const char16_t last = at(size - 1);
    if (last == u'\n') return true;
    if (last != u'\r') return false;
    // A carriage return ends the last line whole only where the lines end in one alone, as the
    // first line end tells (the look for it stops at the last character at worst): in a file of
    // CR LF ends it is half a line end.
    qsizetype first = 0;
    while (at(first) != u'\n' && at(first) != u'\r') ++first;
    // For example, "a\rb\r" gives true, while "a\r\nb\r" gives false because its first line end is
    // CR LF.
    return at(first) == u'\r' && !(first + 1 < size && at(first + 1) == u'\n');
}

}  // namespace

// A UTF-16 file is tested on its decoded characters, and any other as one byte per character.
bool EndsWithLineEnd(const QByteArray& bytes) {
    if (const std::optional<QString> text = Utf16Text(bytes))
        return EndsWithWholeLineEnd(text->size(),
                                    [&](qsizetype i) { return (*text)[i].unicode(); });
    return EndsWithWholeLineEnd(bytes.size(), [&](qsizetype i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    });
}

// Reads three dot-separated numbers after the first dot, so "sample.1234.1236.2.out" gives first
// scan 1234, last scan 1236 and charge 2. The outputs are zeroed first; on false they hold only
// what was read before the failure.
bool ParseOutFileName(QStringView fileName, int& firstScan, int& lastScan, int& charge) {
    firstScan = lastScan = charge = 0;
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    LineScanner s(fileName, dot + 1);
    if (!s.readInt(firstScan)) return false;
    if (!s.literal(QLatin1Char('.')) || !s.readInt(lastScan)) return false;
    if (!s.literal(QLatin1Char('.')) || !s.readInt(charge)) return false;
    return true;
}

// Sorts indexes by first scan, with names that do not parse counting as scan 0 and ties ordered by
// index. For example, scans 30, none and 10 give the order 1, 2, 0. A negative count gives an
// empty order.
std::vector<int> OrderByFirstScan(int count, const std::function<QString(int)>& nameAt) {
    std::vector<std::pair<int, int>> keys(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        int first = 0, last = 0, charge = 0;
        const QString name = nameAt(i);
        if (!ParseOutFileName(QStringView(name).trimmed(), first, last, charge)) first = 0;
        keys[static_cast<std::size_t>(i)] = {first, i};
    }
    std::sort(keys.begin(), keys.end());
    std::vector<int> order;
    order.reserve(keys.size());
    for (const auto& key : keys) order.push_back(key.second);
    return order;
}

// The word after the second ", " of the line, as a view into it, is empty when the line has fewer
// than two. For example, "a, b, 0 sec." gives "0".
QStringView WordViewAfterSecondComma(QStringView line) {
    const qsizetype first = line.indexOf(QLatin1String(", "));
    if (first < 0) return {};
    const qsizetype second = line.indexOf(QLatin1String(", "), first + 2);
    if (second < 0) return {};
    LineScanner s(line, second + 1);
    QStringView word;
    s.readWord(word);
    return word;
}

QString WordAfterSecondComma(QStringView line) {
    return WordViewAfterSecondComma(line).toString();
}

// Traced on single numbers: "12" gives 12 and "0" gives 0. An unreadable word or a negative first
// number gives 1.
int SearchTimeFromLine(QStringView line) {
    const QStringView word = WordViewAfterSecondComma(line);
    int h = 0, m = 0, sec = 0;
    LineScanner s(word);
    const bool read = s.readInt(h);
    if (read && s.readInt(m)) s.readInt(sec);
    // Worked out wide and held to the range of the field: a damaged line may hold any numbers.
    const auto held = [](long long seconds) {
        return static_cast<int>(std::clamp<long long>(seconds, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    };
    if (h > 0 && m > 0 && sec != 0) return held(3600LL * h + 60LL * m + sec);
    if (h > 0 && m > 0) return held(60LL * h + m);
    if (h > 0 && m == 0 && sec == 0) return h;
    // The search programs write whole seconds ("0 sec."): a spectrum searched within a second
    // took 0 of them, not 1.
    if (read && h == 0 && m == 0 && sec == 0) return 0;
    return 1;
}

// For example, "(rev. 12)" gives 12. When there is no '(' or anything but "rev." follows the first
// one and its blanks, the result is 0.
int RevisionFromProgramLine(QStringView line) {
    const qsizetype paren = line.indexOf(QLatin1Char('('));
    if (paren < 0) return 0;
    LineScanner s(line, paren + 1);
    // "rev. %d": the word "rev." then the number.
    s.skipSpace();
    if (!line.mid(s.position()).startsWith(QLatin1String("rev."))) return 0;
    LineScanner number(line, s.position() + 4);
    int revision = 0;
    number.readInt(revision);
    return revision;
}

// The precursor mass is read from column 14 on. Each tolerance is read from just past its anchor,
// and a missing anchor or a null pointer leaves that output alone. Each mono flag becomes 1 when
// its text appears and 0 otherwise.
double ParseMassLine(QStringView line, double* fragmentTolerance, double* precursorTolerance,
                     int* monoPrecursor, int* monoFragments) {
    const double precursor = NumberAt(line, 14);
    const qsizetype fragment = line.indexOf(QLatin1String("fragment tol ="));
    if (fragment >= 0 && fragmentTolerance) *fragmentTolerance = NumberAt(line, fragment + 15);
    const qsizetype tilde = line.indexOf(QLatin1Char('~'));
    if (tilde >= 0 && precursorTolerance) *precursorTolerance = NumberAt(line, tilde + 2);
    if (monoPrecursor) *monoPrecursor = line.contains(QLatin1String("MONO/")) ? 1 : 0;
    if (monoFragments) *monoFragments = line.contains(QLatin1String("/MONO")) ? 1 : 0;
    return precursor;
}

// nucleotide is set unless the line begins " # amino acids". A first name that ends in a comma is
// followed by a second name, taken as the next word. The first name alone is then cut at the first
// of ".bin", ".idx" or ".hdr" it holds, tried in that order, so "db.fasta.hdr" becomes "db.fasta".
void ParseDatabaseLine(QStringView line, QString& database, QString& secondDatabase,
                       bool& nucleotide) {
    nucleotide = !line.startsWith(QLatin1String(" # amino acids"));
    database = WordAfterSecondComma(line);
    secondDatabase.clear();
    if (database.endsWith(QLatin1Char(','))) {
        database.chop(1);
        // The second name is the word after the ", " that ends the first.
        const qsizetype first = line.indexOf(QLatin1String(", "));
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1String(", "), first + 2);
        LineScanner s(line, second < 0 ? line.size() : second + 1);
        QString skipped;
        s.readWord(skipped);
        s.readWord(secondDatabase);
    }
    for (const char* extension : {".bin", ".idx", ".hdr"}) {
        const qsizetype cut = database.indexOf(QLatin1String(extension));
        if (cut >= 0) {
            database.truncate(cut);
            break;
        }
    }
}

// All twelve outputs are zeroed, then three integers and nine numbers are read from column 27,
// stopping at the first one missing, so those not reached stay 0. A line of 27 characters or fewer
// gives all zeros.
void ParseIonSeriesLine(QStringView line, int ionSeries[3], double numbers[9]) {
    for (int i = 0; i < 3; ++i) ionSeries[i] = 0;
    for (int i = 0; i < 9; ++i) numbers[i] = 0.0;
    if (line.size() <= 27) return;
    LineScanner s(line, 27);
    for (int i = 0; i < 3; ++i) {
        if (!s.readInt(ionSeries[i])) return;
    }
    for (int i = 0; i < 9; ++i) {
        if (!s.readDouble(numbers[i])) return;
    }
}

// Reads the word after the first blank past the '=' of "CODE =". For example, "CODE = 1012" gives
// true and "CODE = 1021" gives false.
bool CodeLineSelectsFirstDatabase(QStringView line) {
    const qsizetype code = line.indexOf(QLatin1String("CODE ="));
    if (code < 0) return false;
    const qsizetype equals = line.indexOf(QLatin1Char('='), code);
    const qsizetype blank = line.indexOf(QLatin1Char(' '), equals + 1);
    if (blank < 0) return false;
    LineScanner s(line, blank);
    QStringView word;
    return s.readWord(word) && word.endsWith(QLatin1Char('2'));
}

// For each letter of kStaticOrder found followed by '=', the number after it becomes the mass of
// both the upper-case and lower-case letter. For example, "C=57.021" sets 'C' and 'c'. Letters
// absent from the line keep their masses.
void ParseModificationsLine(QStringView line, SearchParameters& p) {
    static const char kStaticOrder[] = "GASPVTCLIXNOBDQKZEMHFRYW";
    for (const char* c = kStaticOrder; *c; ++c) {
        const QString anchor = QString(QLatin1Char(*c)) + QLatin1Char('=');
        const qsizetype at = line.indexOf(anchor);
        if (at < 0) continue;
        const double mass = NumberAt(line, at + 2);
        p.residueMasses[static_cast<unsigned char>(*c)] = mass;
        p.residueMasses[static_cast<unsigned char>(*c - 'A' + 'a')] = mass;
    }
    // Unlike residues, a terminal mass whose anchor is missing becomes 0.
    const auto terminal = [&](const char* anchor) {
        const qsizetype at = line.indexOf(QLatin1String(anchor));
        return at < 0 ? 0.0 : NumberAt(line, at + static_cast<qsizetype>(qstrlen(anchor)));
    };
    p.nTermPeptide = terminal("+Nterm-pep=");
    p.cTermPeptide = terminal("+Cterm-pep=");
    p.nTermProtein = terminal("+Nterm-prot=");
    p.cTermProtein = terminal("+Cterm-prot=");

    // A differential's symbol is the last character of its token's first word, and its mass is the
    // number after that word; a mass that cannot be read leaves the slot's mass unchanged. Slot 1
    // comes from the third token, and only when a second '(' exists. For example, " (M* +15.995)
    // (STY# +79.966)" gives '*' with 15.995 and '#' with 79.966.
    const qsizetype firstParen = line.indexOf(QLatin1Char('('));
    if (firstParen >= 0 && line.size() > 1) {
        // Tokens between "(" and ")" from the second character on, as strtok cuts them.
        std::vector<QStringView> tokens;
        const QStringView rest = line.mid(1);
        qsizetype start = -1;
        for (qsizetype i = 0; i <= rest.size(); ++i) {
            const bool delimiter =
                i == rest.size() || rest[i] == QLatin1Char('(') || rest[i] == QLatin1Char(')');
            if (delimiter) {
                if (start >= 0) tokens.push_back(rest.mid(start, i - start));
                start = -1;
            } else if (start < 0) {
                start = i;
            }
        }
        const auto readDifferential = [&](QStringView token, int slot) {
            LineScanner s(token);
            QStringView word;
            if (!s.readWord(word)) return;
            p.differentialSymbols[slot] = word.back();
            double mass = 0.0;
            if (s.readDouble(mass)) p.differentialMasses[slot] = mass;
        };
        if (!tokens.empty()) readDifferential(tokens[0], 0);
        const bool secondParen = line.indexOf(QLatin1Char('('), firstParen + 1) >= 0;
        if (secondParen && tokens.size() >= 3) readDifferential(tokens[2], 1);
    }
    p.modificationText = line.toString();
}

// For example, xcorr 2, Sp 500 and deltaCn 0.1 give 2 × (500 + 10000 × 0.81) = 17200.
double CombinedScore(double xcorr, double sp, double deltaCn) {
    const double d = 1.0 - deltaCn;
    return xcorr * (sp + 10000.0 * d * d);
}

// Differences start at the length gap, and one is added for each position from index 3 to index
// shorter − 3 where the characters differ, with K/Q and I/L counted as the same. For example,
// "ABCDEFGHIJ" against "ABCDEFGXIJ" differs only at index 7, which gives a similarity of 6/7 to
// compare with kSimilarityThreshold.
bool IsSimilarPeptide(QStringView top, QStringView other) {
    const auto same = [](QChar a, QChar b) {
        if (a == b) return true;
        const auto in = [](QChar c, char x, char y) {
            return c == QLatin1Char(x) || c == QLatin1Char(y);
        };
        return (in(a, 'K', 'Q') && in(b, 'K', 'Q')) || (in(a, 'I', 'L') && in(b, 'I', 'L'));
    };
    const qsizetype length = top.size();
    const qsizetype shorter = std::min(top.size(), other.size());
    qsizetype d = std::abs(top.size() - other.size());
    for (qsizetype i = 3; i <= shorter - 3; ++i) {
        if (!same(top[i], other[i])) ++d;
    }
    // A top peptide of three characters or fewer leaves no room for differences.
    if (length <= 3) return d == 0;
    const double similarity = static_cast<double>(length - 3 - d) / static_cast<double>(length - 3);
    return similarity >= kSimilarityThreshold;
}

// Splits the words by count. Three words are reference, further-reference count and peptide. Two
// are a count (when the first begins with '+') or a reference, then the peptide. One word is the
// peptide alone. referenceByNumber marks a reference left for a look-up: one-word first lines, and
// two-word lines with a positive count, in both cases only with canLookUp.
template <typename Text>
BasicHitWords<Text> SearchHitWords(const BasicOutHitLine<Text>& hit, bool firstLine,
                                   bool canLookUp) {
    BasicHitWords<Text> w;
    switch (hit.wordCount) {
        case 3: {
            w.reference = hit.words[0];
            LineScanner count(hit.words[1]);
            count.readInt(w.furtherReferences);
            w.peptide = hit.words[2];
            break;
        }
        case 2:
            if (hit.words[0].startsWith(QLatin1Char('+'))) {
                LineScanner count(hit.words[0]);
                count.readInt(w.furtherReferences);
                // A count is not a reference: without a look-up the reference stays empty.
                w.referenceByNumber = w.furtherReferences > 0 && canLookUp;
            } else {
                w.reference = hit.words[0];
            }
            w.peptide = hit.words[1];
            break;
        case 1:
            w.peptide = hit.words[0];
            w.referenceByNumber = firstLine && canLookUp;
            break;
        default:
            break;
    }
    // On lines after the first, a reference is cut at a '+' after its first character, so "ABC+1"
    // becomes "ABC".
    if (!firstLine) {
        const qsizetype plus = w.reference.indexOf(QLatin1Char('+'), 1);
        if (plus >= 0) w.reference.truncate(plus);
    }
    return w;
}

// Three words are a count (read only when the first begins with '+'), a reference and a peptide.
// Two words are reference and peptide, and one word is the peptide.
template <typename Text>
BasicHitWords<Text> MassmapHitWords(const BasicOutHitLine<Text>& hit) {
    BasicHitWords<Text> w;
    switch (hit.wordCount) {
        case 3: {
            if (hit.words[0].startsWith(QLatin1Char('+'))) {
                LineScanner count(hit.words[0]);
                count.readInt(w.furtherReferences);
            }
            w.reference = hit.words[1];
            w.peptide = hit.words[2];
            break;
        }
        case 2:
            w.reference = hit.words[0];
            w.peptide = hit.words[1];
            break;
        case 1:
            w.peptide = hit.words[0];
            break;
        default:
            break;
    }
    return w;
}

template HitWords SearchHitWords(const OutHitLine&, bool, bool);
template HitWordsView SearchHitWords(const OutHitView&, bool, bool);
template HitWords MassmapHitWords(const OutHitLine&);
template HitWordsView MassmapHitWords(const OutHitView&);

}  // namespace zar
