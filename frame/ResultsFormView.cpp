/*
 * Holds the shared parts of the results window's form views: each view tells its host when its
 * title changes, report printing gets a dialog and a page layout, and a registry maps each results
 * view type to the maker of its form view.
 */
#include "frame/ResultsFormView.h"

#include "platform/gui/PrintJob.h"

#include <QPrinter>

#include <map>

namespace zar {
namespace {

std::map<ResultsViewType, ResultsFormViewMaker>& Makers() {
    static std::map<ResultsViewType, ResultsFormViewMaker> makers;
    return makers;
}

}  // namespace

CResultsFormView::CResultsFormView(CResultsFormHost* owner, QWidget* parent)
    : QWidget(parent), owner_(owner) {}

void CResultsFormView::SetTitle(const QString& title) {
    title_ = title;
    // The owner may be null; when there is one, it takes the new title up.
    if (owner_) owner_->UpdateTitle();
}

bool ChooseReportPrinter(QPrinter& printer, QWidget* parent, const QString& documentName) {
    // The program's print dialog: a pipe or a device typed as the file's name is refused at once,
    // without opening it.
    PrintDialogOptions options;
    options.pageRanges = false;
    return ShowPrintDialog(printer, parent, documentName, options);
}

ReportPage LayOutReportPage(const QRect& paper, int dpi, int band) {
    // Example: at dpi 600 the margins are 150 pixels, and with band 100 the body runs from the
    // pixel after the header to the pixel before the footer.
    const QRect inside = paper.adjusted(dpi / 4, dpi / 4, -dpi / 4, -dpi / 4);
    ReportPage p;
    p.header = QRect(inside.left(), inside.top(), inside.width(), band);
    p.footer = QRect(inside.left(), inside.bottom() - band, inside.width(), band);
    p.body = QRect(inside.left(), p.header.bottom() + 1, inside.width(),
                   p.footer.top() - p.header.bottom() - 1);
    return p;
}

void RegisterResultsFormView(ResultsViewType viewType, ResultsFormViewMaker maker) {
    // A second registration for a type replaces the first.
    Makers()[viewType] = std::move(maker);
}

ResultsFormViewMaker FindResultsFormView(ResultsViewType viewType) {
    const auto it = Makers().find(viewType);
    return it == Makers().end() ? ResultsFormViewMaker() : it->second;
}

}  // namespace zar
