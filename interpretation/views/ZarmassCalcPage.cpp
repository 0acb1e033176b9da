/*
 * The Calculation page lays out the shared form rows and three buttons, whose enabling follows the
 * number of listed m/z values. Each button runs calculate in its own mode. calculate checks the
 * fields and the smoothing settings, reads the current scan's peaks, feeds them to the document's
 * deconvolution engine and shows the engine's status. Only when calculate returns true does finish
 * run: it recolours the component, posts a clear, and writes the average-MW text and the labels to
 * the sheet.
 */
#include "interpretation/views/ZarmassCalcPage.h"

#include "interpretation/views/ZarmassPropertySheet.h"

#include "document/hub/ZarDoc.h"
#include "interpretation/ZarmassDeconvolution.h"
#include "interpretation/ZarmassScanReader.h"
#include "platform/controls/NumericEditCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

namespace zar {

CZarmassCalcPage::CZarmassCalcPage(CZarmassPropertySheet* sheet)
    : CZarmassPageBase(kTemplateId, QStringLiteral("Calculation"), sheet, IDC_ZARMASS_CALC_COLOUR),
      automatic_(MakeButton(IDC_ZARMASS_AUTOMATIC, QStringLiteral("&Automatic"))),
      manual_(MakeButton(IDC_ZARMASS_MANUAL, QStringLiteral("&Manual"))),
      convolute_(MakeButton(IDC_ZARMASS_CONVOLUTE, QStringLiteral("&Convolute"))) {
    auto* form = new QGridLayout;
    AddFormRow(form, 0, QStringLiteral("&Original spectrum:"), OriginalEdit(), TrackBox());
    AddFormRow(form, 1, QStringLiteral("Adduct &ion mass (u):"), AdductCombo());
    AddFormRow(form, 2, QStringLiteral("&Width (mmu):"), WidthEdit());
    LayOutPage(form, {automatic_, manual_, convolute_});
    connect(automatic_, &QPushButton::clicked, this, [this] { OnAutomatic(); });
    connect(manual_, &QPushButton::clicked, this, [this] { OnManual(); });
    connect(convolute_, &QPushButton::clicked, this, [this] { OnConvolute(); });
    // With a count of 0 all three buttons start off.
    EnableCalculation(0);
}

bool CZarmassCalcPage::OnInitDialog() {
    CZarmassPageBase::OnInitDialog();
    // Recounting here lets values listed before the page opened enable the buttons.
    EnableCalculation(CountValues());
    return true;
}

void CZarmassCalcPage::EnableCalculation(int n) {
    // Example: with 1 value only Convolute is on; with 3, Automatic and Manual are on and
    // Convolute is off.
    automatic_->setEnabled(n >= 2);
    manual_->setEnabled(n >= 2);
    convolute_->setEnabled(n == 1);
}

bool CZarmassCalcPage::calculate(int mode) {
    // Every field is checked before anything is read or calculated.
    ZarmassParams params;
    if (!ReadParams(params) || !Sheet()->ApplySmoothingSettings()) return false;
    ZarmassSpectrum spectrum;
    std::vector<PeakRecord> peaks;
    if (!ReadCurrentSpectrum(false, spectrum, peaks)) return false;
    // This notice is posted before the engine is looked up, so it goes out even when the document
    // has no engine and calculate returns false.
    PostToOwner(kMsgZarmassCalculated, 3, 0);
    CZarDoc* doc = CZarDoc::GetDoc();
    CZarmassDeconvolution* engine = doc ? doc->GetZarmassDeconvolution() : nullptr;
    if (!engine) return false;
    engine->SetInputPeaks(params, peaks, spectrum.scan);
    // The status is shown whatever the engine returns, and calculate still returns true, so finish
    // runs after a failed fit too.
    ShowStatus(engine->CalculateMW(mode));
    return true;
}

void CZarmassCalcPage::finish(int mode) {
    CZarDoc* doc = CZarDoc::GetDoc();
    CZarmassDeconvolution* engine = doc ? doc->GetZarmassDeconvolution() : nullptr;
    if (!engine) return;
    PostToOwner(kMsgZarmassClear);
    engine->SetComponentColour(Colour(), AppendChosen());
    if (mode == kZarmassModeConvolute) {
        // Convolute fits no weight: the text is the bare label and the labels are reported without
        // a HasMW check.
        Sheet()->SetMwText(QStringLiteral("Avg MW:"));
        ReportLabels(*engine);
        return;
    }
    // A failed fit shows no weight, not the last good one.
    Sheet()->SetMwText(AverageMwText(*engine));
    if (engine->HasMW()) ReportLabels(*engine);
}

void CZarmassCalcPage::OnAutomatic() {
    // The wait cursor covers both calculate and finish.
    ZarmassWaitCursor wait;
    if (calculate(kZarmassModeAutomatic)) finish(kZarmassModeAutomatic);
}

void CZarmassCalcPage::OnManual() {
    ZarmassWaitCursor wait;
    if (calculate(kZarmassModeManual)) finish(kZarmassModeManual);
}

void CZarmassCalcPage::OnConvolute() {
    ZarmassWaitCursor wait;
    if (calculate(kZarmassModeConvolute)) finish(kZarmassModeConvolute);
}

}  // namespace zar
