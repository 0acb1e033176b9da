/*
 * Links a result view's look-up request to a background worker. StartSearch picks one of three
 * request builders by kind; each reads the view's result set and hit (or protein) on the calling
 * thread, builds a DatabaseLookupRequest and passes it to startWorker. The worker posts status
 * text, progress and a message for the user back to this dialog, and event() hands those to the
 * MessageMap. Each path sets the view's busy flag first and clears it on every failing return, so
 * a false from StartSearch leaves the view idle. SetRequest must come before StartSearch, or
 * StartSearch returns false.
 */
#include "databases/views/DatabaseStatusDlg.h"

#include "document/SearchHitRecord.h"
#include "document/SearchResults.h"
#include "document/hub/ZarDoc.h"
#include "platform/core/Status.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>

namespace zar {

CDatabaseStatusDlg::CDatabaseStatusDlg(QWidget* parent)
    : CDialogBase(kTemplateId, parent), CProgressBlock(*this, QStringLiteral("Database Status")) {
    AddControl(kStatusTextId, status_);
    AddControl(kProgressId, progress_);
    // The Cancel button is registered under id 2, the same id the Disulfide Bonds dialog gives its
    // Cancel button.
    AddControl(2, cancel_);

    messages_.on(dbmsg::StatusTextMessage(), [this](const Message& m) {
        if (const QString* text = m.payloadAs<QString>()) ShowStatusText(*text);
        return 0;
    });
    messages_.on(dbmsg::ProgressMessage(), [this](const Message& m) {
        // The progress value travels in the message's wParam.
        ShowProgress(static_cast<int>(m.wParam));
        return 0;
    });
    // The end of the look-up, posted next, deletes this dialog: the box is shown from the
    // application once this message is handled, so that it never waits inside a dialog that is
    // gone.
    messages_.on(dbmsg::TellUserMessage(), [](const Message& m) {
        // The Status is captured by value, so the queued call does not point into the message it
        // came from.
        if (const Status* status = m.payloadAs<Status>())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [told = *status] { ShowStatus(told); },
                Qt::QueuedConnection);
        return 0;
    });
}

CDatabaseStatusDlg::~CDatabaseStatusDlg() {
    // The worker posts to this dialog: it ends before the dialog does.
    worker_.reset();
}

bool CDatabaseStatusDlg::OnInitDialog() {
    // Each set-up of the window starts with empty progress and no cancellation.
    ResetProgress();
    cancelled_ = false;
    return CDialogBase::OnInitDialog();
}

void CDatabaseStatusDlg::Create() {
    EnsureInitialized();
    show();
}

void CDatabaseStatusDlg::Wait() {
    // When no look-up was ever started there is nothing to wait for.
    if (worker_) worker_->wait();
}

bool CDatabaseStatusDlg::event(QEvent* e) {
    // Messages posted by the worker are taken first; every other event goes to the base dialog.
    if (messages_.handleEvent(e)) return true;
    return CDialogBase::event(e);
}

void CDatabaseStatusDlg::reject() {
    // Closing alone would leave a long scan running unseen: the look-up stops at its next
    // entry and still reports its end, which deletes the dialog.
    cancelled_ = true;
    if (worker_) worker_->cancel();
    // The worker is only asked to stop here; it is destroyed with the dialog.
    CDialogBase::reject();
}

CSearchResults* CDatabaseStatusDlg::resultsOf(const CDatabaseLookupView* view) const {
    CZarDoc* doc = CZarDoc::GetDoc();
    // Without a document there is no result set, and the callers then treat the look-up as having
    // no hit.
    return doc ? doc->GetResultsOfKind(view->GetResultKind()) : nullptr;
}

bool CDatabaseStatusDlg::StartSearch(int kind) {
    // The kind is recorded before the view is checked, so GetSearchKind reports the last kind
    // asked for even when nothing starts.
    cancelled_ = false;
    searchKind_ = kind;
    CDatabaseLookupView* view = request_;
    if (!view) return false;
    switch (kind) {
        case kSearchBySequence:
            return SearchBySequenceThreadProc(view);
        case kSearchBySequencePosition:
            return SearchThreadProc(view);
        case kSearchByReference:
            return SearchByReferenceThreadProc(view);
        default:
            return false;
    }
}

const SearchHitRecord* CDatabaseStatusDlg::hitOf(CDatabaseLookupView* view,
                                                 const CSearchResults*& results) const {
    view->SetSearching(true);
    results = resultsOf(view);
    const SearchHitRecord* hit = results ? results->FindHit(view->GetLookupHit()) : nullptr;
    if (!hit) view->SetSearching(false);
    return hit;
}

bool CDatabaseStatusDlg::SearchBySequenceThreadProc(CDatabaseLookupView* view) {
    const CSearchResults* results = nullptr;
    const SearchHitRecord* hit = hitOf(view, results);
    if (!hit) return false;
    DatabaseLookupRequest request = LookupRequestForHit(*hit);
    const QString peptide = view->GetLookupPeptide();
    // An empty peptide from the view keeps the peptide that LookupRequestForHit took from the hit.
    if (!peptide.isEmpty()) request.peptide = peptide;
    return startWorker(view, CDatabaseLookupWorker::Kind::BySequence, *results, *hit, request);
}

bool CDatabaseStatusDlg::SearchThreadProc(CDatabaseLookupView* view) {
    const CSearchResults* results = nullptr;
    const SearchHitRecord* hit = hitOf(view, results);
    if (!hit) return false;
    DatabaseLookupRequest request = LookupRequestForHit(*hit);
    // The view's peptide is the one asked about, even when empty (the look-up says so).
    request.peptide = view->GetLookupPeptide();
    const QString reference = view->GetLookupReference();
    // Unlike the peptide, the reference is overridden only when the view gives one.
    if (!reference.isEmpty()) request.reference = reference;
    return startWorker(view, CDatabaseLookupWorker::Kind::BySequencePosition, *results, *hit,
                       request);
}

bool CDatabaseStatusDlg::SearchByReferenceThreadProc(CDatabaseLookupView* view) {
    view->SetSearching(true);
    const CSearchResults* results = resultsOf(view);
    const int protein = view->GetLookupProtein();
    const SearchHitRecord* hit = results ? ProteinLookupHit(*results, protein) : nullptr;
    const std::optional<DatabaseLookupRequest> request =
        hit ? LookupRequestForProtein(*results, protein) : std::nullopt;
    if (!request) {
        view->SetSearching(false);
        return false;
    }
    return startWorker(view, CDatabaseLookupWorker::Kind::ByReference, *results, *hit, *request);
}

bool CDatabaseStatusDlg::startWorker(CDatabaseLookupView* view, CDatabaseLookupWorker::Kind kind,
                                     const CSearchResults& results, const SearchHitRecord& hit,
                                     const DatabaseLookupRequest& request) {
    CDatabaseLookupWorker::Setup setup = LookupSetupFor(results, hit, view->GetReadingFrame());
    // FindLookupDatabase completes the setup with the database of the hit's own search.
    FindLookupDatabase(setup, request, results, hit);
    // A worker that is still busy is kept, together with the targets it was created with;
    // otherwise a new one is made for this view's results window and owner, with this dialog as
    // the target of its status messages.
    if (!worker_ || !worker_->isBusy())
        worker_ = std::make_unique<CDatabaseLookupWorker>(
            CDatabaseLookupWorker::Targets{view->GetResultsWindow(), this, view->GetLookupOwner()});
    if (!worker_->start(kind, std::move(setup), request)) {
        // A refused start clears the busy flag that the request builder set.
        view->SetSearching(false);
        return false;
    }
    return true;
}

}  // namespace zar
