/*
 * Shared base for the search sheet's property pages: it maps control ids to hint texts, builds the
 * modification grids, and moves values between controls and the sheet's SearchParamsModel through
 * UpdateData. A page initializes on its first show or on EnsureInitialized; before that, Commit
 * succeeds without reading and Refresh does nothing. A quiet Commit lets the Exchange helpers take
 * what the controls yield and skip their failure messages. Range and charge helpers treat an empty
 * field as a default: charge 0, or the default pair written back into the field.
 */
#include "search/views/SearchPageBase.h"

#include "search/views/ModificationGrid.h"
#include "search/views/ModificationGrids.h"
#include "search/views/SearchPropertySheet.h"
#include "search/views/TerminalModificationGrid.h"

#include "platform/controls/NumericEditCtrl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>

namespace zar {

QString CSearchPageBase::SearchControlHint(int id) {
    static const QHash<int, const char*> hints = {
        {8704, "Enter the directory to contain the results"},
        {8705, "Browser for the results directory"},
        {8706, "Enter the scan limits"},
        {8708, "Enter the minimum total ion intensity threshold"},
        {8709, "Enter the precursor mass tolerance (m/z) in range "},
        {8710, "Enter the group scan tolerance (scans) "},
        {8711, "Enter the minimum group count tolerance  (scans)  in range "},
        {8712, "Enter the minimum number of ions needed to be considered for dta file."},
        {8713, "Enter the new charge state value (z) in the range [0 to 6]"},
        {8714, "Enter the maximum number of results to be used by TurboSORVEX"},
        {8727, "The database is a protein database"},
        {8728, "The database is a nucleotide database"},
        {8729, "Use average mass values when interpreting the sequences"},
        {8730, "Use monoisotopic mass values when interpreting the sequences"},
        {8738, "Select the enzyme to use when building the indexed database"},
        {8740, "Enter the maximum number of internal cleavage sites allowed"},
        {8745, "Select the scan limits from the chromatographic trace"},
        {8746, "Enter the mass range"},
        {8747, "Enter the mass range"},
        {8748, "Specify subset of the peptide or protein sequence (using one-letter abreviations)"},
        {8749, "Delete any existing *.dta files that are in the results directory before starting"},
        {8751, "Delete any existing *.out files that are in the results directory before starting"},
        {8752, "Enter the name of the database to use during the search"},
        {8753, "Browser for the database"},
        {8754, "Use a FASTA style database in the search"},
        {8755, "Use a database that has been indexed to maximize the speed of the search"},
        {8757, "Enter the peptide tolerance"},
        {8758, "Enter the fragment ion tolerance"},
        {8759, "Show the fragment ions in the output file(s)"},
        {8760, "Print duplicate references in the output file(s)"},
        {8761, "Print the advanced parameters in the output file(s)"},
        {8762, "Display the b ions in the output file(s)"},
        {8763, "Display the y ions in the output file(s)"},
        {8764, "Display the a ions in the output file(s)"},
        {8766, "Enter the number of matches written to the output file"},
        {9150, "The protein mass used in the search will be the base peak"},
        {9151, "The protein mass used in the search will be the supplied mass"},
        {9152, "Enter the mass value"},
    };
    // An id with no entry yields null, which becomes an empty QString; the texts are returned
    // exactly as stored.
    const char* text = hints.value(id, nullptr);
    return text ? QString::fromLatin1(text) : QString();
}

IntLimits CSearchPageBase::ScanEditLimits(const ScanPair& fileLimits) {
    // A file whose first and last scan are both 0 gets the limits 0 to INT_MAX. Otherwise the pair
    // is ordered, so first 900 and last 20 give 20 to 900.
    if (fileLimits.first == 0 && fileLimits.last == 0) return {0, INT_MAX};
    return {std::min(fileLimits.first, fileLimits.last),
            std::max(fileLimits.first, fileLimits.last)};
}

CSearchPageBase::CSearchPageBase(int templateId, const QString& title, CSearchPropertySheet* sheet)
    : CPropertyPageBase(templateId, title), sheet_(sheet) {}

SearchParamsModel& CSearchPageBase::Model() const {
    return sheet_->Model();
}

void CSearchPageBase::MarkChanged() {
    sheet_->SetModified(true);
}

void CSearchPageBase::EnsureInitialized() {
    if (initialized_) return;
    // The flag is set before OnInitDialog, so a show event raised during initialization does not
    // start it again.
    initialized_ = true;
    OnInitDialog();
}

bool CSearchPageBase::OnInitDialog() {
    // initialized_ is already true here, so Refresh does fill the controls. Grids exist only on
    // pages that called AddModificationGrids, and their enabling follows the sheet's
    // database-dependent flag.
    Refresh();
    if (grids_) {
        grids_->SetUp();
        grids_->EnableGrids(Sheet()->EnableFlags().databaseDependent);
    }
    return true;
}

QHBoxLayout* CSearchPageBase::AddModificationGrids(const QString& differentialTitle,
                                                   const QString& staticTitle) {
    // The mass-type callback reads the model on each call, so the grids follow a later change of
    // mass type.
    grids_ = new CModificationGrids(
        Model().modifications, [this] { return Model().basic.massType; }, this, differentialTitle,
        staticTitle);
    AddControl(CModificationGrids::kDifferentialGridId, grids_->DifferentialGrid());
    AddControl(CModificationGrids::kStaticGridId, grids_->StaticGrid());
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(grids_->DifferentialBox());
    left->addStretch(1);
    // The differential grid sits above a stretch on the left with weight 2, against weight 3 for
    // the static grid.
    row->addLayout(left, 2);
    row->addWidget(grids_->StaticBox(), 3);
    return row;
}

void CSearchPageBase::showEvent(QShowEvent* event) {
    EnsureInitialized();
    CPropertyPageBase::showEvent(event);
}

bool CSearchPageBase::Commit(bool quiet) {
    // Quiet mode lasts only for this UpdateData call. A quiet commit always reports success, even
    // when the exchange failed.
    if (!initialized_) return true;
    quiet_ = quiet;
    const bool ok = UpdateData(true);
    quiet_ = false;
    return ok || quiet;
}

void CSearchPageBase::Refresh() {
    if (initialized_) UpdateData(false);
}

QCheckBox* CSearchPageBase::NewCheck(int id, const QString& text, QWidget* parent) {
    return Control(id, new QCheckBox(text, parent));
}

QRadioButton* CSearchPageBase::NewRadio(int id, const QString& text, QButtonGroup* group, int value,
                                        QWidget* parent) {
    auto* radio = Control(id, new QRadioButton(text, parent));
    group->addButton(radio, value);
    return radio;
}

void CSearchPageBase::EnableIds(std::initializer_list<int> ids, bool enable) {
    for (int id : ids) {
        // Ids with no control are skipped.
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
    }
}

void CSearchPageBase::ExchangeDouble(CDataExchange& dx, CDoubleEditCtrl* edit, double& value) {
    // A quiet save reads the control directly, does not check whether it parsed, and raises no
    // error; otherwise DDX_Double does the checked exchange.
    if (quiet_ && dx.IsSaving()) {
        edit->GetValue(value);
        return;
    }
    DDX_Double(dx, edit, value);
}

void CSearchPageBase::ExchangeInt(CDataExchange& dx, CIntEditCtrl* edit, int& value) {
    if (quiet_ && dx.IsSaving()) {
        edit->GetValue(value);
        return;
    }
    DDX_Int(dx, edit, value);
}

void CSearchPageBase::ExchangeCharge(CDataExchange& dx, CIntEditCtrl* edit, int& value) {
    // Once the exchange has failed, later charge fields are left untouched.
    if (dx.Failed()) return;
    if (!dx.IsSaving()) {
        // Charge 0 means none: it loads as an empty field, and an empty field saves as 0.
        if (value == 0)
            edit->clear();
        else
            edit->SetValue(value);
        return;
    }
    if (edit->text().trimmed().isEmpty()) {
        value = 0;
        return;
    }
    // A value GetValue rejects fails the exchange with the edit's own bounds in the message,
    // unless the save is quiet.
    if (!edit->GetValue(value) && !quiet_) {
        dx.Fail(edit, NumberRangeMessage(edit->Lower(), edit->Upper()));
    }
}

void CSearchPageBase::ExchangeCheck(CDataExchange& dx, QCheckBox* box, bool& value) {
    if (dx.IsSaving())
        value = box->isChecked();
    else
        box->setChecked(value);
}

void CSearchPageBase::ExchangeChoice(CDataExchange& dx, QButtonGroup* group, int& value) {
    if (dx.IsSaving()) {
        // With no button checked the stored value is kept; loading a value with no matching button
        // leaves the group as it is.
        if (group->checkedId() >= 0) value = group->checkedId();
    } else if (QAbstractButton* b = group->button(value)) {
        b->setChecked(true);
    }
}

void CSearchPageBase::ExchangeText(CDataExchange& dx, QLineEdit* edit, QString& value,
                                   int maxLength) {
    if (quiet_ && dx.IsSaving()) {
        // A quiet save keeps the old value when the text is longer than maxLength instead of
        // failing; a maxLength of 0 or less means no limit.
        if (maxLength <= 0 || edit->text().size() <= maxLength) value = edit->text();
        return;
    }
    DDX_Text(dx, edit, value, maxLength);
}

void CSearchPageBase::ExchangeMassRange(CDataExchange& dx, CDoubleRangeEditCtrl* edit,
                                        MassRangeValue& range) {
    if (dx.Failed()) return;
    if (!dx.IsSaving()) {
        // The programs' limits: a range the field takes, the extraction takes.
        const ProgramLimit& masses = ExtractionOptionLimit('B');
        // On load the edit's bounds come from the program limit before the range is shown.
        edit->SetLimits(masses.low, masses.high);
        edit->SetRange(range.value.low, range.value.high);
        return;
    }
    // An empty field takes the default pair, which is written back and reported through
    // NoteRefilled, so the field and the model agree.
    if (edit->text().trimmed().isEmpty()) {
        range.value = range.defaultPair;
        edit->SetRange(range.value.low, range.value.high);
        NoteRefilled(edit);
        return;
    }
    MassPair pair;
    if (edit->GetRange(pair.low, pair.high)) {
        range.value = pair;
    } else if (!quiet_) {
        dx.Fail(edit, RangeMessage(edit->Lower(), edit->Upper()));
    }
}

void CSearchPageBase::ExchangeScanRange(CDataExchange& dx, CIntRangeEditCtrl* edit, ScanPair& value,
                                        const ScanPair& fileLimits, const ScanPair& defaultPair) {
    if (dx.Failed()) return;
    // Bounds are set on both load and save. On a failed save the message names those bounds: for
    // scans 1 to 2400 it covers 1 to 2400, and for a file with no scan limits, 0 to INT_MAX.
    const IntLimits limits = ScanEditLimits(fileLimits);
    edit->SetLimits(limits.low, limits.high);
    if (!dx.IsSaving()) {
        edit->SetRange(value.first, value.last);
        return;
    }
    if (edit->text().trimmed().isEmpty()) {
        value = defaultPair;
        edit->SetRange(value.first, value.last);
        NoteRefilled(edit);
        return;
    }
    ScanPair pair;
    if (edit->GetRange(pair.first, pair.last)) {
        value = pair;
    } else if (!quiet_) {
        dx.Fail(edit, RangeMessage(limits.low, limits.high));
    }
}

}  // namespace zar
