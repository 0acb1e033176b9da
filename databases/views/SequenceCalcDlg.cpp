/*
 * The Sequence Calculator: a typed sequence becomes an ion spectrum shown in a plot control. The
 * constructor builds the layout and registers the controls by id for data exchange. OnInitDialog
 * creates the plot control once and clears the sequence. Update reads the controls through
 * DoDataExchange, builds the spectrum with BuildSequenceIonSpectrum, fills the labels and calls
 * showPeaks, which fills spectrum_ and then passes the peaks, header, style and axes to the
 * control. Each group of control calls runs inside Guarded, which logs a CComError and ends only
 * that group.
 */
#include "databases/views/SequenceCalcDlg.h"

#include "frame/ProgramHelp.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "platform/com/ComError.h"
#include "platform/core/Log.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

// Points into the QString's own UTF-16 buffer, so the string must live until the call returns;
// that is why the callers keep named strings such as none, x and y.
LPCWSTR Wide(const QString& text) {
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

// A failing control call ends the step and is logged; the dialog stays usable.
template <class F>
void Guarded(const char* what, F&& step) {
    // Only CComError is caught; a failing call skips the rest of the step, and any other exception
    // passes through.
    try {
        step();
    } catch (const CComError& e) {
        LogLine(QStringLiteral("Sequence Calculator: %1 failed: %2")
                    .arg(QLatin1String(what), QString::fromLocal8Bit(e.what())));
    }
}

}  // namespace

CSequenceCalcDlg::CSequenceCalcDlg(QWidget* parent) : CDialogBase(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("Sequence Calculator"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Sequence:"), this), 0, 0);
    sequenceEdit_ = new QLineEdit(this);
    // Every character typed stays, up to the limit: one without a residue mass (a flanking
    // residue's dot, J, U) weighs nothing but counts in the length and makes its peaks.
    sequenceEdit_->setMaxLength(kMaxSequence);
    top->addWidget(sequenceEdit_, 0, 1, 1, 3);
    weight_ = new QLabel(QStringLiteral("Weight:"), this);
    length_ = new QLabel(QStringLiteral("Length:"), this);
    averageMass_ = new QLabel(QStringLiteral("Average Mass:"), this);
    top->addWidget(weight_, 1, 1);
    top->addWidget(length_, 1, 2);
    top->addWidget(averageMass_, 1, 3);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(2, 1);
    top->setColumnStretch(3, 1);

    auto* ions = new QGroupBox(QStringLiteral("Ions:"), this);
    auto* ionRow = new QHBoxLayout(ions);
    checkA_ = new QCheckBox(QStringLiteral("&A"), ions);
    checkB_ = new QCheckBox(QStringLiteral("&B"), ions);
    checkY_ = new QCheckBox(QStringLiteral("&Y"), ions);
    ionRow->addWidget(checkA_);
    ionRow->addWidget(checkB_);
    ionRow->addWidget(checkY_);
    auto* mass = new QGroupBox(QStringLiteral("Mass type:"), this);
    auto* massRow = new QHBoxLayout(mass);
    auto* average = new QRadioButton(QStringLiteral("A&verage"), mass);
    auto* mono = new QRadioButton(QStringLiteral("&Monoisotopic"), mass);
    massRow->addWidget(average);
    massRow->addWidget(mono);
    massGroup_ = new QButtonGroup(this);
    massGroup_->addButton(average, 0);
    massGroup_->addButton(mono, 1);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* update =
        buttons->addButton(QStringLiteral("&Update"), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    // Update is the default button, so Enter recalculates.
    update->setDefault(true);
    connect(update, &QPushButton::clicked, this, &CSequenceCalcDlg::OnUpdate);
    // Close only hides the dialog through reject; the calculator object remains.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowContextHelp(this, kTemplateId); });

    auto* choices = new QHBoxLayout;
    choices->addWidget(ions);
    choices->addWidget(mass);
    choices->addStretch(1);
    auto* upper = new QHBoxLayout;
    auto* fields = new QVBoxLayout;
    fields->addLayout(top);
    fields->addLayout(choices);
    upper->addLayout(fields, 1);
    upper->addWidget(buttons);
    layout->addLayout(upper);

    plotArea_ = new QWidget(this);
    plotArea_->setMinimumSize(kPlotRight - kPlotLeft, kPlotBottom - kPlotTop);
    plotArea_->setLayout(new QVBoxLayout);
    plotArea_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plotArea_, 1);

    // The buttons are registered under ids 1, 2 and 9, and the tooltip below finds Update through
    // id 1.
    AddControl(kSequenceId, sequenceEdit_);
    AddControl(kWeightId, weight_);
    AddControl(kLengthId, length_);
    AddControl(kAverageMassId, averageMass_);
    AddControl(kShowAId, checkA_);
    AddControl(kShowBId, checkB_);
    AddControl(kShowYId, checkY_);
    AddControl(kAverageId, average);
    AddControl(kMonoisotopicId, mono);
    AddControl(1, update);
    AddControl(2, close);
    AddControl(9, help);
    SetToolTipText(1, QStringLiteral("Accept changes"));
    display_.style = CVXSpecDisplay::kStick;
}

CSequenceCalcDlg::~CSequenceCalcDlg() {
    // The plot control is destroyed explicitly before its owner goes.
    if (control_) control_->Destroy();
}

// The parent argument is not used.
void CSequenceCalcDlg::Create(QWidget*) {
    EnsureInitialized();
}

bool CSequenceCalcDlg::OnInitDialog() {
    // The control is created only once. If Create fails, controlCreated_ is still set, so there is
    // no retry, control_ stays null and showPeaks only fills spectrum_. A failed setup is logged,
    // but the control is still added and kept.
    if (!controlCreated_) {
        auto control = std::make_unique<CSpec>();
        if (control->Create(plotArea_, QRect(0, 0, kPlotRight - kPlotLeft, kPlotBottom - kPlotTop),
                            0)) {
            Guarded("setting up the plot", [&] {
                control->Call(&ISpec::Initialize);
                control->Call(&ISpec::put_NoDataText,
                              Wide(QStringLiteral("No spectral data available")));
            });
            plotArea_->layout()->addWidget(control.get());
            control->RedrawControl();
            control_ = std::move(control);
        }
        controlCreated_ = true;
    }
    // Each initialisation empties the sequence and writes it and the choices back to the controls.
    sequence_.clear();
    UpdateData(false);
    return true;
}

void CSequenceCalcDlg::DoDataExchange(CDataExchange& dx) {
    // massType_ is the checked button's id in the group: 0 for Average and 1 for Monoisotopic.
    DDX_Radio(dx, massGroup_, massType_);
    DDX_Text(dx, sequenceEdit_, sequence_, kMaxSequence);
    DDX_Check(dx, checkA_, showA_);
    DDX_Check(dx, checkB_, showB_);
    DDX_Check(dx, checkY_, showY_);
}

void CSequenceCalcDlg::OnUpdate() {
    // Stops when reading the controls fails.
    if (!UpdateData(true)) return;
    if (sequence_.isEmpty()) {
        // The mass per residue and the plot keep what they show.
        weight_->clear();
        length_->clear();
        return;
    }
    SequenceIonChoice choice;
    choice.monoisotopic = massType_ == 1;
    choice.a = showA_ != 0;
    choice.b = showB_ != 0;
    choice.y = showY_ != 0;
    ions_ = BuildSequenceIonSpectrum(sequence_, choice);
    weight_->setText(QStringLiteral("Weight: %1").arg(ions_.weight, 0, 'f', 2));
    length_->setText(QStringLiteral("Length: %1").arg(ions_.length));
    averageMass_->setText(QStringLiteral("Average mass: %1").arg(ions_.residueAverage, 0, 'f', 2));
    showPeaks();
}

void CSequenceCalcDlg::showPeaks() {
    // spectrum_ is rebuilt on every update, even without a control, as one segment that holds all
    // the peaks at scan 1 and time 1.0.
    spectrum_.Empty();
    CVXSpectrumHeaderData& h = spectrum_.header.data;
    h.nScanNumber = 1;
    h.dRT = 1.0;
    h.dTIC = ions_.intensitySum;
    h.dMinPeakIntensity = 0.0;
    h.dMinPeakMass = 0.0;
    h.dBasePeakIntensity = ions_.baseIntensity;
    h.dBasePeakMass = ions_.baseMz;
    h.dLowMass = ions_.xMin;
    h.dHighMass = ions_.xMax;
    *spectrum_.GetMassRange(0) = CVX_MassRange{ions_.xMin, ions_.xMax};
    spectrum_.segmentSizes = {static_cast<int>(ions_.peaks.size())};
    for (const SequenceIonPeak& p : ions_.peaks)
        spectrum_.peaks.push_back({p.mz, p.intensity, 0.0f, 0});
    // Without a live control there is nothing to draw.
    if (!control_ || !control_->Interface()) return;

    Guarded("drawing the spectrum", [&] {
        CSpec& c = *control_;
        std::vector<VXPlot_DataPeak> peaks;
        peaks.reserve(ions_.peaks.size());
        // The control gets its own copy of the peaks in its own peak type.
        for (const SequenceIonPeak& p : ions_.peaks) peaks.push_back({p.mz, p.intensity, 0.0f, 0});
        std::int32_t size = static_cast<std::int32_t>(peaks.size());
        VXPlot_MassRange range{ions_.xMin, ions_.xMax};
        c.Call(&ISpec::SetPeakData, &size, &range, 1, peaks.data(), size);
        const QString none;
        c.Call(&ISpec::put_FileName, Wide(none));
        VXPlot_SpectrumHeader header;
        // The header is copied byte for byte, so both header types must keep the same layout.
        static_assert(sizeof(header) == sizeof(spectrum_.header.data));
        std::memcpy(&header, &spectrum_.header.data, sizeof(header));
        c.Call(&ISpec::SetScanHeader, &header, 0);
        VXPlot_SpecStyle style{};
        // The stick style is always used here, whatever display_.style holds.
        style.eStyle = static_cast<VXPlot_SpecPlotStyle>(CVXSpecDisplay::kStick);
        style.bShowLabels = display_.showLabels;
        style.dLabelThreshold = display_.labelThreshold;
        style.bOffsetLabels = display_.offsetLabels;
        style.fLabelOffset = display_.labelOffset;
        style.bRotateLabels = display_.rotateLabels;
        c.Call(&ISpec::SetStyle, &style);
        const QString x = QStringLiteral("m/z");
        const QString y = QStringLiteral("Abundance");
        c.Call(&ISpec::SetAxisLabels, Wide(x), Wide(y), Wide(y), static_cast<LPCWSTR>(nullptr),
               static_cast<LPCWSTR>(nullptr));
        c.Call(&ISpec::SetYAxisScaleType, static_cast<VXPlot_YAxisScaleType>(0));
        c.Call(&ISpec::SetForcedHeading, 1);
        c.Call(&ISpec::SetHeading, Wide(none));
        // Called inside the guard, so its failures are also caught, and the calls after it are
        // then skipped.
        applyAxisLimits();
        c.Call(&ISpec::put_DataValid, 1);
        c.Call(&ISpec::put_EnableManualZoom, 0);
    });
    // The redraw is outside the guard, so it still runs after a failed step.
    control_->RedrawControl();
}

// A zoomed display keeps its own x range; otherwise the axis spans the spectrum's range. The y
// limits follow the base peak intensity.
void CSequenceCalcDlg::applyAxisLimits() {
    CSpec& c = *control_;
    if (display_.xZoomed)
        c.Call(&ISpec::SetXAxisLimits, display_.xStart, display_.xEnd);
    else
        c.Call(&ISpec::SetXAxisLimits, ions_.xMin, ions_.xMax);
    c.Call(&ISpec::SetYAxisLimits, ions_.baseIntensity, 0.0, ions_.baseIntensity, 0.0, 100.0);
}

}  // namespace zar
