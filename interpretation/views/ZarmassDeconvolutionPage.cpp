/*
 * The Deconvolution page runs a parent-ion transform on a background worker, then calculations on
 * masses picked from its result. Deconvolute checks the fields, reads the scan, stages a new
 * CZarmassTransform and hands its job to the worker; progress and completion come back as messages
 * through receiver_. A finished transform is adopted into the document's engine and the Select
 * Peak(s) dialog opens. That dialog's OK starts a selected-peaks job on the engine, and the job's
 * completion marks the transform done and re-enables the sheet's buttons. Average and Convolute
 * then run synchronously through calculateOnPicked, while running_, staged_, dropResult_ and
 * calculationsBefore_ carry each run's state from its start to its done message.
 */
#include "interpretation/views/ZarmassDeconvolutionPage.h"

#include "interpretation/views/SelectPeaksDlg.h"
#include "interpretation/views/ZarmassPropertySheet.h"

#include "document/hub/ZarDoc.h"
#include "interpretation/ZarmassScanReader.h"
#include "interpretation/ZarmassTransform.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace zar {

namespace {

// Step sizes in u, indexed by the radio buttons' ids 0 to 3; the default stepIndex_ of 2 selects
// 1.0.
constexpr double kMassSteps[] = {0.1, 0.25, 1.0, 10.0};

const QString kNoPeaksInLimits =
    QStringLiteral("No peak of the spectrum lies within the m/z limits of the original spectrum.");

// Returns null when no document is open, and callers then skip their work.
CZarmassTransform* DocumentTransform() {
    CZarDoc* doc = CZarDoc::GetDoc();
    return doc ? doc->GetZarmassTransform() : nullptr;
}

}  // namespace

CZarmassDeconvolutionPage::CZarmassDeconvolutionPage(CZarmassPropertySheet* sheet)
    : CZarmassPageBase(kTemplateId, QStringLiteral("Deconvolution"), sheet,
                       IDC_ZARMASS_DECONV_COLOUR),
      deconvoluted_(new CDoubleRangeEditCtrl(this)),
      step_(new QButtonGroup(this)),
      deconvolute_(MakeButton(IDC_ZARMASS_DECONVOLUTE, QStringLiteral("&Deconvolute"))),
      average_(MakeButton(IDC_ZARMASS_AVERAGE, QStringLiteral("&Average"))),
      convolute_(MakeButton(IDC_ZARMASS_CONVOLUTE, QStringLiteral("&Convolute"))),
      progress_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Cance&l"), this)),
      receiver_(new MessageReceiver(this)),
      worker_(receiver_) {
    // The edit is bound to massLow_ and massHigh_ (5000 to 20000 u at first) within kEditLower to
    // kEditUpper.
    deconvoluted_->Initialize(massLow_, massHigh_, kEditLower, kEditUpper, 2);
    AddControl(IDC_ZARMASS_DECONVOLUTED, deconvoluted_);
    const struct {
        int id;
        const char* text;
    } steps[] = {{IDC_ZARMASS_STEP_01, "0&.1"},
                 {IDC_ZARMASS_STEP_025, "0.&25"},
                 {IDC_ZARMASS_STEP_1, "&1"},
                 {IDC_ZARMASS_STEP_10, "1&0"}};
    auto* stepRow = new QHBoxLayout;
    // The button ids follow the order of kMassSteps, so the index that DDX_Radio exchanges selects
    // the step directly.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(steps[i].text), this);
        step_->addButton(radio, i);
        AddControl(steps[i].id, radio);
        stepRow->addWidget(radio);
    }
    stepRow->addStretch(1);
    auto* stepBox = new QWidget(this);
    stepBox->setLayout(stepRow);
    stepRow->setContentsMargins(0, 0, 0, 0);

    auto* form = new QGridLayout;
    AddFormRow(form, 0, QStringLiteral("&Original spectrum:"), OriginalEdit(), TrackBox());
    AddFormRow(form, 1, QStringLiteral("Deconvolu&ted spectrum:"), deconvoluted_);
    AddFormRow(form, 2, QStringLiteral("Adduct &ion mass (u):"), AdductCombo());
    AddFormRow(form, 3, QStringLiteral("Mass step size (u):"), stepBox);
    AddFormRow(form, 4, QStringLiteral("&Width (mmu):"), WidthEdit());
    QVBoxLayout* layout = LayOutPage(form, {deconvolute_, average_, convolute_});
    auto* run = new QHBoxLayout;
    progress_->setRange(0, 100);
    progress_->setObjectName(QStringLiteral("TransformProgress"));
    run->addWidget(progress_, 1);
    run->addWidget(cancel_);
    layout->addLayout(run);
    // The progress bar and Cancel are visible only during a run: startJob shows them and endRun
    // hides them.
    progress_->hide();
    cancel_->hide();

    connect(deconvolute_, &QPushButton::clicked, this, [this] { OnDeconvolute(); });
    connect(average_, &QPushButton::clicked, this, [this] { OnAverage(); });
    connect(convolute_, &QPushButton::clicked, this, [this] { OnConvolute(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancelTransform(); });
    // The worker's progress, done and no-peaks messages reach the page through receiver_'s message
    // map, and each handler returns 0.
    MessageMap& m = receiver_->messageMap();
    m.on(kMsgZarmassProgress, [this](const Message& msg) {
        onProgress(msg);
        return 0;
    });
    m.on(kMsgZarmassTransformDone, [this](const Message& msg) {
        onTransformDone(msg);
        return 0;
    });
    m.on(kMsgZarmassSelectedDone, [this](const Message& msg) {
        onSelectedDone(msg);
        return 0;
    });
    m.on(kMsgZarmassNoPeaksInRange, [](const Message&) {
        ZarMessageBox(kNoPeaksInLimits);
        return 0;
    });
    // Average and Convolute work on a transform: none has run yet.
    average_->setEnabled(false);
    convolute_->setEnabled(false);
}

CZarmassDeconvolutionPage::~CZarmassDeconvolutionPage() {
    // Cancel, then Wait, so the worker has stopped before the page's members are destroyed.
    worker_.Cancel();
    worker_.Wait();
}

bool CZarmassDeconvolutionPage::OnInitDialog() {
    CZarmassPageBase::OnInitDialog();
    return true;
}

void CZarmassDeconvolutionPage::DoDataExchange(CDataExchange& dx) {
    CZarmassPageBase::DoDataExchange(dx);
    // Only when saving is the edited range read into deconvLow_ and deconvHigh_; the radio index
    // is exchanged in both directions.
    if (dx.IsSaving())
        ExchangeRange(dx, deconvoluted_, massLow_, massHigh_, deconvLow_, deconvHigh_);
    DDX_Radio(dx, step_, stepIndex_);
}

void CZarmassDeconvolutionPage::SetSelectedMass(double mass) {
    CZarmassPageBase::SetSelectedMass(mass);
    // ValueCount is read after the base class has listed the mass, so the first pick enables OK.
    if (selectPeaks_) selectPeaks_->EnableOK(ValueCount() > 0);
}

void CZarmassDeconvolutionPage::EnableCalculation(int n) {
    if (selectPeaks_) selectPeaks_->EnableOK(n != 0);
    // Average and Convolute work on the listed masses: with none they have nothing to do. They
    // come back with the first mass once a transform was accepted.
    if (IsTransformRunning()) return;
    // Example: one listed mass with a selected transform already accepted turns both buttons on;
    // an empty list or an unfinished transform turns them off.
    const CZarmassTransform* engine = DocumentTransform();
    const bool ready = n > 0 && engine && engine->IsTransformDone();
    average_->setEnabled(ready);
    convolute_->setEnabled(ready);
}

void CZarmassDeconvolutionPage::EnableButtons(bool enable) {
    deconvolute_->setEnabled(enable);
    average_->setEnabled(enable);
    convolute_->setEnabled(enable);
}

bool CZarmassDeconvolutionPage::FillParams(ZarmassParams& params) {
    if (!ReadParams(params)) return false;
    params.massLow = deconvLow_;
    params.massHigh = deconvHigh_;
    // An index outside 0 to 3, as when no radio button is checked, falls back to 1.0 u.
    params.massStep = stepIndex_ >= 0 && stepIndex_ < 4 ? kMassSteps[stepIndex_] : 1.0;
    return true;
}

// ---- the transform ----------------------------------------------------------------------

void CZarmassDeconvolutionPage::OnDeconvolute() {
    // A click while a job runs is ignored.
    if (IsTransformRunning()) return;
    ZarmassWaitCursor wait;
    // Every field is checked before anything is read or transformed.
    ZarmassParams params;
    if (!FillParams(params) || !Sheet()->ApplySmoothingSettings()) return;
    ZarmassSpectrum spectrum;
    std::vector<PeakRecord> peaks;
    if (!ReadCurrentSpectrum(true, spectrum, peaks)) return;
    // The engine's spectrum and result stay until the new transform has finished.
    staged_ = std::make_unique<CZarmassTransform>(receiver_);
    // A failed preparation discards the staged engine and shows the reason; no job is started.
    if (const Status prepared = staged_->PrepareTransform(params, peaks, spectrum.scan);
        !prepared.ok()) {
        staged_.reset();
        ShowStatus(prepared);
        return;
    }
    // Remembers whether Average and Convolute were on, so that endRun can give them back after the
    // run.
    calculationsBefore_ = average_->isEnabled();
    startJob(staged_->MakeTransformJob());
}

void CZarmassDeconvolutionPage::StartSelectedTransform() {
    CZarmassTransform* engine = DocumentTransform();
    if (IsTransformRunning() || !engine) return;
    ZarmassParams params;
    if (!FillParams(params)) return;
    // An empty optional means the engine made no job, and nothing starts.
    const std::optional<ZarmassTransformJob> job = engine->MakeSelectedJob(params);
    if (!job) return;
    calculationsBefore_ = average_->isEnabled();
    startJob(*job);
}

void CZarmassDeconvolutionPage::startJob(const ZarmassTransformJob& job) {
    // If the worker does not start the job, the page's state is left unchanged.
    if (!worker_.Start(job)) return;
    running_ = true;
    EnableButtons(false);
    progress_->setValue(0);
    progress_->show();
    // Cancel is re-enabled because OnCancelTransform turns it off for the rest of a run.
    cancel_->setEnabled(true);
    cancel_->show();
}

void CZarmassDeconvolutionPage::OnCancelTransform() {
    if (!IsTransformRunning()) return;
    worker_.Cancel();
    // Disabling Cancel means the request is made once; running_ stays true until a done message
    // reaches endRun.
    cancel_->setEnabled(false);
}

void CZarmassDeconvolutionPage::DropRunningTransform() {
    // The peak choice and the calculations work on the replaced run's transform, which is gone.
    if (selectPeaks_) selectPeaks_->hide();
    // Cleared before stopping, so the next endRun leaves Average and Convolute off.
    calculationsBefore_ = false;
    average_->setEnabled(false);
    convolute_->setEnabled(false);
    if (!IsTransformRunning()) return;
    // The stopped job's done message may still arrive, and dropResult_ makes its handler discard
    // it.
    dropResult_ = true;
    worker_.Cancel();
    // Waiting first ensures the worker has stopped before staged_ is released.
    worker_.Wait();
    staged_.reset();
}

void CZarmassDeconvolutionPage::onProgress(const Message& m) {
    // Kind 1 carries a percentage in lParam, clamped so that 130 shows as 100; other kinds are
    // ignored.
    if (m.wParam == 1) progress_->setValue(std::clamp(static_cast<int>(m.lParam), 0, 100));
}

void CZarmassDeconvolutionPage::endRun() {
    // Joining the worker here lets IsTransformRunning turn false together with running_.
    worker_.Wait();
    running_ = false;
    progress_->hide();
    cancel_->hide();
    deconvolute_->setEnabled(true);
    average_->setEnabled(calculationsBefore_);
    convolute_->setEnabled(calculationsBefore_);
}

void CZarmassDeconvolutionPage::onTransformDone(const Message& m) {
    endRun();
    // std::exchange reads and clears the flag in one step, so exactly one dropped run's message is
    // discarded.
    if (std::exchange(dropResult_, false)) return;
    const auto* result = m.payloadAs<ZarmassTransformResult>();
    CZarmassTransform* engine = DocumentTransform();
    // The staged preparation and its result are handed to the document's engine; staged_ is
    // released whether or not they are taken.
    const bool taken = result && engine && staged_ && engine->AdoptTransform(*staged_, *result);
    staged_.reset();
    if (!taken) return;
    // The transform stays not done until the selected-peaks run ends, so EnableCalculation keeps
    // Average and Convolute off meanwhile.
    engine->SetTransformDone(false);
    // Average and Convolute wait for the Select Peak(s) dialog's OK.
    average_->setEnabled(false);
    convolute_->setEnabled(false);
    PostToOwner(kMsgZarmassUpdated, 1, 1);
    Sheet()->SetMwText(QStringLiteral("Avg MW:"));
    showSelectPeaks();
}

void CZarmassDeconvolutionPage::onSelectedDone(const Message& m) {
    endRun();
    if (std::exchange(dropResult_, false)) return;
    const auto* result = m.payloadAs<ZarmassTransformResult>();
    CZarmassTransform* engine = DocumentTransform();
    // A refused result leaves the transform not done, with the buttons as endRun set them.
    if (!result || !engine || !engine->AcceptTransform(*result)) return;
    // Once the transform is marked done, EnableCalculation can turn Average and Convolute on when
    // a mass is listed.
    engine->SetTransformDone(true);
    Sheet()->EnableDeconvolutionButtons();
    PostToOwner(kMsgZarmassUpdated, 1, 1);
}

void CZarmassDeconvolutionPage::showSelectPeaks() {
    if (!selectPeaks_) {
        // Created once with the sheet as owner; the QPointer becomes null if the dialog is
        // destroyed.
        selectPeaks_ = new CSelectPeaksDlg(Sheet());
        selectPeaks_->EnsureInitialized();
    }
    // OK opens enabled only when masses are already listed.
    selectPeaks_->EnableOK(CountValues() > 0);
    selectPeaks_->show();
    selectPeaks_->raise();
}

// ---- calculations on the picked masses --------------------------------------------------

void CZarmassDeconvolutionPage::calculateOnPicked(
    ZarmassParams& params, const std::function<void(CZarmassTransform&)>& calculate) {
    CZarmassTransform* engine = DocumentTransform();
    // Nothing runs while a transform job is active or when no document engine exists.
    if (!engine || IsTransformRunning()) return;
    if (!FillParams(params)) return;
    ZarmassWaitCursor wait;
    // All three buttons go off for the synchronous calculation and all come back on afterwards,
    // whatever their state before.
    EnableButtons(false);
    engine->SetTransformDone(true);
    engine->SetComponentColour(Colour(), AppendChosen());
    // The masses that FillParams listed in params become the engine's input.
    engine->SetInputFromTransform(params);
    calculate(*engine);
    EnableButtons(true);
}

void CZarmassDeconvolutionPage::OnAverage() {
    ZarmassParams params;
    calculateOnPicked(params, [this](CZarmassTransform& engine) {
        engine.CalculateFromSelectedMass();
        PostToOwner(kMsgZarmassUpdated, 1, 1);
        PostToOwner(kMsgZarmassClear);
        // A failed fit shows no weight, not the last good one.
        Sheet()->SetMwText(AverageMwText(engine));
        if (engine.HasMW()) ReportLabels(engine);
    });
}

void CZarmassDeconvolutionPage::OnConvolute() {
    ZarmassParams params;
    // params is captured by reference, and FillParams has filled it before calculate runs, so
    // mz[0] is the first listed mass. Example: with 12345.678 listed first, the text reads "Avg
    // MW: 12345.68".
    calculateOnPicked(params, [this, &params](CZarmassTransform& engine) {
        engine.IdentifyFromSelectedMass();
        PostToOwner(kMsgZarmassUpdated, 1, 0);
        PostToOwner(kMsgZarmassClear);
        Sheet()->SetMwText(params.count > 0 ? QCFormat("Avg MW: %.2lf", params.mz[0])
                                            : QStringLiteral("Avg MW:"));
    });
}

}  // namespace zar
