#include "frame/grids/ExcelExport.h"

#include "frame/FrameServices.h"
#include "platform/core/FileSave.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/core/Status.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/Shell.h"
#include "platform/gui/WorkProgressDlg.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

QString GridExportValue(const CGXGridSnapshot& grid, int row, int col) {
    // A number goes out whole, as the grid holds it ("%.13g", in the "C" format): the cell's
    // format, the grid's, shows it as the table does, and the value is never rounded to what
    // the screen shows (two scores 0.004 apart stay apart).
    return grid.GetValueRowCol(row, col);
}

QString GridExportValue(const CGXGridWnd& grid, int row, int col) {
    return GridExportValue(*grid.GetModel()->TakeSnapshot(), row, col);
}

std::vector<QStringList> GridExportLines(const CGXGridWnd& grid) {
    return GridExportLines(*grid.GetModel()->TakeSnapshot());
}

namespace {

// How a cell goes into the sheet, from its style and whether it holds a number.
ExcelCellFormat CellFormatOf(const CGXStyle& style, bool number) {
    ExcelCellFormat f;
    if (number) {
        f.kind = ExcelCellFormat::Kind::Number;
        switch (style.format.value_or(GridNumberFormat::General)) {
            case GridNumberFormat::Fixed:
                f.decimals = style.decimals.value_or(2);
                break;
            case GridNumberFormat::Scientific:
                f.scientific = true;
                f.decimals = style.decimals.value_or(2);
                break;
            case GridNumberFormat::General:
                break;
        }
        return f;
    }
    // A label ("50.60", peptide 50 piece 60, is no 50.6) and the residues of rich text stay text.
    if (style.valueType == GridValueType::Text || style.control == GridControl::RichEdit)
        f.kind = ExcelCellFormat::Kind::Text;
    return f;
}

ExcelCellFormat TitleFormat() {
    ExcelCellFormat f;
    f.kind = ExcelCellFormat::Kind::Text;
    return f;
}

}  // namespace

ExcelCellFormat GridExportCellFormat(const CGXGridSnapshot& grid, int row, int col, int titleRows) {
    if (row < titleRows) return TitleFormat();
    return CellFormatOf(grid.GetStyleRowCol(row, col), grid.IsNumber(row, col));
}

namespace {

// A cell as its line of the export holds it: a cell under a merge empty (a merged cell's text
// stands in its first cell only; a value that repeats the one on its left is data all the same),
// rich text (the Pepmap residues) as the letters the table shows, line breaks and tabs as blanks
// so that the cell stays one cell of one line.
QString ExportCell(const CGXGridSnapshot& grid, const CGXSnapshotSpans& spans, int row, int col) {
    if (spans.IsCovered(row, col)) return QString();
    QString value = grid.GetStyleRowCol(row, col).control == GridControl::RichEdit
                        ? grid.GetDisplayTextRowCol(row, col)
                        : GridExportValue(grid, row, col);
    for (QChar& c : value)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return value;
}

}  // namespace

std::vector<QStringList> GridExportLines(const CGXGridSnapshot& grid, int firstRow, int lastRow) {
    if (lastRow < 0 || lastRow > grid.GetRowCount()) lastRow = grid.GetRowCount();
    std::vector<QStringList> lines;
    lines.reserve(static_cast<std::size_t>(std::max(lastRow - firstRow + 1, 0)));
    const CGXSnapshotSpans spans(grid, firstRow, lastRow);
    for (int row = firstRow; row <= lastRow; ++row) {
        QStringList cells;
        for (int col = 1; col <= grid.GetColCount(); ++col)
            cells.append(ExportCell(grid, spans, row, col));
        lines.push_back(cells);
    }
    return lines;
}

namespace {

// Whether anything stands at the name itself: a file, a folder, a pipe, or a link, even one that
// leads nowhere (the workbook would be written where it points).
bool NameTaken(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

}  // namespace

QString ExcelOutputPath(const QString& rawFilePath, const QString& reportName) {
    QString folder;
    QString base;
    if (rawFilePath.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty()) folder = QDir::homePath();
    } else {
        const QString portable = PortablePath(rawFilePath);
        folder = FolderOf(portable);
        if (folder.isEmpty()) folder = QStringLiteral(".");
        base = StripExtension(FileNameOf(portable));
    }
    const QString stem = JoinPath(folder, base + reportName);
    QString path = stem + QStringLiteral(".xlsx");
    if (!NameTaken(path)) return path;
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = stem + QLatin1Char('_') + now.toString(QStringLiteral("yyMMddhhmmss"));
    path = stamp + QStringLiteral(".xlsx");
    for (int n = 2; NameTaken(path); ++n)
        path = stamp + QLatin1Char('_') + QString::number(n) + QStringLiteral(".xlsx");
    return path;
}

namespace {

// Opens the first free "~ZVB%.5d.txt" of the user's temporary folder, created new and for the
// user alone, so two exports never share one and no other user reads the table.
bool openTempFile(QFile& file, const QString& folder) {
    for (int n = 0; n <= kMaxExportTempFiles; ++n) {
        const QString name = JoinPath(folder, QCFormat("~ZVB%.5d.txt", n));
        if (QFileInfo::exists(name)) continue;
        if (MakeTemporaryFile(file, name)) return true;
    }
    return false;
}

}  // namespace

QString ExcelSheetName(const QString& rawFilePath, const QString& reportName) {
    if (rawFilePath.isEmpty()) return reportName;
    const QString run = StripExtension(FileNameOf(PortablePath(rawFilePath)));
    return run.isEmpty() ? reportName : run;
}

QString ExcelTitle(const ExcelExportParams& params) {
    QString title = params.rawFilePath.isEmpty()
                        ? params.reportName
                        : params.reportName + QStringLiteral(" - ") + params.rawFilePath;
    if (!params.caveat.isEmpty()) title += QStringLiteral(" (%1)").arg(params.caveat);
    return title;
}

bool CanWriteInFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    // A file without a name, gone when closed: nothing is made that would have to be removed.
    const int probe = ::open(name.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0) {
        ::close(probe);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    return ::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

namespace {

// Rows of the grid written between two looks at Cancel.
constexpr int kExportLinesAtOnce = 2000;
// The text file is written a block at a time, never held whole.
constexpr qsizetype kTextBlockBytes = qsizetype{1} << 20;
// Shares of the progress bar: the text file, the sheet's rows; packing the workbook and reading
// it back take the rest.
constexpr int kTextShare = 40;
constexpr int kRowsShare = 40;
// What the library holds of a cell until it writes the workbook, besides the cell's text (146 MB
// for the 1.4 million cells and 11.5 MB of text of a summary of 100,000 rows).
constexpr std::size_t kLibraryBytesPerCell = 100;
// The significant digits a number goes out with, as the grid gives its value ("%.13g").
constexpr int kExportDigits = 13;

bool Cancelled(const ExcelExportParams& params) {
    return params.cancel && params.cancel->load();
}

ExcelExportObserver& Observer() {
    static ExcelExportObserver observer;
    return observer;
}

void Report(const ExcelExportParams& params, int percent) {
    if (params.progress) params.progress(percent);
    if (Observer()) Observer()(percent);
}

int Share(int share, long long done, long long all) {
    return static_cast<int>(share * done / std::max(all, 1LL));
}

// Appends a cell's text as UTF-8, the letters of plain ASCII without a copy of their own.
void AppendUtf8(QByteArray& out, const QString& text) {
    const char16_t* begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    const char16_t* at = begin;
    while (at != end && *at < 0x80) ++at;
    if (at == end) {
        const qsizetype from = out.size();
        out.resize(from + text.size());
        char* to = out.data() + from;
        for (const char16_t* c = begin; c != end; ++c) *to++ = static_cast<char>(*c);
        return;
    }
    out += text.toUtf8();
}

// Appends a cell's text as UTF-8 with its line breaks and tabs as blanks, so that the cell stays
// one cell of one line (those bytes stand in UTF-8 for themselves alone).
void AppendCellText(QByteArray& out, const QString& text) {
    const qsizetype from = out.size();
    AppendUtf8(out, text);
    for (char* c = out.data() + from; c != out.data() + out.size(); ++c)
        if (*c == '\r' || *c == '\n' || *c == '\t') *c = ' ';
}

// The sheet's format of each cell of a snapshot, found as the text file's rows are written, a
// byte a cell (which of the few formats a table uses): the sheet does not read a cell's style
// and kind again. A cell not met (under a merge), or of a table of many formats, is asked of the
// snapshot.
class SnapshotCellFormats {
  public:
    SnapshotCellFormats(std::shared_ptr<const CGXGridSnapshot> cells, int titleRows)
        : cells_(std::move(cells)),
          titleRows_(titleRows),
          cols_(static_cast<std::size_t>(std::max(cells_->GetColCount(), 0))),
          codes_((static_cast<std::size_t>(std::max(cells_->GetRowCount(), 0)) + 1) * cols_, kAsk),
          last_(cols_, kAsk) {}

    // The format of the cell at the grid's row and column.
    void Keep(int row, int col, const ExcelCellFormat& f) {
        const std::size_t c = static_cast<std::size_t>(col - 1);
        std::uint8_t code = last_[c];
        if (code == kAsk || !Same(formats_[code], f)) {
            code = Find(f);
            last_[c] = code;
        }
        codes_[static_cast<std::size_t>(row) * cols_ + c] = code;
    }

    // The format of the text's cell: the grid's row, the grid's column - 1.
    ExcelCellFormat At(int row, int textCol) const {
        const std::size_t at = static_cast<std::size_t>(row) * cols_ + textCol;
        if (row >= 0 && textCol >= 0 && static_cast<std::size_t>(textCol) < cols_ &&
            at < codes_.size() && codes_[at] != kAsk)
            return formats_[codes_[at]];
        return GridExportCellFormat(*cells_, row, textCol + 1, titleRows_);
    }

  private:
    static constexpr std::uint8_t kAsk = 255;
    static bool Same(const ExcelCellFormat& a, const ExcelCellFormat& b) {
        return a.kind == b.kind && a.decimals == b.decimals && a.scientific == b.scientific;
    }
    std::uint8_t Find(const ExcelCellFormat& f) {
        for (std::size_t i = 0; i < formats_.size(); ++i)
            if (Same(formats_[i], f)) return static_cast<std::uint8_t>(i);
        if (formats_.size() == kAsk) return kAsk;
        formats_.push_back(f);
        return static_cast<std::uint8_t>(formats_.size() - 1);
    }

    std::shared_ptr<const CGXGridSnapshot> cells_;
    int titleRows_;
    std::size_t cols_;
    std::vector<std::uint8_t> codes_;
    std::vector<std::uint8_t> last_;  // each column's last format, most cells' own
    std::vector<ExcelCellFormat> formats_;
};

// Writes the table into the text file, each row as it is taken: the lines given, else the rows
// of the snapshot, each cell's format kept in `formats` on the way. False when cancelled
// (nothing said) or the write failed (*why).
bool WriteText(ExcelExportParams& params, QFile& file, QString* why, SnapshotCellFormats* formats) {
    QByteArray block;
    block.reserve(kTextBlockBytes + (kTextBlockBytes >> 2));
    const auto flush = [&] {
        if (file.write(block) != block.size()) {
            *why = file.errorString();
            return false;
        }
        block.resize(0);
        return true;
    };
    if (params.cells) {
        const CGXGridSnapshot& grid = *params.cells;
        const int rows = grid.GetRowCount();
        const int cols = grid.GetColCount();
        for (int first = 0; first <= rows; first += kExportLinesAtOnce) {
            if (Cancelled(params)) return false;
            const int last = std::min(first + kExportLinesAtOnce - 1, rows);
            const CGXSnapshotSpans spans(grid, first, last);
            for (int row = first; row <= last; ++row) {
                // Each cell as ExportCell gives it, its style and kind read once for the text
                // and the format alike, a number written straight from its value.
                for (int col = 1; col <= cols; ++col) {
                    if (col > 1) block += '\t';
                    if (spans.IsCovered(row, col)) continue;
                    const CGXStyle style = grid.GetStyleRowCol(row, col);
                    const bool number = grid.IsNumber(row, col);
                    if (formats)
                        formats->Keep(
                            row, col,
                            row < params.titleRows ? TitleFormat() : CellFormatOf(style, number));
                    if (style.control == GridControl::RichEdit)
                        AppendCellText(block, grid.GetDisplayTextRowCol(row, col));
                    else if (number)
                        AppendGeneral(block, grid.GetNumber(row, col), kExportDigits);
                    else
                        AppendCellText(block, grid.GetText(row, col));
                }
                block += '\n';
                if (block.size() >= kTextBlockBytes && !flush()) return false;
            }
            Report(params, Share(kTextShare, first, rows));
        }
    } else {
        for (const QStringList& line : params.lines) {
            for (qsizetype c = 0; c < line.size(); ++c) {
                if (c > 0) block += '\t';
                AppendUtf8(block, line[c]);
            }
            block += '\n';
            if (block.size() >= kTextBlockBytes && !flush()) return false;
        }
    }
    // After the last row an empty line; a full folder shows only when the rest is flushed:
    // checked, so that a cut table never becomes a workbook.
    block += '\n';
    if (!flush()) return false;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        *why = file.errorString();
        return false;
    }
    return true;
}

// The thread that writes the workbooks of Export > Excel, made at the first export and kept while
// exports follow one another. The library holds every cell of a sheet in memory until it writes
// the workbook (140 MB at 100,000 rows), and that memory taken from the system afresh for each
// export (a page fault a page) cost as much as the library's own work: the thread's heap keeps
// what one export took for the next. A small block taken above the cells once they are all in
// holds them in the heap as the library lets them go (a heap gives back only its free end), and
// the next export's cells take their place. A while after the last export, the thread lets that
// block go, and with it the memory, and ends; the next export makes it again.
class WorkbookWriter {
  public:
    // How long the memory of the last export is kept for the next.
    static constexpr std::chrono::seconds kKept{60};

    static WorkbookWriter& Instance() {
        static WorkbookWriter writer;
        static const bool asked = [] {
            LetGoOfKeptMemoryWithEveryHeap([] {
                if (!gone_) Instance().LetGoOfKeptMemory();
            });
            return true;
        }();
        (void)asked;
        return writer;
    }

    // File > New lets go of what the session took: the memory kept for the next export goes too.
    void LetGoOfKeptMemory() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!running_) return;
            letGo_ = true;
        }
        wake_.notify_all();
    }
    ~WorkbookWriter() {
        gone_ = true;
        {
            std::lock_guard<std::mutex> hold(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // Runs the work on the thread and waits for it.
    Status Run(const std::function<Status()>& work) {
        std::unique_lock<std::mutex> hold(lock_);
        // One export at a time (the window runs one); another waits for its turn.
        done_.wait(hold, [this] { return !work_; });
        if (!running_) {
            if (thread_.joinable()) thread_.join();
            running_ = true;
            letGo_ = false;
            thread_ = std::thread([this] { Loop(); });
        }
        Status status = Status::Failed();
        bool finished = false;
        // This export's memory is kept for the next, whatever an earlier New asked.
        letGo_ = false;
        work_ = [&] {
            status = work();
            finished = true;
        };
        wake_.notify_all();
        done_.wait(hold, [&] { return finished; });
        return status;
    }

    // On the thread, before an export's cells go in: room for them in the heap, `bytes`, taken
    // from the system in large steps. A thread's heap grows by the little each allocation lacks,
    // a call to the system each time (a second of the first export at 100,000 rows, the next
    // export's cells then finding the room the last one left).
    static void MakeRoom(std::size_t bytes) {
        if (!writing_ || bytes <= room_) return;
        std::vector<void*> blocks;
        blocks.reserve(bytes / kRoomStep + 1);
        for (std::size_t got = 0; got < bytes; got += kRoomStep)
            if (void* block = std::malloc(kRoomStep))
                blocks.push_back(block);
            else
                break;
        // Its pages taken from the system in one call a block rather than a fault a page.
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        for (void* block : blocks) {
            const auto from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
            const auto to = (reinterpret_cast<std::uintptr_t>(block) + kRoomStep) & ~(page - 1);
            if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        }
        // Above them the block that keeps the room in the heap once they are freed.
        void* above = std::malloc(kHoldBytes);
        for (void* block : blocks) std::free(block);
        std::free(std::exchange(held_, above));
        room_ = bytes;
    }

    // On the thread, once an export's cells are all in: the block that keeps them in the heap.
    static void HoldAboveCells() {
        if (!writing_) return;
        void* above = std::malloc(kHoldBytes);
        std::free(std::exchange(held_, above));
    }

  private:
    // Large enough to come from the heap's free end rather than a gap between the cells.
    static constexpr std::size_t kHoldBytes = std::size_t{256} << 10;
    // The step the room grows by: below the size the allocator maps on its own (a megabyte).
    static constexpr std::size_t kRoomStep = std::size_t{960} << 10;

    void Loop() {
        // Named, so that one can see whether it keeps memory for the next export.
        ::pthread_setname_np(::pthread_self(), "zar-workbooks");
        writing_ = true;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            // An export asked for goes first; a New's asking to let go ends the wait for one.
            if (!wake_.wait_for(hold, kKept, [this] { return work_ || quit_ || letGo_; }) ||
                quit_ || !work_)
                break;
            hold.unlock();
            work_();
            hold.lock();
            work_ = nullptr;
            done_.notify_all();
        }
        // Ends on its own: the next export makes it again.
        running_ = false;
        std::free(std::exchange(held_, nullptr));
        room_ = 0;
        GiveFreedMemoryBack();
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void()> work_;  // under lock_
    bool running_ = false;        // under lock_
    bool quit_ = false;           // under lock_
    bool letGo_ = false;          // under lock_
    std::thread thread_;
    static thread_local bool writing_;
    static thread_local void* held_;
    static thread_local std::size_t room_;  // the room made in the heap for an export's cells
    static inline std::atomic<bool> gone_{false};  // the program ends: nothing is asked of it
};

thread_local bool WorkbookWriter::writing_ = false;
thread_local void* WorkbookWriter::held_ = nullptr;
thread_local std::size_t WorkbookWriter::room_ = 0;

}  // namespace

ExcelExportObserver SetExcelExportObserver(ExcelExportObserver observer) {
    return std::exchange(Observer(), std::move(observer));
}

Status ExcelExportThreadProc(ExcelExportParams* params) {
    if (!params) return Status::Failed(QStringLiteral("There is nothing to export."));
    const auto failed = [](const QString& why) {
        return Status::Failed(QStringLiteral("Unable to export the table: %1").arg(why));
    };
    try {
        QString why;
        const QString tempFolder = PrivateTempFolder(&why);
        QFile temp;
        if (tempFolder.isEmpty() || !openTempFile(temp, tempFolder))
            return failed(
                tempFolder.isEmpty()
                    ? QStringLiteral("no temporary file can be made: %1.").arg(why)
                    : QStringLiteral("no temporary file can be made in %1.").arg(tempFolder));
        struct TempRemover {
            QFile& file;
            ~TempRemover() {
                file.close();
                RemoveTemporaryFile(file.fileName());
            }
        } remover{temp};
        std::shared_ptr<SnapshotCellFormats> formats;
        if (params->cells)
            formats = std::make_shared<SnapshotCellFormats>(params->cells, params->titleRows);
        if (!WriteText(*params, temp, &why, formats.get())) {
            if (Cancelled(*params)) return Status::Failed();
            const QString reason = WriteFailureReason(0, tempFolder);
            return failed(QStringLiteral("the temporary file %1 could not be written: %2.")
                              .arg(temp.fileName(), reason.isEmpty() ? why : reason));
        }
        const auto textBytes = static_cast<std::size_t>(std::max<qint64>(temp.size(), 0));
        temp.close();
        Report(*params, kTextShare);
        {
            // The library holds every cell until it writes the workbook: room for them made at
            // once in the heap of the thread that writes workbooks.
            long long cells = 0;
            if (params->cells)
                cells = (params->cells->GetRowCount() + 1LL) * params->cells->GetColCount();
            else
                for (const QStringList& line : params->lines) cells += line.size();
            WorkbookWriter::MakeRoom(
                static_cast<std::size_t>(std::max(cells, 0LL)) * kLibraryBytesPerCell + textBytes);
        }

        CExcelWorkbook workbook;
        workbook.SetSheetName(ExcelSheetName(params->rawFilePath, params->reportName));
        workbook.SetTitle(ExcelTitle(*params));
        workbook.SetColumnFormats(params->columns);
        const long long rows = params->cells ? params->cells->GetRowCount() + 1
                                             : static_cast<long long>(params->lines.size());
        if (params->cells) {
            // The text's columns are the grid's columns 1..C.
            workbook.SetCellFormats([formats](int row, int col) { return formats->At(row, col); });
        }
        workbook.SetCellsIn(&WorkbookWriter::HoldAboveCells);
        workbook.SetRowProgress([params, rows](int row, int) {
            if (row % 256 == 0) Report(*params, kTextShare + Share(kRowsShare, row, rows));
            return !Cancelled(*params);
        });
        if (params->outputPath.isEmpty())
            params->outputPath = ExcelOutputPath(params->rawFilePath, params->reportName);
        SaveTarget target{params->outputPath, params->agreed, {}};
        if (!params->nameChosenByUser) {
            // A name of the program's taken meanwhile: the next it would have chosen.
            target.nextName = [raw = params->rawFilePath, report = params->reportName](int) {
                return ExcelOutputPath(raw, report);
            };
        }
        QString written;
        const Status saved = workbook.SaveTextAs(temp.fileName(), target, &written);
        if (!saved.ok()) {
            if (Cancelled(*params)) return Status::Failed();
            return failed(saved.text);
        }
        params->outputPath = written;
        params->cut = workbook.CutCells();
        if (params->cut.count > 0) {
            if (params->cells)
                params->cutColumnTitle = params->cells->GetValueRowCol(0, params->cut.col + 1);
            else if (!params->lines.empty())
                params->cutColumnTitle = params->lines.front().value(params->cut.col);
        }
        Report(*params, 100);
        return Status::Done();
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    } catch (...) {
        return failed(QStringLiteral("unknown error"));
    }
}

QString ExcelCutNote(const ExcelExportParams& params) {
    if (params.cut.count == 0) return QString();
    return QStringLiteral(
               "\n\n%1 held more than a workbook cell holds (%2 characters): each was "
               "cut and ends with \"%3\". The first is cell %4 (row %5 of the table, "
               "column \"%6\").")
        .arg(params.cut.count == 1 ? QStringLiteral("1 cell")
                                   : QStringLiteral("%1 cells").arg(params.cut.count))
        .arg(CExcelWorkbook::kMaxCellCharacters)
        .arg(QString::fromUtf8(kCutCellMark), params.cut.reference)
        .arg(params.cut.row)
        .arg(params.cutColumnTitle);
}

Status ExportToExcel(const CGXGridWnd& grid, const QString& rawFilePath,
                     const QString& templateName, const QString& reportName, QString* outputPath) {
    // The table as it is now: the worker reads this snapshot while the window goes on.
    auto params = std::make_shared<ExcelExportParams>();
    params->cells = grid.GetModel()->TakeSnapshot();
    params->titleRows = std::max(grid.PrintProperties().titleRows, 1);
    params->caveat = GridCaveat(grid);
    for (int col = 1; col <= grid.GetColCount(); ++col) {
        ExcelColumnFormat f;
        f.widthChars = std::max(4.0, grid.GetColWidth(col) / 7.0);
        params->columns.push_back(f);
    }
    params->rawFilePath = rawFilePath;
    params->templateName = templateName;
    params->reportName = reportName;
    params->outputPath = ExcelOutputPath(rawFilePath, reportName);
    // From here on the grid may go (the file dialog and the export wait in event loops of
    // their own): nothing of it is read again. The dialogs stand over the main window, whichever
    // application is active.
    QWidget* window = CFrameServices::MainWindow();
    if (!CanWriteInFolder(FolderOf(params->outputPath))) {
        // A run on a read-only share or a CD: the workbook goes where the user says.
        QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (start.isEmpty() || !CanWriteInFolder(start)) start = QDir::homePath();
        params->outputPath = ChooseFileToSave(
            window, QStringLiteral("Save the Workbook (the run's folder cannot be written)"),
            JoinPath(start, FileNameOf(params->outputPath)),
            QStringLiteral("Excel Workbook (*.xlsx)"));
        if (params->outputPath.isEmpty()) return Status::Failed();
        if (!params->outputPath.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            params->outputPath += QStringLiteral(".xlsx");
        params->nameChosenByUser = true;
        // The dialog asked before a file there is replaced: that file is agreed to.
        params->agreed = IdentityOf(params->outputPath);
        window = CFrameServices::MainWindow();
    }
    auto status = std::make_shared<Status>(Status::Failed());
    QPointer<CWorkProgressDlg> dialog =
        new CWorkProgressDlg(QStringLiteral("Export to Excel"), window);
    dialog->StatusText()->setText(QStringLiteral("Exporting the table to a workbook..."));
    dialog->RunModal(
        [params, status](WorkerTask& task) {
            params->cancel = &task.CancelFlag();
            params->progress = [&task](int percent) { task.SetProgress(percent); };
            // On the thread whose heap keeps what the last export took.
            *status = WorkbookWriter::Instance().Run(
                [&params] { return ExcelExportThreadProc(params.get()); });
            params->cancel = nullptr;
            params->progress = {};
            // What this worker took goes back to the system here, while the window waits for
            // the work: giving memory back makes the system flush every processor's address
            // cache, and done while the window repainted after the export, it held the window
            // still for as long (up to 160 ms).
            GiveFreedMemoryBack();
            // The snapshot is let go here too, not on the window's thread: a large table's cells
            // take a while to free (what they held goes back on a thread of its own).
            GiveFreedMemoryBackSoon(std::exchange(params->cells, nullptr));
        },
        kExcelExportProgressDelayMs);
    // The window gone with the program: the export was cancelled and is let go.
    if (!dialog) return Status::Failed();
    delete dialog.data();
    if (!status->ok()) {
        ShowStatus(*status);
        return *status;
    }
    if (outputPath) *outputPath = params->outputPath;
    // The workbook opens in the desktop's spreadsheet program; once that has taken it, the user
    // learns where it is, or that no program could open it: one message, never both.
    const QString where = QStringLiteral("The table was exported to\n%1").arg(params->outputPath);
    const QString cut = ExcelCutNote(*params);
    OpenWithShell(params->outputPath, window,
                  where + QStringLiteral("\nbut no program could be started to open it.") + cut,
                  where + cut);
    return Status::Told(where + cut);
}

void ExportToXml(const CGXGridWnd&) {}

}  // namespace zar
