#include "platform/excel/ExcelWorkbook.h"

#include "platform/core/Numbers.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/core/TextFile.h"
#include "platform/excel/XmlRootEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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
// archive), so the result is read back before it replaces anything.
bool IsWholeWorkbook(const QString& path) {
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || ::fsync(file.handle()) != 0) return false;
    }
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

bool CExcelWorkbook::ImportText(const QString& path) {
    QStringList lines;
    if (!ReadTextLines(path, lines, &error_)) return false;
    rows_.clear();
    for (const QString& line : lines) rows_.push_back(line.split(QLatin1Char('\t')));
    // The export ends with an empty line; it is no row of the table.
    while (!rows_.empty() && rows_.back().size() == 1 && rows_.back().front().isEmpty())
        rows_.pop_back();
    return true;
}

namespace {

// A number format of the workbook, made once for each pattern and found again by its decimals
// (every number cell asks).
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
    template <typename Pattern>
    lxw_format* Get(std::map<int, lxw_format*>& made, int decimals, Pattern pattern) {
        lxw_format*& f = made[decimals];
        if (!f) {
            f = workbook_add_format(wb_);
            format_set_num_format(f, pattern().constData());
        }
        return f;
    }
    lxw_workbook* wb_;
    std::map<int, lxw_format*> fixed_;
    std::map<int, lxw_format*> scientific_;
};

// The decimals a number's text shows ("77.50": 2); -1 for a text in scientific notation or
// without a point.
int DecimalsShown(const QString& text) {
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return -1;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? -1 : static_cast<int>(text.size() - point - 1);
}

}  // namespace

bool CExcelWorkbook::SaveAs(const QString& path) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // The library writes in place: it writes an owner-only temporary file beside the target,
    // which takes the target's name once it is whole.
    QFile tmp;
    QString made;
    if (!MakeTemporaryFile(tmp, folder + QStringLiteral("/.~xlsx-XXXXXX"), &made)) {
        error_ = QStringLiteral("Unable to write in %1: %2").arg(folder, made);
        return false;
    }
    const QString tmpPath = tmp.fileName();
    tmp.close();
    const auto fail = [&](const QString& why) {
        RemoveTemporaryFile(tmpPath);
        error_ = why.isEmpty()
                     ? QStringLiteral("Unable to save the workbook %1.").arg(path)
                     : QStringLiteral("Unable to save the workbook %1: %2.").arg(path, why);
        return false;
    };

    // The library's own scratch files go to the user's temporary folder.
    QByteArray scratch = QFile::encodeName(PrivateTempFolder());
    lxw_workbook_options options{};
    options.tmpdir = scratch.isEmpty() ? nullptr : scratch.data();
    const QByteArray file = QFile::encodeName(tmpPath);
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb) return fail(QString());
    const QByteArray sheetName = sheet_.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.constData());
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    lxw_format* headerFormat = workbook_add_format(wb);
    format_set_bold(headerFormat);
    format_set_bottom(headerFormat, LXW_BORDER_THIN);
    NumberFormats numberFormats(wb);
    for (std::size_t c = 0; c < formats_.size(); ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             formats_[c].widthChars, nullptr);

    lxw_row_t row = 0;
    if (!title_.isEmpty()) {
        worksheet_write_string(ws, row, 0, title_.toUtf8().constData(), titleFormat);
        row += 2;
    }
    for (std::size_t r = 0; r < rows_.size(); ++r, ++row) {
        const QStringList& cells = rows_[r];
        for (int c = 0; c < cells.size(); ++c) {
            const QString& text = cells[c];
            if (text.isEmpty()) continue;
            const auto col = static_cast<lxw_col_t>(c);
            if (r == 0) {
                worksheet_write_string(ws, row, col, text.toUtf8().constData(), headerFormat);
                continue;
            }
            const ExcelColumnFormat* column =
                static_cast<std::size_t>(c) < formats_.size() ? &formats_[c] : nullptr;
            const ExcelCellFormat cell =
                cellFormat_ ? cellFormat_(static_cast<int>(r), c) : ExcelCellFormat();
            const bool asText =
                cell.kind == ExcelCellFormat::Kind::Text ||
                (cell.kind == ExcelCellFormat::Kind::Guess && column && column->text);
            double v = 0;
            if (!asText && ParseDouble(text, v) && std::isfinite(v)) {
                lxw_format* nf = nullptr;
                if (cell.kind == ExcelCellFormat::Kind::Number)
                    nf = cell.scientific ? numberFormats.Scientific(cell.decimals)
                                         : numberFormats.Fixed(cell.decimals);
                else if (column && column->decimals >= 0)
                    nf = numberFormats.Fixed(column->decimals);
                else if (cellFormat_)
                    nf = numberFormats.Fixed(DecimalsShown(text));
                worksheet_write_number(ws, row, col, v, nf);
            } else {
                worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr);
            }
        }
        if (rowProgress_ &&
            !rowProgress_(static_cast<int>(r) + 1, static_cast<int>(rows_.size()))) {
            // Stopped: the library's half-written file goes with its temporary name.
            workbook_close(wb);
            fail(QString());
            error_ = QStringLiteral("The export was cancelled.");
            return false;
        }
    }
    errno = 0;
    const lxw_error err = workbook_close(wb);
    const int closeErrno = errno;
    if (err != LXW_NO_ERROR) {
        QString why = WriteFailureReason(closeErrno, folder);
        if (why.isEmpty()) why = WriteFailureReason(0, QDir::tempPath());
        if (why.isEmpty()) why = QString::fromUtf8(lxw_strerror(err));
        return fail(why);
    }
    if (!IsWholeWorkbook(tmpPath)) {
        // The library may report success after a write it failed: the system's reason is the
        // one its last write left.
        QString why = WriteFailureReason(closeErrno, folder);
        if (why.isEmpty()) why = WriteFailureReason(0, QDir::tempPath());
        return fail(why.isEmpty() ? QStringLiteral("it could not be written whole") : why);
    }
    // Readable as any file the user makes, or as the file it replaces.
    if (::chmod(file.constData(), FinalFileMode(path)) != 0 ||
        std::rename(file.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(qt_error_string(errno));
    ForgetTemporaryFile(tmpPath);
    return true;
}

}  // namespace zar
