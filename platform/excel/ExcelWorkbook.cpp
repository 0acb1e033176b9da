#include "platform/excel/ExcelWorkbook.h"

#include "platform/core/Numbers.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/excel/XmlRootEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zar {

QString MakeExcelSheetName(const QString& text) {
    QString name = text;
    for (QChar& c : name)
        if (QStringLiteral("*:/\\?'[]").contains(c)) c = QLatin1Char('_');
    if (name.size() > CExcelWorkbook::kMaxSheetNameLength)
        name = name.right(CExcelWorkbook::kMaxSheetNameLength);
    if (name.trimmed().isEmpty()) name = QStringLiteral("Sheet1");
    return name;
}

namespace {

// True when every part of the workbook at `path` reads back whole: the archive opens, each part
// passes its checksum and each XML part reaches the end of its root element. The library does
// not notice writes that fail on a full disk (neither of its own temporary files nor of the
// archive), so the result is read back before it replaces anything. (The file it goes into is
// synced to the disk as it takes its place.)
bool IsWholeWorkbook(const QString& path) {
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip) return false;
    bool whole = unzGoToFirstFile(zip) == UNZ_OK;
    std::vector<char> block(1 << 16);
    for (int next = UNZ_OK; whole && next == UNZ_OK; next = unzGoToNextFile(zip)) {
        char name[512] = {};
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name - 1, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            whole = false;
            break;
        }
        const QByteArray entry(name);
        const bool xml = entry.endsWith(".xml") || entry.endsWith(".rels");
        XmlRootEnd root;
        int got = 0;
        while ((got = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()))) >
               0)
            if (xml) root.Feed(block.data(), static_cast<std::size_t>(got));
        if (xml && !root.RootEnded()) whole = false;
        if (unzCloseCurrentFile(zip) != UNZ_OK || got < 0) whole = false;
    }
    unzClose(zip);
    return whole;
}

}  // namespace

void CExcelWorkbook::SetSheetName(const QString& name) {
    sheet_ = MakeExcelSheetName(name);
}

namespace {

// A number format of the workbook, made once for each pattern and found again by its decimals
// (every number cell asks: the usual decimals in a table, the rest in a map).
class NumberFormats {
  public:
    explicit NumberFormats(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* Fixed(int decimals) {
        if (decimals < 0) return nullptr;
        return Get(fixed_, decimals, [decimals] {
            return decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
        });
    }
    lxw_format* Scientific(int decimals) {
        return Get(scientific_, std::max(decimals, 0), [decimals] {
            return (decimals > 0 ? "0." + QByteArray(decimals, '0') : QByteArray("0")) + "E+00";
        });
    }

  private:
    static constexpr int kUsual = 32;
    struct Made {
        std::array<lxw_format*, kUsual> usual{};
        std::map<int, lxw_format*> rest;
    };
    template <typename Pattern>
    lxw_format* Get(Made& made, int decimals, Pattern pattern) {
        lxw_format*& f = decimals < kUsual ? made.usual[static_cast<std::size_t>(decimals)]
                                           : made.rest[decimals];
        if (!f) {
            f = workbook_add_format(wb_);
            format_set_num_format(f, pattern().constData());
        }
        return f;
    }
    lxw_workbook* wb_;
    Made fixed_;
    Made scientific_;
};

// The decimals a number's text shows ("77.50": 2); -1 for a text in scientific notation or
// without a point.
int DecimalsShown(std::string_view text) {
    if (text.find_first_of("eE") != std::string_view::npos) return -1;
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? -1 : static_cast<int>(text.size() - point - 1);
}

}  // namespace

QString ExcelCellReference(int row, int col) {
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QLatin1Char(static_cast<char>('A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}

namespace {

// The characters (UTF-16 units, as the workbook counts them) of UTF-8 text.
qsizetype Utf16Length(std::string_view text) {
    qsizetype units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // a character starts
        if (byte >= 0xF0) ++units;           // beyond the first plane: two units
    }
    return units;
}

// The bytes of UTF-8 text that make its first `units` UTF-16 units at most, whole characters.
std::size_t Utf8PrefixOfUnits(std::string_view text, qsizetype units) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const qsizetype need = byte >= 0xF0 ? 2 : 1;
        if (units < need) break;
        units -= need;
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

// The tab-separated text read in blocks, line after line, each line's end made a NUL so that its
// cells can be handed to the library in place.
class TextLines {
  public:
    explicit TextLines(QFile& file) : file_(file), block_(1 << 20) {}
    // The next line (without its end), or false at the end of the text or at a read error.
    bool Next(char*& line, std::size_t& length) {
        for (;;) {
            if (char* end =
                    static_cast<char*>(std::memchr(block_.data() + at_, '\n', filled_ - at_))) {
                line = block_.data() + at_;
                length = static_cast<std::size_t>(end - line);
                *end = '\0';
                at_ += length + 1;
                return true;
            }
            if (ended_) {
                if (at_ == filled_) return false;
                // A last line without its end.
                if (filled_ == block_.size()) block_.push_back('\0');
                line = block_.data() + at_;
                length = filled_ - at_;
                block_[filled_] = '\0';
                at_ = filled_;
                return true;
            }
            // What is left of the block moves to its start; a line longer than the block grows it.
            std::memmove(block_.data(), block_.data() + at_, filled_ - at_);
            filled_ -= at_;
            at_ = 0;
            if (filled_ == block_.size()) block_.resize(block_.size() * 2);
            const qint64 n =
                file_.read(block_.data() + filled_, static_cast<qint64>(block_.size() - filled_));
            if (n < 0) {
                failed_ = true;
                return false;
            }
            if (n == 0) ended_ = true;
            filled_ += static_cast<std::size_t>(n);
        }
    }
    bool Failed() const { return failed_; }

  private:
    QFile& file_;
    std::vector<char> block_;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace

Status CExcelWorkbook::SaveTextAs(const QString& textPath, const SaveTarget& target,
                                  QString* written) {
    cut_ = ExcelCutCells();
    QFile text(textPath);
    if (!text.open(QIODevice::ReadOnly))
        return Status::Failed(
            QStringLiteral("Unable to read %1: %2").arg(textPath, text.errorString()));
    CFileSave save;
    if (Status begun = save.Begin(target); !begun.ok())
        return Status::Failed(
            QStringLiteral("Unable to save the workbook %1: %2.").arg(target.path, begun.text));
    const QString path = save.Destination();
    // The library opens the file it writes by its name: it writes in the user's own temporary
    // folder, and the workbook goes into the file made beside the target when whole.
    QString scratchPath;
    if (Status scratch = save.MakeScratch(&scratchPath); !scratch.ok())
        return Status::Failed(
            QStringLiteral("Unable to save the workbook %1: %2.").arg(path, scratch.text));
    const QString scratchFolder = QFileInfo(scratchPath).absolutePath();
    lxw_workbook* wb = nullptr;
    const auto failed = [&](const QString& why) {
        // The library lets the workbook go without writing it; then its file goes.
        if (wb) lxw_workbook_free(wb);
        wb = nullptr;
        save.Drop();
        return Status::Failed(
            why.isEmpty() ? QStringLiteral("Unable to save the workbook %1.").arg(path)
                          : QStringLiteral("Unable to save the workbook %1: %2.").arg(path, why));
    };

    // The library's own scratch files go to the user's temporary folder.
    QByteArray scratch = QFile::encodeName(PrivateTempFolder());
    lxw_workbook_options options{};
    options.tmpdir = scratch.isEmpty() ? nullptr : scratch.data();
    const QByteArray file = QFile::encodeName(scratchPath);
    wb = workbook_new_opt(file.constData(), &options);
    if (!wb) return failed(QString());
    const QByteArray sheetName = sheet_.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.constData());
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* titleFormat = workbook_add_format(wb);
    lxw_format* headerFormat = workbook_add_format(wb);
    if (!ws || !titleFormat || !headerFormat)
        return failed(QStringLiteral("the workbook library could not make its sheet"));
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    format_set_bold(headerFormat);
    format_set_bottom(headerFormat, LXW_BORDER_THIN);
    NumberFormats numberFormats(wb);
    for (std::size_t c = 0; c < formats_.size(); ++c)
        if (const lxw_error e =
                worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                     formats_[c].widthChars, nullptr);
            e != LXW_NO_ERROR)
            return failed(QStringLiteral("the workbook library refused the width of column %1 (%2)")
                              .arg(c + 1)
                              .arg(QString::fromUtf8(lxw_strerror(e))));

    // The text of a cell as the sheet takes it: one longer than a cell holds is cut and marked.
    std::string cutText;
    const qsizetype markUnits = Utf16Length(kCutCellMark);
    const auto cellText = [&](const char* cell, std::size_t length, int r, int c) -> const char* {
        if (length <= static_cast<std::size_t>(kMaxCellCharacters)) return cell;
        const std::string_view whole(cell, length);
        if (Utf16Length(whole) <= kMaxCellCharacters) return cell;
        cutText.assign(cell, Utf8PrefixOfUnits(whole, kMaxCellCharacters - markUnits));
        cutText += kCutCellMark;
        if (cut_.count++ == 0) {
            cut_.row = r;
            cut_.col = c;
        }
        return cutText.c_str();
    };
    lxw_row_t sheetRow = 0;
    const auto refused = [&](lxw_error e, int r, int c) {
        return failed(QStringLiteral("the workbook library refused cell %1 (row %2, column %3 of "
                                     "the table): %4")
                          .arg(ExcelCellReference(static_cast<int>(sheetRow), c))
                          .arg(r)
                          .arg(c + 1)
                          .arg(QString::fromUtf8(lxw_strerror(e))));
    };
    if (!title_.isEmpty()) {
        const QByteArray title = title_.toUtf8();
        if (const lxw_error e = worksheet_write_string(
                ws, 0, 0, cellText(title.constData(), title.size(), -1, 0), titleFormat);
            e != LXW_NO_ERROR)
            return refused(e, -1, 0);
        sheetRow += 2;
    }
    const lxw_row_t firstRow = sheetRow;
    char* line = nullptr;
    std::size_t length = 0;
    TextLines lines(text);
    int r = 0;
    // An empty line is a row of empty cells (the text ends with one).
    for (; lines.Next(line, length); ++r, ++sheetRow) {
        if (length == 0) continue;
        int c = 0;
        for (char* cell = line;; ++c) {
            char* end = static_cast<char*>(std::memchr(cell, '\t', line + length - cell));
            if (end) *end = '\0';
            const std::size_t size = static_cast<std::size_t>((end ? end : line + length) - cell);
            if (size > 0) {
                const auto col = static_cast<lxw_col_t>(c);
                lxw_error e = LXW_NO_ERROR;
                if (r == 0) {
                    e = worksheet_write_string(ws, sheetRow, col, cellText(cell, size, r, c),
                                               headerFormat);
                } else {
                    const ExcelColumnFormat* column =
                        static_cast<std::size_t>(c) < formats_.size() ? &formats_[c] : nullptr;
                    const ExcelCellFormat format =
                        cellFormat_ ? cellFormat_(r, c) : ExcelCellFormat();
                    const bool asText =
                        format.kind == ExcelCellFormat::Kind::Text ||
                        (format.kind == ExcelCellFormat::Kind::Guess && column && column->text);
                    double v = 0;
                    if (!asText && ParseDouble(std::string_view(cell, size), v) &&
                        std::isfinite(v)) {
                        lxw_format* nf = nullptr;
                        if (format.kind == ExcelCellFormat::Kind::Number)
                            nf = format.scientific ? numberFormats.Scientific(format.decimals)
                                                   : numberFormats.Fixed(format.decimals);
                        else if (column && column->decimals >= 0)
                            nf = numberFormats.Fixed(column->decimals);
                        else if (cellFormat_)
                            nf = numberFormats.Fixed(DecimalsShown(std::string_view(cell, size)));
                        e = worksheet_write_number(ws, sheetRow, col, v, nf);
                    } else {
                        e = worksheet_write_string(ws, sheetRow, col, cellText(cell, size, r, c),
                                                   nullptr);
                    }
                }
                if (e != LXW_NO_ERROR) return refused(e, r, c);
            }
            if (!end) break;
            cell = end + 1;
        }
        if (rowProgress_ && !rowProgress_(r + 1, -1)) {
            // Stopped: nothing is written.
            failed(QString());
            return Status::Failed(QStringLiteral("The export was cancelled."));
        }
    }
    if (lines.Failed())
        return failed(QStringLiteral("%1 could not be read: %2").arg(textPath, text.errorString()));
    if (cut_.count > 0)
        cut_.reference = ExcelCellReference(static_cast<int>(firstRow) + cut_.row, cut_.col);

    if (cellsIn_) cellsIn_();
    errno = 0;
    const lxw_error err = workbook_close(wb);
    wb = nullptr;
    const int closeErrno = errno;
    if (err != LXW_NO_ERROR) {
        QString why = WriteFailureReason(closeErrno, scratchFolder);
        if (why.isEmpty()) why = WriteFailureReason(0, QDir::tempPath());
        if (why.isEmpty()) why = QString::fromUtf8(lxw_strerror(err));
        return failed(why);
    }
    if (!IsWholeWorkbook(scratchPath)) {
        // The library may report success after a write it failed: the system's reason is the
        // one its last write left.
        QString why = WriteFailureReason(closeErrno, scratchFolder);
        if (why.isEmpty()) why = WriteFailureReason(0, QDir::tempPath());
        return failed(why.isEmpty() ? QStringLiteral("it could not be written whole") : why);
    }
    QString placed;
    if (Status put = save.Place(&placed); !put.ok()) return failed(put.text);
    if (written) *written = placed;
    return Status::Done();
}

}  // namespace zar
