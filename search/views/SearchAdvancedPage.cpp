/*
 * Builds the advanced parameters page shared by the Sorvex and Massmap kinds. It has groups for
 * Dta generation, Dta search and output, plus an ion series group for Sorvex only; fields not
 * built for a kind stay null. Numeric fields are bounded by the programs' own limits, and edits
 * mark the page changed. DoDataExchange moves values between the fields and the model, skipping
 * null fields. EnableGroup and ApplyEnableFlags switch fields on and off by their ids.
 */
#include "search/views/SearchAdvancedPage.h"

#include "search/views/DecimalsField.h"
#include "search/views/SearchPropertySheet.h"

#include "platform/controls/EditTextOnly.h"
#include "platform/controls/NumericEditCtrl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zar {
namespace {
// Display width of every numeric field on the page.
constexpr unsigned kToleranceWidth = 8;
}  // namespace

CSearchAdvancedPage::CSearchAdvancedPage(SearchKind kind, int templateId,
                                         CSearchPropertySheet* sheet)
    : CSearchPageBase(templateId, QStringLiteral("Advanced Parameters"), sheet),
      kind_(kind),
      layout_(new QVBoxLayout(this)) {
    auto* generation =
        new QGroupBox(QStringLiteral("Tolerance && Limits for Dta Generation"), this);
    auto* genGrid = new QGridLayout(generation);
    // One row counter runs across the rows each kind adds, so the grid has no gaps for either
    // kind.
    int row = 0;
    // One field serves both kinds: it is labelled as a precursor tolerance for Sorvex and as a
    // protein mass for Massmap, with the same extraction limit.
    precursor_ = AddDouble(
        genGrid, row++, kPrecursorId,
        IsSorvex() ? QStringLiteral("Precursor &Mass:") : QStringLiteral("Protein &Mass:"),
        ExtractionOptionLimit('M'));
    if (IsSorvex()) {
        groupScan_ = AddInt(genGrid, row++, kGroupScanId, QStringLiteral("&Group Scan:"),
                            ExtractionOptionLimit('S'));
        minGroupCount_ =
            AddInt(genGrid, row++, kMinGroupCountId, QStringLiteral("Minimum G&roup Count:"),
                   ExtractionOptionLimit('G'));
    }
    minIonCount_ = AddInt(genGrid, row++, kMinIonCountId, QStringLiteral("Minimum &Ion Count:"),
                          ExtractionOptionLimit('I'));
    if (IsSorvex()) {
        charge_ = AddInt(genGrid, row++, kChargeId, QStringLiteral("&Use Charge State:"),
                         ExtractionOptionLimit('C'));
    }
    auto* subsequenceLabel = new QLabel(QStringLiteral("Subse&quence:"), generation);
    subsequence_ = Control(kSubsequenceId, new CEditTextOnly(generation));
    subsequenceLabel->setBuddy(subsequence_);
    // The subsequence has no numeric limit; an edit marks the page only when it differs from the
    // model value.
    connect(subsequence_, &QLineEdit::textEdited, this,
            [this](const QString& text) { OnSubsequenceEdited(text); });
    genGrid->addWidget(subsequenceLabel, row, 0);
    genGrid->addWidget(subsequence_, row++, 1);
    // The stretch row after the last field keeps the fields packed at the top of the group.
    genGrid->setRowStretch(row, 1);

    auto* search = new QGroupBox(QStringLiteral("Tolerance && Limits for Dta Search"), this);
    auto* searchGrid = new QGridLayout(search);
    row = 0;
    peptide_ = AddDouble(searchGrid, row++, kPeptideId, QStringLiteral("&Peptide:"),
                         SearchParamLimit("peptide_mass_tolerance"));
    fragment_ = AddDouble(searchGrid, row++, kFragmentId, QStringLiteral("&Fragment Ions:"),
                          SearchParamLimit("fragment_ion_tolerance"));
    if (IsSorvex()) {
        resultsScored_ =
            AddInt(searchGrid, row++, kResultsScoredId, QStringLiteral("&Number results scored:"),
                   SearchParamLimit("num_results"));
    } else {
        // Massmap only: its limit is read for the Massmap parameter file type.
        cleavageSites_ = AddInt(
            searchGrid, row++, kCleavageSitesId, QStringLiteral("&Number of Cleavage Sites:"),
            SearchParamLimit("max_num_internal_cleavage_sites", ParamFileType::Massmap));
    }
    searchGrid->setRowStretch(row, 1);

    auto* output = new QGroupBox(QStringLiteral("Output"), this);
    auto* outputGrid = new QGridLayout(output);
    row = 0;
    outputLines_ =
        AddInt(outputGrid, row++, kOutputLinesId, QStringLiteral("Number &Output Lines:"),
               SearchParamLimit("num_output_lines"));
    // The Sorvex-only boxes stay null for Massmap; DoDataExchange tests aIons_ for all five of
    // them.
    if (IsSorvex()) {
        showFragmentIons_ =
            AddCheck(kShowFragmentIonsId, QStringLiteral("Sho&w Fragment Ions"), output);
        outputGrid->addWidget(showFragmentIons_, row++, 0, 1, 2);
    }
    printDuplicates_ =
        AddCheck(kPrintDuplicatesId, QStringLiteral("Print &Duplicate References"), output);
    outputGrid->addWidget(printDuplicates_, row++, 0, 1, 2);
    if (IsSorvex()) {
        printAdvanced_ =
            AddCheck(kPrintAdvancedId, QStringLiteral("Print Ad&vanced Parameters"), output);
        outputGrid->addWidget(printAdvanced_, row++, 0, 1, 2);
    }
    outputGrid->setRowStretch(row, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(generation);
    auto* right = new QVBoxLayout;
    right->addWidget(search);
    // For Sorvex, the ion series and output groups go on the right. For Massmap, output goes under
    // generation on the left.
    if (IsSorvex()) {
        auto* ions = new QGroupBox(QStringLiteral("Ion Series Calculated"), this);
        auto* ionsRow = new QHBoxLayout(ions);
        aIons_ = AddCheck(kAIonsId, QStringLiteral("&A Ions"), ions);
        bIons_ = AddCheck(kBIonsId, QStringLiteral("&B Ions"), ions);
        yIons_ = AddCheck(kYIonsId, QStringLiteral("&Y Ions"), ions);
        for (QCheckBox* box : {aIons_, bIons_, yIons_}) ionsRow->addWidget(box);
        right->addWidget(ions);
        right->addWidget(output);
    } else {
        left->addWidget(output);
    }
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout_->addLayout(columns);
    // Only Sorvex stretches here; the Massmap page fills the remaining space with its modification
    // grids.
    if (IsSorvex()) layout_->addStretch(1);
}

// Puts a label and a double field on one grid row, with the label as buddy for its mnemonic. Any
// typed edit marks the page changed.
CDoubleEditCtrl* CSearchAdvancedPage::AddDouble(QGridLayout* grid, int row, int id,
                                                const QString& label, const ProgramLimit& limit) {
    auto* parent = grid->parentWidget();
    auto* text = new QLabel(label, parent);
    auto* edit = Control(id, new CDoubleEditCtrl(parent));
    // The limits are the programs': a value the field takes, the program takes.
    edit->Initialize(limit.low, limit.low, limit.high, kToleranceWidth, kToleranceDecimals);
    KeepTypedDecimals(*edit);
    text->setBuddy(edit);
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Same as AddDouble, with the program limit converted to whole-number bounds by WholeLimits.
CIntEditCtrl* CSearchAdvancedPage::AddInt(QGridLayout* grid, int row, int id, const QString& label,
                                          const ProgramLimit& limit) {
    auto* parent = grid->parentWidget();
    auto* text = new QLabel(label, parent);
    auto* edit = Control(id, new CIntEditCtrl(parent));
    const IntLimits limits = WholeLimits(limit);
    edit->Initialize(limits.low, limits.low, limits.high);
    text->setBuddy(edit);
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Each click passes the box's id to OnCheckClicked, which maps it to its model flag.
QCheckBox* CSearchAdvancedPage::AddCheck(int id, const QString& text, QWidget* parent) {
    QCheckBox* box = NewCheck(id, text, parent);
    connect(box, &QCheckBox::clicked, this, [this, id] { OnCheckClicked(id); });
    return box;
}

// The direction follows dx. Kind-specific fields are exchanged only where they were built.
// Cleavage sites live in the basic values although the field is on this page.
void CSearchAdvancedPage::DoDataExchange(CDataExchange& dx) {
    AdvancedPageValues& a = Model().advanced;
    ExchangeDouble(dx, precursor_, a.precursorTolerance);
    if (groupScan_) ExchangeInt(dx, groupScan_, a.groupScan);
    if (minGroupCount_) ExchangeInt(dx, minGroupCount_, a.minGroupCount);
    ExchangeInt(dx, minIonCount_, a.minIonCount);
    if (charge_) ExchangeCharge(dx, charge_, a.charge);
    ExchangeText(dx, subsequence_, a.subsequence);
    ExchangeDouble(dx, peptide_, a.peptideTolerance);
    ExchangeDouble(dx, fragment_, a.fragmentTolerance);
    if (resultsScored_) ExchangeInt(dx, resultsScored_, a.numResults);
    if (cleavageSites_) ExchangeInt(dx, cleavageSites_, Model().basic.cleavageSites);
    ExchangeInt(dx, outputLines_, a.outputLines);
    if (aIons_) {
        ExchangeCheck(dx, aIons_, a.aIons);
        ExchangeCheck(dx, bIons_, a.bIons);
        ExchangeCheck(dx, yIons_, a.yIons);
        ExchangeCheck(dx, showFragmentIons_, a.showFragmentIons);
        ExchangeCheck(dx, printAdvanced_, a.printAdvancedParameters);
    }
    ExchangeCheck(dx, printDuplicates_, a.printDuplicateReferences);
}

// Maps a check box id to its flag in values. Any other id gives null.
bool* CSearchAdvancedPage::FlagOf(AdvancedPageValues& values, int id) {
    switch (id) {
        case kAIonsId:
            return &values.aIons;
        case kBIonsId:
            return &values.bIons;
        case kYIonsId:
            return &values.yIons;
        case kShowFragmentIonsId:
            return &values.showFragmentIons;
        case kPrintAdvancedId:
            return &values.printAdvancedParameters;
        case kPrintDuplicatesId:
            return &values.printDuplicateReferences;
        default:
            return nullptr;
    }
}

// The click writes the flag into the model at once. The page is marked changed only when the flag
// differs from a default-constructed AdvancedPageValues, so switching a box back to its default
// does not mark it again.
void CSearchAdvancedPage::OnCheckClicked(int id) {
    bool* field = FlagOf(Model().advanced, id);
    if (!field) return;
    *field = static_cast<QCheckBox*>(GetDlgItem(id))->isChecked();
    AdvancedPageValues reference;
    if (*field != *FlagOf(reference, id)) MarkChanged();
}

// The model changes only on data exchange, so retyping the stored text does not mark the page.
void CSearchAdvancedPage::OnSubsequenceEdited(const QString& text) {
    if (text != Model().advanced.subsequence) MarkChanged();
}

// kGenerationGroup selects the generation fields; any other group selects the search and output
// fields. Ids of fields the kind did not build are included.
void CSearchAdvancedPage::EnableGroup(int group, bool enable) {
    if (group == kGenerationGroup) {
        EnableIds({kPrecursorId, kGroupScanId, kMinGroupCountId, kMinIonCountId, kChargeId,
                   kSubsequenceId},
                  enable);
    } else {
        EnableIds({kPeptideId, kFragmentId, kResultsScoredId, kAIonsId, kBIonsId, kYIonsId,
                   kOutputLinesId, kShowFragmentIonsId, kPrintDuplicatesId, kPrintAdvancedId},
                  enable);
    }
}

// Cleavage sites follow the database-dependent flag, not the search group.
void CSearchAdvancedPage::ApplyEnableFlags(const SearchEnableFlags& flags) {
    EnableGroup(kGenerationGroup, flags.generation);
    EnableGroup(kSearchGroup, flags.search);
    EnableIds({kCleavageSitesId}, flags.databaseDependent);
}

}  // namespace zar
