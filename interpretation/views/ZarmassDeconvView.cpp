/*
 * The deconvoluted pane rebuilds on scan-range, result-refill, display-setting and layout hints.
 * Each rebuild copies the document transform's deconvoluted peaks, scan time, scan number and
 * filter text. A left-button release picks the most intense peak within a zoom-dependent
 * half-width and sends that peak's position to the open deconvolution sheet.
 */
#include "interpretation/views/ZarmassDeconvView.h"

#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/ZarmassSheetTarget.h"
#include "interpretation/ZarmassTransform.h"
#include "spectrumviews/views/PaneSupport.h"

#include <algorithm>

namespace zar {

CZarmassDeconvView::CZarmassDeconvView(QWidget* parent)
    : CZarmassPlotView(QStringLiteral("No processed spectral data available"), parent) {
    setObjectName(QStringLiteral("CZarmassDeconvView"));
}

bool CZarmassDeconvView::RebuildsOn(int hint) const {
    return hint == kHintScanRange || hint == kHintRefillResults || hint == kHintDisplaySettings ||
           hint == kHintZarmassLayout;
}

bool CZarmassDeconvView::FillSpectrum(CVXSpec& spectrum) {
    CZarDoc* doc = GetDocument();
    const CZarmassTransform* engine = doc ? doc->GetZarmassTransform() : nullptr;
    // With no engine, or a transform without deconvoluted peaks, nothing is filled and false is
    // returned.
    if (!engine || engine->GetDeconvolutedPeaks().empty()) return false;
    TakePeaks(spectrum, engine->GetDeconvolutedPeaks());
    spectrum.header.data.dRT = engine->GetScanTime();
    spectrum.header.data.nScanNumber = engine->GetScanNumber();
    spectrum.filter.FilterString(engine->GetFilterText());
    return true;
}

double CZarmassDeconvView::PickHalfWidth() const {
    const CVXSpecDisplay& d = Display();
    // Zoomed examples: 10000 to 12000 u gives 0.1 × 2000 = 200 u, and a 20 u span gives max(3, 2)
    // = 3 u.
    if (d.xZoomed) return std::max(kZoomedMinimum, kZoomedShare * (d.xEnd - d.xStart));
    const CVXSpectrumHeaderData& h = Spectrum().header.data;
    // Unzoomed examples: 5000 to 20000 u gives 0.0025 × 15000 = 37.5 u, and a 2000 u span gives
    // max(10, 5) = 10 u.
    return std::max(kFullMinimum, kFullShare * (h.dHighMass - h.dLowMass));
}

void CZarmassDeconvView::OnSpecLButtonUp(bool, double mass, double) {
    const int i = MostIntensePeakWithin(mass, PickHalfWidth());
    // A release with no peak inside the window does nothing; the valid flag and the intensity are
    // not used.
    if (i < 0) return;
    // The sheet receives the found peak's position, not the clicked mass.
    if (CZarmassSheetTarget* sheet = OpenZarmassSheet())
        sheet->SetSelectedMass(Spectrum().peaks[static_cast<std::size_t>(i)].dPosition);
}

}  // namespace zar
