/*
 * Shows one protein found by a lookup: its reference, database, mass, residue count and the
 * sequence in a read-only rich-text grid, and prints report lines over as many pages as they need.
 * The grid only ever grows: GrowRows, SetRowCount and WriteCells raise rowCount_ and never lower
 * it. ShowFoundProtein fills the labels and writes the sequence cells, and ClearProtein empties
 * the cells while keeping the rows. PrintReportLines lays out the header, footer and body bands
 * once and then prints the lines page by page.
 */
#include "resultviews/views/SequenceFormView.h"

#include "databases/DatabaseSearch.h"
#include "document/hub/ZarDoc.h"
#include "resultviews/SequenceCells.h"
#include "resultviews/SequenceReport.h"
#include "resultviews/views/SequenceGrid.h"

#include "platform/gui/PrintJob.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace zar {

// rowCount_ starts at initialRows and is applied to the grid by SetUpSequenceGrid.
CSequenceFormView::CSequenceFormView(CResultsFormHost* owner, QWidget* parent, int initialRows)
    : CLookupFormView(owner, parent),
      referenceEdit_(new QLineEdit(this)),
      database_(new QLabel(QStringLiteral("Database:"), this)),
      aminoAcids_(new QLabel(QStringLiteral("Number of Amino Acids:"), this)),
      proteinMass_(new QLabel(QStringLiteral("Protein Mass:"), this)),
      sequenceGrid_(new CSequenceGrid(this)),
      form_(new QGridLayout(this)),
      rowCount_(initialRows) {
    referenceEdit_->setReadOnly(true);
    sequenceGrid_->setObjectName(QStringLiteral("PeptideGrid"));
    for (QLabel* label : {database_, aminoAcids_, proteinMass_})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form_->setContentsMargins(6, 6, 6, 6);
}

// Runs its setup only once; row 0 gets the column titles.
void CSequenceFormView::SetUpSequenceGrid() {
    if (gridReady_) return;
    gridReady_ = true;
    sequenceGrid_->SetColCount(kSequenceGridColumns);
    for (int c = 1; c <= kSequenceGridColumns; ++c) {
        sequenceGrid_->SetValueRange(0, c, SequenceColumnTitle(c));
        sequenceGrid_->SetColWidth(c, kSequenceColumnWidth);
    }
    sequenceGrid_->SetRowCount(rowCount_);
    // Rich text is the cells' standard type, rows added later included.
    sequenceGrid_->SetStyleRange(CGXRange::cols(1, kSequenceGridColumns),
                                 CGXStyle().setControl(GridControl::RichEdit).setReadOnly(true));
}

// A count below 1 or not above the current count is ignored, so rows are never removed.
void CSequenceFormView::GrowRows(int rows) {
    if (rows < 1 || rows <= rowCount_) return;
    rowCount_ = rows;
    sequenceGrid_->SetRowCount(rows);
}

// A row count arrives here only for views that want search records; the second parameter is
// unused.
void CSequenceFormView::SetRowCount(WPARAM rows, LPARAM) {
    if (WantsSearchRecords()) GrowRows(static_cast<int>(rows));
}

QString CSequenceFormView::DatabaseText() const {
    return database_->text();
}
QString CSequenceFormView::ProteinMassText() const {
    return proteinMass_->text();
}
QString CSequenceFormView::AminoAcidsText() const {
    return aminoAcids_->text();
}

QStringList CSequenceFormView::StaticTexts() const {
    return {database_->text(), aminoAcids_->text(), proteinMass_->text()};
}

// Clears from row 1 to the last row, or row 1 alone when the grid has no rows, without changing
// the row count.
void CSequenceFormView::ClearProtein() {
    sequence_.clear();
    sequenceGrid_->ClearCells(
        CGXRange::cells(1, 1, std::max(1, sequenceGrid_->GetRowCount()), kSequenceGridColumns));
}

// Grows the grid to the highest row among the cells before writing, with updates held until all
// the cells are written.
void CSequenceFormView::WriteCells(const std::vector<SequenceCell>& cells) {
    int rows = 0;
    for (const SequenceCell& cell : cells) rows = std::max(rows, cell.row);
    GrowRows(rows);
    sequenceGrid_->LockUpdate(true);
    for (const SequenceCell& cell : cells)
        sequenceGrid_->SetValueRange(cell.row, cell.col, cell.text);
    sequenceGrid_->LockUpdate(false);
}

// The description is always shown; the labels and the sequence change only when the protein was
// found, so otherwise they keep the previous values.
void CSequenceFormView::ShowFoundProtein(const ProteinLookupResult& result) {
    referenceEdit_->setText(result.description);
    referenceEdit_->setCursorPosition(0);
    if (result.status != LookupStatus::Found) return;
    database_->setText(result.databaseText);
    proteinMass_->setText(result.massText);
    aminoAcids_->setText(result.aminoAcidText);
    sequence_ = result.record.sequence;
    GrowRows(SequenceGridRows(result.record.length));
    WriteCells(PlainSequenceCells(sequence_));
}

int CSequenceFormView::ResiduesPerLine(const QPrinter& printer) {
    return printer.pageLayout().orientation() == QPageLayout::Landscape ? kReportResiduesLandscape
                                                                        : kReportResiduesPortrait;
}

// Returns the number of pages printed, or 0 when printing could not start or end.
int CSequenceFormView::PrintReportLines(QPrinter& printer, const std::vector<ReportLine>& lines,
                                        const QString& footer) {
    QPainter painter;
    if (!BeginPrinting(painter, printer)) return 0;
    const int dpiX = printer.resolution();
    const int dpiY = printer.resolution();
    // Only this rectangle's size is used; the bands are laid out from the origin 0,0.
    const QRect paper = printer.pageLayout().paintRectPixels(dpiY);
    QFont regular(QStringLiteral("Courier"));
    regular.setStyleHint(QFont::TypeWriter);
    // A 10-point fixed-pitch font, so every residue advances by the same width.
    regular.setPixelSize(std::max(1, 10 * dpiY / 72));
    QFont bold = regular;
    bold.setWeight(QFont::Bold);
    painter.setFont(regular);
    const int lineHeight = std::max(1, painter.fontMetrics().height());
    const int charWidth = std::max(1, painter.fontMetrics().horizontalAdvance(QLatin1Char('M')));
    const ReportPage bands =
        LayOutReportPage(QRect(0, 0, paper.width(), paper.height()), dpiY, 3 * lineHeight);
    const QRect& header = bands.header;
    const QRect& footerRect = bands.footer;
    const QRect& body = bands.body;
    const int perPage = std::max(1, body.height() / lineHeight);
    // Pages round up: 130 lines at 60 per page give (130 + 59) / 60 = 3 pages; with no lines one
    // page still prints its header and footer.
    const int pages = std::max(1, static_cast<int>((lines.size() + perPage - 1) / perPage));
    const CZarDoc* doc = CZarDoc::GetDoc();
    for (int page = 0; page < pages; ++page) {
        if (page > 0) printer.newPage();
        if (doc) {
            doc->PrintPageHeader(painter, header, dpiX, dpiY);
            doc->PrintPageFooter(painter, footer, QString(), page + 1, pages, footerRect, dpiX,
                                 dpiY);
        }
        painter.setPen(Qt::black);
        int y = body.top() + painter.fontMetrics().ascent();
        const std::size_t first = static_cast<std::size_t>(page) * perPage;
        const std::size_t last = std::min(lines.size(), first + perPage);
        for (std::size_t i = first; i < last; ++i, y += lineHeight) {
            const ReportLine& line = lines[i];
            // Lines that are not residue lines print as one piece of text in the regular font.
            if (!line.residues) {
                painter.setFont(regular);
                painter.drawText(body.left(), y, line.text);
                continue;
            }
            int x = body.left();
            for (qsizetype k = 0; k < line.text.size(); ++k) {
                // A residue prints bold only where the bold flags reach and are set; a shorter
                // flag list leaves the rest regular.
                const bool strong =
                    static_cast<std::size_t>(k) < line.bold.size() && line.bold[std::size_t(k)];
                painter.setFont(strong ? bold : regular);
                painter.drawText(x, y, QString(line.text[k]));
                x += charWidth;
                // One blank character width follows every kResiduesPerCell residues, splitting the
                // line into groups.
                if ((k + 1) % kResiduesPerCell == 0) x += charWidth;
            }
        }
    }
    return EndPrinting(painter, printer) ? pages : 0;
}

}  // namespace zar
