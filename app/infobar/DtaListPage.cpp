#include "app/infobar/DtaListPage.h"

#include "document/MassmapResults.h"
#include "document/SorvexResults.h"
#include "document/ViewKinds.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/TableFit.h"
#include "platform/grid/GridWnd.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <climits>

namespace zar {
namespace {

constexpr int kOutputNameColumn = DtaListColumnNumber(DtaListColumn::OutputName);
constexpr int kScansColumn = DtaListColumnNumber(DtaListColumn::Scans);
constexpr int kTimeColumn = DtaListColumnNumber(DtaListColumn::Time);

constexpr int kDtaGridControl = 8523;
constexpr int kInfoStatic = 8524;
// A row number beyond this comes from no real list: it is dropped rather than grown to.
constexpr int kMaxRows = 1000000;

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

CDtaListPage::CDtaListPage(QWidget* parent)
    : CSheetPage(8522, QStringLiteral("Dta files"), parent) {}

bool CDtaListPage::OnInitDialog() {
    if (initialised_) return true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    info_ = new QLabel(QStringLiteral("Dta Information"), this);
    grid_ = new CDtaListGrid(this);
    grid_->setObjectName(QStringLiteral("DtaListGrid"));
    AddControl(kInfoStatic, info_);
    AddControl(kDtaGridControl, grid_);
    layout->addWidget(info_);
    layout->addWidget(grid_, 1);
    grid_->SetGridOwner(this);
    grid_->SetColCount(kDtaListColumns);
    grid_->SetRowCount(kInitialRows);
    grid_->verticalHeader()->hide();
    grid_->SetValueRange(0, kScansColumn, QStringLiteral("Scans, Charge"));
    grid_->SetValueRange(0, kTimeColumn, QStringLiteral("Time (s)"));
    grid_->SetColWidth(kScansColumn, kScanColumnWidth);
    grid_->SetColWidth(kTimeColumn, kTimeColumnWidth);
    grid_->SetStyleRange(CGXRange::cols(kTimeColumn, kTimeColumn),
                         CGXStyle().setAlignment(Qt::AlignRight | Qt::AlignVCenter));
    FitColumnsOf(grid_);
    rowCount_ = kInitialRows;
    initialised_ = true;
    return true;
}

bool CDtaListPage::OnSetActive() {
    if (refreshPending_) {
        ClearList();
        refreshPending_ = false;
    }
    return true;
}

void CDtaListPage::SetCount(int count) {
    if (!grid_) return;
    // The list holds the files to come and nothing of an earlier, longer list.
    if (count >= 0 && count <= kMaxRows) setRows(std::max(count, kInitialRows));
    clearRows();
}

void CDtaListPage::setRows(int rows) {
    if (rows == rowCount_ && rows == grid_->GetRowCount()) return;
    grid_->SetRowCount(rows);
    rowCount_ = grid_->GetRowCount();
}

void CDtaListPage::clearRows() {
    grid_->ClearCells(CGXRange::cells(1, 0, grid_->GetRowCount(), grid_->GetColCount()));
}

void CDtaListPage::growTo(int row) {
    if (row <= rowCount_) return;
    // Whole steps of 10 rows, as many as the row needs.
    const int steps = (row - rowCount_ + kRowGrowth - 1) / kRowGrowth;
    grid_->InsertRows(grid_->GetRowCount() + 1, steps * kRowGrowth);
    rowCount_ = grid_->GetRowCount();
}

QString CDtaListPage::ScanText(const QString& name) {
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

QString CDtaListPage::OutputName(const QString& name) {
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

void CDtaListPage::SetEntry(int row, const QString& name) {
    if (!grid_ || row < 1 || row > kMaxRows) return;
    growTo(row);
    grid_->SetValueRange(row, kOutputNameColumn, OutputName(name));
    grid_->SetValueRange(row, kScansColumn, ScanText(name));
}

void CDtaListPage::SetTime(int row, double seconds) {
    if (!grid_ || row < 1 || row > kMaxRows) return;
    growTo(row);
    // The whole number of seconds, however long the search took.
    grid_->SetValueRange(row, kTimeColumn, static_cast<double>(static_cast<long long>(seconds)));
}

void CDtaListPage::ClearList() {
    if (!grid_) return;
    // A new list (a run starts) is as long as a fresh one: the rows of the last one go, and
    // their memory with them.
    setRows(kInitialRows);
    clearRows();
}

void CDtaListPage::Refresh() {
    if (HasWindow())
        ClearList();
    else
        refreshPending_ = true;
    if (grid_) setRows(kInitialRows);
}

void CDtaListPage::FitColumns() {
    if (initialised_)
        SpreadSpareWidth(*grid_,
                         {{kScansColumn, kScanColumnWidth}, {kTimeColumn, kTimeColumnWidth}});
}

QString CDtaListPage::CurrentResultsFolder() {
    const CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return QString();
    const ViewType type = doc->GetViewType();
    if (const CSorvexResults* set = doc->GetSorvexResults();
        set && (set->GetCapacity() > 0 || type == ViewType::Summary))
        return set->GetDirectory();
    if (const CMassmapResults* set = doc->GetMassmapResults();
        set && (set->GetCapacity() > 0 || type == ViewType::Massmap))
        return set->GetDirectory();
    return QString();
}

void CDtaListPage::ShowOutputFile(const QString& outputName) {
    const QString folder = CurrentResultsFolder();
    if (folder.isEmpty() || outputName.isEmpty()) return;
    if (CFrameServices* frame = CFrameServices::Get()) frame->ShowOutFileDialog(folder, outputName);
}

}  // namespace zar
