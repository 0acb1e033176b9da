// The pages' controls: every range-checked edit refuses what is out of range with the range in
// its message; the basic page takes an indexed database's header and locks what the index
// fixes; check boxes and the database type enable what they govern; Defaults and the queue.

#include "search/views/ModificationGrid.h"
#include "search/views/ModificationGrids.h"
#include "search/views/SearchAdvancedPage.h"
#include "search/views/SearchBasicPage.h"
#include "search/views/SorvexQueuePage.h"
#include "search/views/TerminalModificationGrid.h"

#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Numbers.h"
#include "search/views/SorvexQueueGrid.h"
#include "tests/search/views/SheetTestSupport.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <limits>

using namespace zar;
using namespace sheettest;

namespace {

using Basic = CSearchBasicPage;
using Advanced = CSearchAdvancedPage;

struct RangeCase {
    const char* name;
    SearchKind kind;
    int page;
    int id;
    const char* text;
    double lower;
    double upper;
};

}  // namespace

class RangeEdits : public SheetFixture, public ::testing::WithParamInterface<RangeCase> {};

// Each row opens a fresh sheet, puts an out-of-range text into one field, and checks four things.
// Saving fails with one message naming that field and its limits. Focus lands on the field. Its
// page comes forward. No parameter file is written.
TEST_P(RangeEdits, OutOfRangeIsRefusedWithTheRange) {
    // c.name also becomes the test's name through the lambda that closes the instantiation, so
    // each row's name must be unique and usable as an identifier.
    const RangeCase& c = GetParam();
    std::unique_ptr<CSearchPropertySheet> sheet;
    if (c.kind == SearchKind::Sorvex)
        sheet = OpenSorvex();
    else
        sheet = OpenMassmap();
    // These values go in before any page is activated. The scanLimits row expects 1 to 400 in its
    // message, the first pair given here.
    sheet->SetScanLimits(1, 400, 1, 400);
    sheet->SetFastaMassRange(400.0, 1800.0, 300.0, 2000.0);
    sheet->SetIndexedMassRange(400.0, 1800.0, 300.0, 2000.0);
    // The row's page is activated before its control is fetched.
    sheet->SetActivePage(c.page);
    CSearchPageBase* page = sheet->GetPage(c.page);
    auto* edit = Ctl<QLineEdit>(page, c.id);
    ASSERT_NE(edit, nullptr);
    // Only the suppliedMass row clicks the selected-peak option first, so that the supplied-mass
    // field takes part in the save.
    if (c.id == Basic::kSuppliedMassId) Click(page, Basic::kSelectedPeakId);
    edit->setText(QString::fromLatin1(c.text));  // past the typing check, as a paste would be
    // Another page is made current so that the check below can see the save bring the failing page
    // back to the front.
    sheet->SetActivePage(0);
    // boxes gathers the texts of the message boxes shown. Clearing it here leaves only what the
    // save reports.
    boxes.clear();
    // Saving must fail on this field. The file check at the end confirms that nothing was written
    // in spite of the refusal.
    EXPECT_FALSE(sheet->SaveParamFile(false));
    // The message names the field as its label shows it, and its limits.
    const QString name = FieldName(edit);
    EXPECT_FALSE(name.isEmpty());
    // Two-number range controls and single-number fields word their limits through different
    // helpers. The control's class picks which message is expected.
    const bool range =
        qobject_cast<CDoubleRangeEditCtrl*>(edit) || qobject_cast<CIntRangeEditCtrl*>(edit);
    EXPECT_EQ(boxes.texts(), QStringList{name + QStringLiteral(": ") +
                                         (range ? RangeMessage(c.lower, c.upper)
                                                : NumberRangeMessage(c.lower, c.upper))});
    EXPECT_EQ(sheet->focusWidget(), edit);
    EXPECT_EQ(sheet->GetActiveIndex(), c.page);  // the page in error comes forward
    EXPECT_FALSE(QFile::exists(c.kind == SearchKind::Sorvex ? SorvexFile() : MassmapFile()));
}

// The rows use this as the upper limit of fields bounded only from below, for example any mass
// from 0 up.
constexpr double kAny = std::numeric_limits<double>::max();

// The limits are the programs' own table's (SearchLimits.h).
INSTANTIATE_TEST_SUITE_P(
    Pages, RangeEdits,
    ::testing::Values(
        RangeCase{"scanLimits", SearchKind::Sorvex, 0, Basic::kScanLimitsId, "300-500", 1, 400},
        RangeCase{"fastaRange", SearchKind::Sorvex, 0, Basic::kFastaRangeId, "-5-1000", 0, kAny},
        RangeCase{"threshold", SearchKind::Sorvex, 0, Basic::kThresholdId, "-5", 0, 1e20},
        RangeCase{"cleavageSites", SearchKind::Sorvex, 0, Basic::kCleavageSitesId, "6", 1, 5},
        RangeCase{"noCleavageSite", SearchKind::Sorvex, 0, Basic::kCleavageSitesId, "0", 1, 5},
        RangeCase{"precursor", SearchKind::Sorvex, 1, Advanced::kPrecursorId, "25.5", 0, 25},
        RangeCase{"groupScan", SearchKind::Sorvex, 1, Advanced::kGroupScanId, "1001", 0, 1000},
        RangeCase{"groupCount", SearchKind::Sorvex, 1, Advanced::kMinGroupCountId, "1001", 0, 1000},
        RangeCase{"ionCount", SearchKind::Sorvex, 1, Advanced::kMinIonCountId, "-1", 0, 1000},
        RangeCase{"charge", SearchKind::Sorvex, 1, Advanced::kChargeId, "7", 0, 6},
        RangeCase{"peptide", SearchKind::Sorvex, 1, Advanced::kPeptideId, "12", 0.0001, 10},
        RangeCase{"fragment", SearchKind::Sorvex, 1, Advanced::kFragmentId, "10.5", 0, 10},
        RangeCase{"fragmentPastTen", SearchKind::Sorvex, 1, Advanced::kFragmentId, "25", 0, 10},
        RangeCase{"massmapPeptide", SearchKind::Massmap, 1, Advanced::kPeptideId, "12", 0.0001, 10},
        RangeCase{"massmapFragment", SearchKind::Massmap, 1, Advanced::kFragmentId, "12", 0, 10},
        RangeCase{"resultsScored", SearchKind::Sorvex, 1, Advanced::kResultsScoredId, "5001", 1,
                  5000},
        RangeCase{"outputLines", SearchKind::Sorvex, 1, Advanced::kOutputLinesId, "501", 1, 500},
        RangeCase{"massmapRange", SearchKind::Massmap, 0, Basic::kFastaRangeId, "-1-2500", 0, kAny},
        RangeCase{"massmapCharge", SearchKind::Massmap, 0, Basic::kChargeId, "9", 0, 6},
        RangeCase{"suppliedMass", SearchKind::Massmap, 0, Basic::kSuppliedMassId, "-1", 0, kAny},
        RangeCase{"massmapSites", SearchKind::Massmap, 1, Advanced::kCleavageSitesId, "13", 1, 12},
        RangeCase{"proteinMass", SearchKind::Massmap, 1, Advanced::kPrecursorId, "26", 0, 25}),
    [](const auto& info) { return std::string(info.param.name); });

// One table: every field a program reads takes exactly what the program takes, its own limits
// included, and refuses what lies just past them; the program's check of the file agrees.
TEST_F(SheetFixture, EveryFieldTakesWhatTheProgramsTakeAndNoMore) {
    // Each entry ties one control to the limit the reading program applies to that value. whole
    // says whether the limit takes integers only.
    struct Field {
        int page;
        int id;
        const ProgramLimit* limit;
    };
    // Only the Sorvex sheet is checked here, since every field in the table is one that sheet has.
    auto sheet = OpenSorvex();
    // Limits come from the programs' own table, keyed by an extraction option letter or a
    // parameter name. The cleavage-site lookup names the Sorvex parameter file type explicitly.
    const Field fields[] = {
        {0, Basic::kThresholdId, &ExtractionOptionLimit('E')},
        {0, Basic::kCleavageSitesId,
         &SearchParamLimit("max_num_internal_cleavage_sites", ParamFileType::Sorvex)},
        {1, Advanced::kPrecursorId, &ExtractionOptionLimit('M')},
        {1, Advanced::kGroupScanId, &ExtractionOptionLimit('S')},
        {1, Advanced::kMinGroupCountId, &ExtractionOptionLimit('G')},
        {1, Advanced::kMinIonCountId, &ExtractionOptionLimit('I')},
        {1, Advanced::kChargeId, &ExtractionOptionLimit('C')},
        {1, Advanced::kPeptideId, &SearchParamLimit("peptide_mass_tolerance")},
        {1, Advanced::kFragmentId, &SearchParamLimit("fragment_ion_tolerance")},
        {1, Advanced::kResultsScoredId, &SearchParamLimit("num_results")},
        {1, Advanced::kOutputLinesId, &SearchParamLimit("num_output_lines")},
    };
    // Every page is visited once, so every table field exists and takes part in CommitAll.
    for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
    for (const Field& f : fields) {
        auto* edit = Ctl<QLineEdit>(sheet->GetPage(f.page), f.id);
        ASSERT_NE(edit, nullptr) << f.id;
        // Integer fields step by 1. Other fields step by 0.0001, the smallest change four decimals
        // allow. A tolerance whose low limit is 0 is therefore probed at -0.0001.
        const double step = f.limit->whole ? 1.0 : 0.0001;
        // Both edges of each limit must be taken, by the sheet and by the program's own Takes
        // check alike.
        for (double value : {f.limit->low, f.limit->high}) {
            // %.15g keeps up to 15 significant digits, so 0.0001 stays "0.0001" and 1e20 prints as
            // "1e+20".
            edit->setText(QCFormat("%.15g", value));
            boxes.clear();
            EXPECT_TRUE(sheet->CommitAll(false)) << f.limit->key << " " << value;
            EXPECT_TRUE(f.limit->Takes(value)) << f.limit->key;
        }
        // The high edge is pushed up by step times the high value rather than by step alone. With
        // whole limits, 1000 becomes 2000. With a non-whole high of 10, the probe is 10.001, which
        // has three decimals and so fails on range, not on decimals. Adding plain 1 to 1e20 would
        // not change the double at all.
        for (double value : {f.limit->low - step, f.limit->high + step * f.limit->high}) {
            edit->setText(QCFormat("%.15g", value));
            boxes.clear();
            // Values just past the edges must be refused by both the sheet and the program, so the
            // two checks agree.
            EXPECT_FALSE(sheet->CommitAll(false)) << f.limit->key << " " << value;
            EXPECT_FALSE(f.limit->Takes(value)) << f.limit->key << " " << value;
        }
        // CommitAll checks every field at once. Leaving an out-of-range text here would fail every
        // later field's edge checks.
        edit->setText(QCFormat("%.15g", f.limit->low));
    }
}

// Keys are typed one by one here, so the per-key filter runs, unlike the setText calls elsewhere.
// One commit then reports the first fault.
TEST_F(SheetFixture, TypedNumbersStayAsTypedForTheCheckToTell) {
    auto sheet = OpenSorvex();
    sheet->SetActivePage(1);
    // typed is what is sent key by key; shown is the text the filter should leave in the field.
    struct {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        // A number past the limits is kept as typed and refused with its limits on the way in:
        // a refused key would leave another number ("30" as "3") without a word.
        {Advanced::kChargeId, "7", "7"},
        {Advanced::kPeptideId, "30", "30"},
        {Advanced::kOutputLinesId, "2019", "2019"},
        {Advanced::kChargeId, "7x", "7"},              // numbers only
        {Advanced::kSubsequenceId, "PE1P-T", "PEPT"},  // letters only
        // A fifth decimal stays as typed, for the check to refuse it.
        {Advanced::kPeptideId, "0.00015", "0.00015"},
        {Advanced::kFragmentId, "0.12345", "0.12345"},
        {Advanced::kPrecursorId, "0.00015", "0.00015"},
    };
    for (const auto& c : cases) {
        auto* edit = Ctl<QLineEdit>(sheet->GetPage(1), c.id);
        // Clearing first makes each case's expected text depend only on its own keys.
        edit->clear();
        // keyClicks sends one key event per character, so a disallowed key such as "x" or "1" is
        // dropped while the rest are kept.
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    boxes.clear();
    // Several fields are now out of range or too precise, yet the expected list holds a single
    // message, that of the precursor field.
    EXPECT_FALSE(sheet->CommitAll());
    // The first field in error tells its own fault: the precursor tolerance, its fifth decimal.
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Precursor Mass: Please enter no more than 4 decimals.")});
}

// The store keeps a tolerance to four decimals: a fifth is refused by the field's name, as
// typed, and the value held stays; four are taken as typed.
TEST_F(SheetFixture, AFifthDecimalOfAToleranceIsRefusedByName) {
    // The same three tolerance fields are checked on both kinds of sheet.
    for (SearchKind kind : {SearchKind::Sorvex, SearchKind::Massmap}) {
        std::unique_ptr<CSearchPropertySheet> sheet;
        if (kind == SearchKind::Sorvex)
            sheet = OpenSorvex();
        else
            sheet = OpenMassmap();
        // Visiting every page builds the advanced page's fields before they are fetched.
        for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
        for (int id : {Advanced::kPeptideId, Advanced::kFragmentId, Advanced::kPrecursorId}) {
            auto* edit = Ctl<QLineEdit>(sheet->GetPage(1), id);
            ASSERT_NE(edit, nullptr) << id;
            // The advanced values are captured per field, before any refused entry, so a change
            // from any of the three spellings shows up as a mismatch.
            const AdvancedPageValues before = sheet->Model().advanced;
            // Each spelling has a fifth decimal. "1.5e-4" is 0.00015 written with an exponent, so
            // the check must count decimals of the value, not of the text.
            for (const char* typed : {"0.00015", "0.00415", "1.5e-4"}) {
                edit->clear();
                QTest::keyClicks(edit, QString::fromLatin1(typed));
                // Asserting that the typed text was kept shows that the refusal comes from the
                // commit, not the key filter.
                ASSERT_EQ(edit->text(), QString::fromLatin1(typed)) << id;
                // Page 0 is made current so that the check below can see page 1 come forward.
                sheet->SetActivePage(0);
                boxes.clear();
                EXPECT_FALSE(sheet->CommitAll()) << id << " " << typed;
                EXPECT_EQ(boxes.texts(),
                          QStringList{FieldName(edit) +
                                      QStringLiteral(": Please enter no more than 4 decimals.")})
                    << typed;
                EXPECT_EQ(sheet->GetActiveIndex(), 1) << "the page in error comes forward";
                EXPECT_EQ(sheet->focusWidget(), edit);
                // The refused value must not reach the model.
                EXPECT_EQ(sheet->Model().advanced, before) << id << " " << typed;
                // Nor does a quiet pass take it.
                EXPECT_TRUE(sheet->CommitAll(true));
                EXPECT_EQ(sheet->Model().advanced, before) << id << " " << typed;
            }
            // Four decimals are taken as typed. Comparing with the literal 0.0041 expects the
            // parsed text to give exactly that double.
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("0.0041"));
            boxes.clear();
            EXPECT_TRUE(sheet->CommitAll()) << boxes.texts().join('|').toStdString();
            const AdvancedPageValues& after = sheet->Model().advanced;
            EXPECT_EQ(id == Advanced::kPeptideId    ? after.peptideTolerance
                      : id == Advanced::kFragmentId ? after.fragmentTolerance
                                                    : after.precursorTolerance,
                      0.0041);
        }
    }
}

// A charge of 0 means no charge set. It is shown as an empty field and an empty field commits as
// 0.
TEST_F(SheetFixture, ChargeZeroIsAnEmptyField) {
    auto sheet = OpenSorvex();
    sheet->SetActivePage(1);
    auto* charge = Ctl<QLineEdit>(sheet->GetPage(1), Advanced::kChargeId);
    // A new sheet starts with charge 0, so the field is empty.
    EXPECT_EQ(charge->text(), "");
    charge->setText("3");
    ASSERT_TRUE(sheet->CommitAll());
    EXPECT_EQ(sheet->Model().advanced.charge, 3);
    charge->clear();
    ASSERT_TRUE(sheet->CommitAll());
    // Clearing commits 0 rather than being refused as not a number.
    EXPECT_EQ(sheet->Model().advanced.charge, 0);
    sheet->RefreshAll();
    // After a refresh the stored 0 goes back to an empty field, so 0 round-trips through the text.
    EXPECT_EQ(charge->text(), "");
}

TEST_F(SheetFixture, ClearedRangesGetTheirDefaultPairBack) {
    auto sheet = OpenSorvex();
    // The last pair is the one shown, 20 to 300, as the scans check below expects.
    sheet->SetScanLimits(1, 400, 20, 300);
    // The field shows the second pair, 500 to 1500, with two decimals.
    sheet->SetFastaMassRange(500.0, 1500.0, 300.0, 2000.0);
    CSearchPageBase* page = sheet->GetPage(0);
    auto* range = Ctl<CDoubleRangeEditCtrl>(page, Basic::kFastaRangeId);
    EXPECT_EQ(range->text(), "500.00-1500.00");
    range->setText("600-1200");
    // Focus leaving a range field is what commits it. The same event is reused for each field.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(range, &out);
    EXPECT_EQ(sheet->Model().basic.fastaRange.value, (MassPair{600.0, 1200.0}));
    range->clear();
    // A cleared mass range is not committed as empty. It takes back the pair the launcher gave.
    QApplication::sendEvent(range, &out);
    EXPECT_EQ(range->text(), "500.00-1500.00");  // the pair the launcher gave
    // A reversed pair is refused, because the low end must come first.
    range->setText("1200-100");
    boxes.clear();
    QApplication::sendEvent(range, &out);
    // The programs' limits: any (M+H)+ from 0 up, the low end first.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Mass Range: ") +
                                         RangeMessage(0, std::numeric_limits<double>::max())});
    // After the refusal the field shows 500-1500, the pair restored by the clear above, not the
    // refused text.
    EXPECT_EQ(range->text(), "500.00-1500.00");

    auto* scans = Ctl<CIntRangeEditCtrl>(page, Basic::kScanLimitsId);
    EXPECT_EQ(scans->text(), "20-300");
    scans->setText("50-60");
    QApplication::sendEvent(scans, &out);
    // Committing the scan range passes it on to the launcher once, as launcher.calls records.
    EXPECT_EQ(launcher.calls, QStringList{"SetScanRange(50,60)"});
    scans->clear();
    QApplication::sendEvent(scans, &out);
    // A cleared scan range returns to 0-100, not to the 20-300 the launcher gave.
    EXPECT_EQ(scans->text(), "0-100");
}

TEST_F(SheetFixture, IndexedDatabaseHeaderSetsAndLocksTheSearch) {
    // The header names the database, its type, enzyme, mass type, cleavage sites, static and
    // differential modifications and mass bounds. Each is checked against a control or grid cell
    // below.
    WriteBytes(databases + "bsa.fasta.hdr",
               "SORVEX_INDEXED_DATABASE - HEADER\n"
               "OrigDatabaseName: /data/bsa.fasta\n"
               "OrigDatabaseType: Protein\n"
               "EnzymeName: Trypsin\n"
               "MassType: monoisotopic\n"
               "NumIntCleavageSites: 3\n"
               "StaticModifications: C=57.021 Nterm=42.0106\n"
               "MinimumMass: 600\n"
               "MaximumMass: 4000\n"
               "DifferentialModifications: (M* 15.9949) (STY 79.9663)\n");
    auto sheet = OpenSorvex();
    CSearchPageBase* page = sheet->GetPage(0);
    // Choosing an indexed database first turns the field into a wildcard over *.fasta.hdr files in
    // the databases folder.
    Click(page, Basic::kIndexedId);
    EXPECT_EQ(Ctl<QLineEdit>(page, Basic::kDatabaseEditId)->text(), databases + "*.fasta.hdr");
    auto* basic = sheet->BasicPage();
    QString filter;
    // The picker stub records the filter, checks that browsing starts in the databases folder, and
    // picks the header file.
    basic->SetFilePicker([&](QWidget*, const QString& start, const QString& f) {
        filter = f;
        EXPECT_EQ(start, databases);
        return databases + "bsa.fasta.hdr";
    });
    Click(page, Basic::kDatabaseBrowseId);
    EXPECT_EQ(filter, "Database Files (*.fasta.hdr)");
    EXPECT_EQ(Ctl<QLineEdit>(page, Basic::kDatabaseEditId)->text(), databases + "bsa.fasta.hdr");
    // The header's values are applied to the controls: enzyme, three sites, monoisotopic, protein.
    EXPECT_EQ(Ctl<QComboBox>(page, Basic::kEnzymeId)->currentText(), "Trypsin");
    EXPECT_EQ(Ctl<QLineEdit>(page, Basic::kCleavageSitesId)->text(), "3");
    EXPECT_TRUE(Ctl<QRadioButton>(page, Basic::kMonoisotopicId)->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(page, Basic::kProteinId)->isChecked());
    // For an indexed database, the indexed range replaces the FASTA mass range. It shows
    // MinimumMass and MaximumMass with two decimals.
    EXPECT_FALSE(Ctl<QWidget>(page, Basic::kIndexedRangeId)->isHidden());
    EXPECT_TRUE(Ctl<QWidget>(page, Basic::kFastaRangeId)->isHidden());
    EXPECT_EQ(Ctl<QLineEdit>(page, Basic::kIndexedRangeId)->text(), "600.00-4000.00");
    // Every control whose value the index fixes is disabled.
    for (int id : {Basic::kProteinId, Basic::kNucleotideId, Basic::kAverageId,
                   Basic::kMonoisotopicId, Basic::kEnzymeId, Basic::kCleavageSitesId}) {
        EXPECT_FALSE(Ctl<QWidget>(page, id)->isEnabled()) << id;
    }
    // The grids show the index's modifications, locked and grey.
    sheet->SetActivePage(2);
    CModificationGrids* grids = sheet->Grids();
    // Row 11 of the static grid is the cysteine row, and column 2 holds its mass.
    EXPECT_EQ(grids->StaticGrid()->GetValueRowCol(11, 1), "C_Cysteine");
    EXPECT_EQ(grids->StaticGrid()->GetValueRowCol(11, 2), "57.021");
    EXPECT_EQ(grids->StaticGrid()->GetValueRowCol(3, 2), "42.0106");  // Nterm_peptide
    // Each differential modification takes its own row in header order: M in row 1 and STY in row
    // 2.
    EXPECT_EQ(grids->DifferentialGrid()->GetValueRowCol(1, 1), "M");
    EXPECT_EQ(grids->DifferentialGrid()->GetValueRowCol(2, 1), "STY");
    EXPECT_EQ(grids->DifferentialGrid()->GetValueRowCol(2, 2), "79.9663");
    EXPECT_FALSE(grids->StaticGrid()->isEnabled());
    // A locked grid's cells are painted grey (210,210,210). Unlocked cells are white, as checked
    // further down.
    EXPECT_EQ(grids->StaticGrid()->GetStyleRowCol(1, 2).interior, QColor(210, 210, 210));

    // Perform DTA Search off and on again leaves the index's settings locked.
    sheet->SetActivePage(0);
    // Unchecking the search disables the database field. Checking it again must re-enable the
    // field without unlocking what the index fixes.
    Click(page, Basic::kSearchCheckId);
    EXPECT_FALSE(Ctl<QWidget>(page, Basic::kDatabaseEditId)->isEnabled());
    Click(page, Basic::kSearchCheckId);
    EXPECT_TRUE(Ctl<QWidget>(page, Basic::kDatabaseEditId)->isEnabled());
    EXPECT_FALSE(Ctl<QWidget>(page, Basic::kEnzymeId)->isEnabled());
    EXPECT_FALSE(grids->StaticGrid()->isEnabled());

    // Back to FASTA unlocks them.
    Click(page, Basic::kFastaId);
    EXPECT_TRUE(Ctl<QWidget>(page, Basic::kEnzymeId)->isEnabled());
    EXPECT_TRUE(grids->StaticGrid()->isEnabled());
    EXPECT_EQ(grids->StaticGrid()->GetStyleRowCol(1, 2).interior, QColor(255, 255, 255));
    EXPECT_TRUE(Ctl<QWidget>(page, Basic::kIndexedRangeId)->isHidden());
    EXPECT_TRUE(boxes.texts().size() <= 1);  // only the open message of the missing file
}

TEST_F(SheetFixture, UnusableDatabaseChoiceIsRefused) {
    auto sheet = OpenSorvex();
    CSearchPageBase* page = sheet->GetPage(0);
    // The file exists but its first line lacks ">", so it is refused as a FASTA file.
    WriteBytes(databases + "notes.fasta", "just some text\n");
    auto* edit = Ctl<QLineEdit>(page, Basic::kDatabaseEditId);
    const QString before = edit->text();
    boxes.clear();
    // The chosen path is passed straight to the handler, as a picker would pass it.
    sheet->BasicPage()->OnDatabaseChosen(databases + "notes.fasta");
    // Refused with its path and why.
    EXPECT_EQ(boxes.texts(),
              QStringList{InvalidDatabaseText(
                  databases + "notes.fasta",
                  "is not a FASTA file: its first line does not begin with \">\".")});
    // A refused choice leaves the field's earlier text in place.
    EXPECT_EQ(edit->text(), before);
    // A typed name is kept, with the same message when the field is left.
    edit->setText("missing.fasta");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(edit->text(), "missing.fasta");
    // Leaving the field with horse.fasta adds no message, so the count stays at two.
    edit->setText("horse.fasta");
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(boxes.texts().size(), 2);
}

TEST_F(SheetFixture, GenerationAndSearchBoxesEnableTheirControls) {
    auto sheet = OpenSorvex();
    sheet->SetActivePage(1);
    CSearchPageBase* basic = sheet->GetPage(0);
    CSearchPageBase* advanced = sheet->GetPage(1);
    // Clicking unchecks DTA generation. The extraction controls on both pages are disabled, while
    // the peptide tolerance, used by the search, stays enabled.
    Click(basic, Basic::kGenerationCheckId);
    for (int id : {Basic::kScanLimitsId, Basic::kTrackId, Basic::kFastaRangeId, Basic::kThresholdId,
                   Basic::kRemoveDtaId})
        EXPECT_FALSE(Ctl<QWidget>(basic, id)->isEnabled()) << id;
    for (int id : {Advanced::kPrecursorId, Advanced::kGroupScanId, Advanced::kMinGroupCountId,
                   Advanced::kMinIonCountId, Advanced::kChargeId, Advanced::kSubsequenceId})
        EXPECT_FALSE(Ctl<QWidget>(advanced, id)->isEnabled()) << id;
    EXPECT_TRUE(Ctl<QWidget>(advanced, Advanced::kPeptideId)->isEnabled());
    EXPECT_FALSE(sheet->IsDtaGenerationChecked());

    // Unchecking the search disables the database choice, the search controls and the modification
    // grids.
    Click(basic, Basic::kSearchCheckId);
    for (int id : {Basic::kDatabaseEditId, Basic::kDatabaseBrowseId, Basic::kFastaId,
                   Basic::kIndexedId, Basic::kProteinId, Basic::kAverageId, Basic::kEnzymeId,
                   Basic::kCleavageSitesId, Basic::kRemoveOutId})
        EXPECT_FALSE(Ctl<QWidget>(basic, id)->isEnabled()) << id;
    for (int id :
         {Advanced::kPeptideId, Advanced::kFragmentId, Advanced::kResultsScoredId,
          Advanced::kAIonsId, Advanced::kBIonsId, Advanced::kYIonsId, Advanced::kOutputLinesId,
          Advanced::kShowFragmentIonsId, Advanced::kPrintDuplicatesId, Advanced::kPrintAdvancedId})
        EXPECT_FALSE(Ctl<QWidget>(advanced, id)->isEnabled()) << id;
    EXPECT_FALSE(sheet->Grids()->AreGridsEnabled());

    // Checking both boxes again enables what each of them governs.
    Click(basic, Basic::kSearchCheckId);
    Click(basic, Basic::kGenerationCheckId);
    EXPECT_TRUE(Ctl<QWidget>(basic, Basic::kEnzymeId)->isEnabled());
    EXPECT_TRUE(Ctl<QWidget>(advanced, Advanced::kChargeId)->isEnabled());
    EXPECT_TRUE(sheet->Grids()->AreGridsEnabled());
}

TEST_F(SheetFixture, DefaultsButtonFollowsTheValues) {
    // The saved file differs from the defaults in peptide tolerance and cysteine mass, so the
    // sheet opens away from its defaults with the button enabled.
    CParamFile file;
    file.LoadDefaults(ParamFileType::Sorvex);
    ASSERT_TRUE(file.SetEntryDouble("peptide_mass_tolerance", 2.5));
    ASSERT_TRUE(file.SetEntryDouble("add_C_Cysteine", 57.021));
    ASSERT_TRUE(file.SaveAs(SorvexFile()));
    // This stored minimum ion count is not what Defaults applies. The field shows 35 afterwards.
    SetDtaMinIonCount(20);
    auto sheet = OpenSorvex();
    QPushButton* defaults = sheet->Button(CSearchPropertySheet::kDefaultsId);
    EXPECT_EQ(defaults->text(), "Defau&lts");
    EXPECT_TRUE(defaults->isEnabled());
    // Pages 1 and 2 are visited, so their fields and grids exist when Defaults fills them.
    sheet->SetActivePage(1);
    sheet->SetActivePage(2);
    defaults->click();
    // Once the values equal the defaults, the button disables itself.
    EXPECT_FALSE(defaults->isEnabled());
    CSearchPageBase* advanced = sheet->GetPage(1);
    // Defaults fills the fields in their display format: four decimals for the tolerance and two
    // for the threshold.
    EXPECT_EQ(Ctl<QLineEdit>(advanced, Advanced::kPeptideId)->text(), "1.0000");
    EXPECT_EQ(Ctl<QLineEdit>(advanced, Advanced::kMinIonCountId)->text(), "35");  // not the setting
    EXPECT_EQ(Ctl<QLineEdit>(advanced, Advanced::kOutputLinesId)->text(), "10");
    EXPECT_EQ(sheet->Grids()->StaticGrid()->GetValueRowCol(11, 2), "0");
    EXPECT_EQ(Ctl<QLineEdit>(sheet->GetPage(0), Basic::kThresholdId)->text(), "100000.00");
    EXPECT_TRUE(sheet->IsAtDefaults());

    // A change made by the user enables it again; typing the same subsequence does not.
    QTest::keyClicks(Ctl<QLineEdit>(advanced, Advanced::kSubsequenceId), "K");
    EXPECT_TRUE(defaults->isEnabled());
    // OnDefaults has the same effect as clicking the button.
    sheet->OnDefaults();
    EXPECT_FALSE(defaults->isEnabled());
    Click(advanced, Advanced::kBIonsId);  // off: not the reference
    EXPECT_TRUE(defaults->isEnabled());
}

TEST_F(SheetFixture, QueuePageOffersTheQueueOnlyWithTheDaemon) {
    {
        auto sheet = OpenSorvex();
        sheet->SetActivePage(3);
        EXPECT_FALSE(
            Ctl<QWidget>(sheet->GetPage(3), CSorvexQueuePage::kThroughQueueId)->isEnabled());
        EXPECT_FALSE(Ctl<QWidget>(sheet->GetPage(3), CSorvexQueuePage::kHighId)->isEnabled());
    }
    launcher.daemon = true;
    auto sheet = OpenSorvex();
    // OpenSorvex returns the Sorvex sheet, so the cast reaches its queue accessors.
    auto* sorvex = static_cast<CSorvexPropertySheet*>(sheet.get());
    sheet->SetActivePage(3);
    CSearchPageBase* page = sheet->GetPage(3);
    auto* grid = Ctl<CSorvexQueueGrid>(page, CSorvexQueuePage::kGridId);
    // Until the queue is chosen, the grid's cells are grey and read-only, and the priority is
    // empty.
    EXPECT_EQ(grid->GetStyleRowCol(1, 1).interior, QColor(200, 200, 200));
    EXPECT_TRUE(grid->GetStyleRowCol(1, 1).readOnly.value_or(false));
    EXPECT_FALSE(sorvex->IsQueueSelected());
    EXPECT_EQ(sorvex->GetQueuePriority(), "");
    // Choosing the queue enables the priority buttons and the grid, with Normal as the starting
    // priority.
    Click(page, CSorvexQueuePage::kThroughQueueId);
    EXPECT_TRUE(sorvex->IsQueueSelected());
    EXPECT_TRUE(Ctl<QWidget>(page, CSorvexQueuePage::kLowId)->isEnabled());
    EXPECT_EQ(grid->GetStyleRowCol(1, 1).interior, QColor(255, 255, 255));
    EXPECT_FALSE(grid->GetStyleRowCol(1, 1).readOnly.value_or(false));
    EXPECT_EQ(sorvex->GetQueuePriority(), "Normal");
    Click(page, CSorvexQueuePage::kLowId);
    // The Low choice is read back after a commit.
    ASSERT_TRUE(sheet->CommitAll());
    EXPECT_EQ(sorvex->GetQueuePriority(), "Low");
    // The last column takes what the others leave, never less than 50.
    sheet->resize(900, 600);
    QApplication::processEvents();
    const int used = grid->GetColWidth(1) + grid->GetColWidth(2) + grid->GetColWidth(3);
    EXPECT_GE(grid->GetColWidth(3), 50);
    // The three columns fill the viewport exactly.
    EXPECT_EQ(used, grid->viewport()->width());
}

TEST_F(SheetFixture, SheetOpensBesideItsOwnerWithinTheDesktop) {
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // The owner sits at the desktop's left edge, small enough to leave room to its right.
    owner.setGeometry(desktop.left(), desktop.top() + 10, 50, 50);
    owner.show();
    auto sheet = OpenSorvex();
    EXPECT_EQ(sheet->windowTitle(), "TurboSORVEX Search Parameters");
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    const QRect placed = sheet->frameGeometry();
    EXPECT_GE(placed.left(), desktop.left());
    EXPECT_LE(placed.right(), desktop.right());
    EXPECT_LE(placed.bottom(), desktop.bottom());
    // When the sheet fits to the right of its owner, it is placed flush against the owner's right
    // edge, at the same top. QRect's right() is inclusive, hence the +1.
    if (owner.frameGeometry().right() + 1 + placed.width() <= desktop.right() + 1) {
        EXPECT_EQ(placed.left(), owner.frameGeometry().right() + 1);
        EXPECT_EQ(placed.top(), owner.frameGeometry().top());
    }
    // An owner at the right edge pushes the sheet back onto the desktop.
    owner.move(desktop.right() - 60, desktop.top());
    auto second = OpenSorvex();
    EXPECT_LE(second->frameGeometry().right(), desktop.right());
}

TEST_F(SheetFixture, BrowseButtonsTakeWhatIsChosenAndNothingOnCancel) {
    auto sheet = OpenSorvex();
    CSearchPageBase* page = sheet->GetPage(0);
    auto* basic = sheet->BasicPage();
    QString title;
    QString chosen = dir.filePath("elsewhere");
    // The folder stub records the dialog title and returns whatever chosen holds at the time of
    // the click.
    basic->SetFolderPicker([&](QWidget*, const QString& t) {
        title = t;
        return chosen;
    });
    Click(page, Basic::kResultsBrowseId);
    EXPECT_EQ(title, "TurboSORVEX Results Directory");
    EXPECT_EQ(Ctl<QLineEdit>(page, Basic::kResultsEditId)->text(), chosen);
    EXPECT_EQ(sheet->GetResultsDirectory(), chosen);
    // An empty result stands for Cancel. The results directory keeps the folder picked before.
    chosen.clear();
    Click(page, Basic::kResultsBrowseId);
    EXPECT_EQ(sheet->GetResultsDirectory(), dir.filePath("elsewhere"));

    const QString before = Ctl<QLineEdit>(page, Basic::kDatabaseEditId)->text();
    // The filter offers plain .fasta files, since no indexed database is selected. Returning empty
    // cancels the choice.
    basic->SetFilePicker([](QWidget*, const QString&, const QString& filter) {
        EXPECT_EQ(filter, "Database Files (*.fasta)");
        return QString();
    });
    boxes.clear();
    Click(page, Basic::kDatabaseBrowseId);
    // A cancelled pick changes nothing and shows no message.
    EXPECT_EQ(Ctl<QLineEdit>(page, Basic::kDatabaseEditId)->text(), before);
    EXPECT_TRUE(boxes.texts().isEmpty());
    basic->SetFilePicker(
        [this](QWidget*, const QString&, const QString&) { return databases + "horse.fasta"; });
    Click(page, Basic::kDatabaseBrowseId);
    EXPECT_EQ(Ctl<QLineEdit>(page, Basic::kDatabaseEditId)->text(), databases + "horse.fasta");
    EXPECT_EQ(sheet->GetDatabasePath(), databases + "horse.fasta");
}
