// The BLAST, retrieve and protein coverage views of the results window on the fixture folder of
// seven results and its "test.fasta": what each shows for a hit, their web look-ups and copies,
// requests that come while a look-up runs, the reading frame of nucleotide databases, printing.

#include "tests/resultviews/views/FormViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include "databases/NucleotideTranslation.h"
#include "databases/SequenceMasses.h"
#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/grid/GridRichText.h"
#include "platform/registry/RegKey.h"
#include "resultviews/SequenceReport.h"
#include "resultviews/views/BlastGrid.h"
#include "resultviews/views/BlastView.h"
#include "resultviews/views/ProteinGrid.h"
#include "resultviews/views/ProteinView.h"
#include "resultviews/views/RetrieveView.h"
#include "resultviews/views/SequenceGrid.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPdfWriter>
#include <QPrinter>
#include <QUrlQuery>

using namespace zar;
using fvtest::HitResult;

namespace {

// Time limit in milliseconds for each look-up to end; it is the shared work wait of the test
// support, so all look-ups here get the same limit.
constexpr int kLookupWait = zartest::kWorkWaitMs;
// Registry path under the local-machine root from which the views read their web address settings;
// SetText writes there so a test can change what the look-up commands open.
const char* const kProgramKey = "Software\\Korvath\\Veltrix\\ZarvikBrowser";

// Each test starts from the fixture folder of seven results, loaded, and from the index of the hit
// whose peptide is K.PEPTIDEK.R, which the BLAST test places at residues 3 to 10 of
// sp|P00001|PROA_TEST.
class LookupViewsTest : public ::testing::Test {
  protected:
    // A fatal assertion in SetUp ends the test before its body runs, so no test works on an empty
    // folder path, a failed load or a set without the PEPTIDEK hit.
    void SetUp() override {
        folder = p.CopySeven();
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_TRUE(p.LoadFolder(folder));
        // HitWithPeptide gives a negative index when no hit carries that peptide, which the next
        // assertion turns into a failure.
        peptideHit = p.HitWithPeptide("K.PEPTIDEK.R");
        ASSERT_GE(peptideHit, 0);
    }
    // Shows the view for a hit and waits for its look-up.
    template <class View>
    View* ShowHit(int position) {
        // View::kResultsViewType picks which view of the results window the HitResult asks for, so
        // one helper serves the BLAST, retrieve and coverage views.
        p.Show(HitResult(p.Set(), position, View::kResultsViewType));
        View* view = p.ViewOf<View>();
        // EXPECT and not ASSERT, because gtest's fatal assertions only compile in functions
        // returning void; callers assert the returned pointer themselves.
        EXPECT_NE(view, nullptr);
        if (view) {
            // A look-up that does not end within kLookupWait is recorded as a failure, but the
            // view is still returned to the caller.
            EXPECT_TRUE(zartest::WaitUntilDone(view, kLookupWait));
        }
        return view;
    }
    // A setting of the program (the program's settings are the test's own).
    static void SetText(const char* name, const QString& value) {
        // Writes the named string value under kProgramKey; the views read it on their next look-up
        // command, as the web look-up test shows with two address settings.
        RegKey(RegRoot::LocalMachine, QString::fromLatin1(kProgramKey), true)
            .writeString(QString::fromLatin1(name), value);
    }

    fvtest::Program p;
    QString folder;
    // Stays -1 until SetUp finds the hit.
    int peptideHit = -1;
};

}  // namespace

TEST_F(LookupViewsTest, BlastViewListsTheProteinsThatHoldThePeptide) {
    auto* view = ShowHit<CBlastView>(peptideHit);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetResultsWindow()->ShownType(), ResultsViewType::Blast);
    EXPECT_EQ(view->Sequence(), "PEPTIDEK") << "the letters between the flanking residues";
    EXPECT_EQ(view->Reference(), "sp|P00001|PROA_TEST");
    EXPECT_EQ(view->DatabaseText(), "Database: test.fasta");
    CBlastGrid& grid = *view->Grid();
    // Only one protein of test.fasta holds PEPTIDEK, so one filled row; the grid still keeps
    // kMinRows rows, and row 2 is checked to be empty.
    ASSERT_EQ(view->HitRows(), 1);
    EXPECT_EQ(grid.GetValueRowCol(0, 1), "Reference");
    EXPECT_EQ(grid.GetColWidth(2), 424);
    EXPECT_EQ(grid.GetValueRowCol(1, 1), "sp|P00001|PROA_TEST Protein A");
    EXPECT_EQ(grid.GetValueRowCol(1, 2), "MKPEPTIDEKRAAAAGGGGW");
    // Positions are one-based: in MKPEPTIDEKRAAAAGGGGW the P is residue 3 and the closing K
    // residue 10, which gives "3 - 10".
    EXPECT_EQ(grid.GetValueRowCol(1, 4), "3 - 10");
    // Column 3 is read as a number from the model, not as display text.
    EXPECT_GT(grid.GetModel()->GetNumber(1, 3), 2000.0);
    EXPECT_TRUE(grid.GetValueRowCol(2, 1).isEmpty());
    EXPECT_EQ(grid.GetRowCount(), CBlastView::kMinRows);
    EXPECT_EQ(view->StatusDialog(), nullptr) << "the look-up's end deleted its dialog";
    EXPECT_FALSE(view->IsSearching());
    // A look-up that succeeds shows no message box; on failure the joined box texts are printed.
    EXPECT_TRUE(p.boxes.texts().isEmpty()) << p.boxes.texts().join('|').toStdString();
}

TEST_F(LookupViewsTest, WebLookUpsAreEncodedAndOnlyForTheWeb) {
    // Records each URL that the views hand to the shell, in order, so the four look-up commands
    // can be checked one by one.
    zartest::ShellOpenCapture browser;
    SelectedResult odd = HitResult(p.Set(), peptideHit, ResultsViewType::Blast);
    // The peptide and reference carry &, +, space and #, which must reach the query as data and
    // not as separators or a fragment.
    odd.peptide = "PEP&TIDE+X Y";
    odd.reference = "sp|P1|A B&C#";
    auto* view = p.ViewOf<CBlastView>();
    p.Show(odd);
    view = p.ViewOf<CBlastView>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(zartest::WaitUntilDone(view, kLookupWait));
    view->OnNcbiBlast();
    view->OnSwissProtAccession();
    view->OnSwissProtDescription();
    view->OnSwissProtFullText();
    ASSERT_EQ(browser.urls().size(), 4);
    // Fully decoded, the SEQUENCE item gives back the exact peptide, so & did not split the query
    // and + did not turn into a space.
    EXPECT_EQ(QUrlQuery(browser.urls()[0]).queryItemValue("SEQUENCE", QUrl::FullyDecoded),
              "PEP&TIDE+X Y");
    // Encoded, & becomes %26, + becomes %2B and the space %20, and PROGRAM=blastp follows as an
    // item of its own.
    EXPECT_TRUE(browser.urls()[0]
                    .toString(QUrl::FullyEncoded)
                    .contains("SEQUENCE=PEP%26TIDE%2BX%20Y&PROGRAM=blastp"));
    // The accession search makes the whole reference the query: | becomes %7C, the space %20, &
    // %26 and # %23.
    EXPECT_TRUE(browser.urls()[1]
                    .toString(QUrl::FullyEncoded)
                    .endsWith("/sprot-search-ac?sp%7CP1%7CA%20B%26C%23"));
    // The description and full-text searches go to their own paths on the same address setting.
    EXPECT_TRUE(browser.urls()[2].path().endsWith("/sprot-search-de"));
    EXPECT_TRUE(browser.urls()[3].path().endsWith("/sprot-search-ful"));

    // An address setting that is no web address is refused with a message.
    p.boxes.clear();
    // Neither value is a web address: after these settings the BLAST and accession commands open
    // nothing more (still four URLs) and each shows one message box.
    SetText("NCBIBlastURL", "javascript:alert(1)");
    SetText("SwissProtURL", "file:///etc");
    view->OnNcbiBlast();
    view->OnSwissProtAccession();
    EXPECT_EQ(browser.urls().size(), 4);
    EXPECT_EQ(p.boxes.shown().size(), 2u);
}

TEST_F(LookupViewsTest, ContextMenuHoldsTheLookUpsAndTheCopy) {
    auto* view = ShowHit<CBlastView>(peptideHit);
    ASSERT_NE(view, nullptr);
    QMenu menu;
    view->FillContextMenu(menu);
    QStringList texts;
    // The walk records a submenu's title before its items and skips separators, so the expected
    // list reads in menu order: Export with its copy, Searches with its four look-ups, then Print.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                texts << a->text();
                walk(a->menu());
            } else if (!a->isSeparator()) {
                texts << a->text();
            }
        }
    };
    walk(&menu);
    EXPECT_EQ(texts, (QStringList{"&Export", "&Sequence (to Clipboard)", "&Searches", "&NCBI Blast",
                                  "Swiss-Prot Using &Accession", "Swiss-Prot Using &Description/ID",
                                  "Swiss-Prot Using &Full text", "&Print...\tCtrl+P"}));
    EXPECT_FALSE(view->IsCommandEnabled(CLookupFormView::kCmdExportSequence))
        << "no row pressed yet";
    // The look-ups need only the shown hit, so they are enabled before any row is pressed, unlike
    // the copy.
    EXPECT_TRUE(view->IsCommandEnabled(CLookupFormView::kCmdNcbiBlast));
}

// The copy takes the sequence of the row last pressed (not an empty text).
TEST_F(LookupViewsTest, SequenceCopyTakesThePressedRow) {
    auto* view = ShowHit<CBlastView>(peptideHit);
    ASSERT_NE(view, nullptr);
    // A known clipboard text shows whether the copy wrote anything at all.
    QGuiApplication::clipboard()->setText("before");
    view->OnExportSequence();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before")
        << "nothing pressed: the clipboard stays";
    CBlastGrid& grid = *view->Grid();
    // Both windows must be shown and exposed for the synthetic press to reach the grid's viewport.
    view->show();
    GetResultsWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(GetResultsWindow()));
    // Model index (0, 0) is the first hit row, grid row 1, whose protein sequence the copy then
    // takes.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.GetModel()->index(0, 0)).center());
    view->OnExportSequence();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "MKPEPTIDEKRAAAAGGGGW");
}

TEST_F(LookupViewsTest, NoReferenceAndNoPeptideStartNoLookUp) {
    SelectedResult none;
    // A Sorvex result whose hit number is one past the set's hit count names no hit, so it brings
    // neither reference nor peptide.
    none.kind = ResultKind::Sorvex;
    none.viewType = ResultsViewType::Blast;
    none.hit = HitNumber(p.Set().GetHitCount() + 1);  // no such hit
    p.Show(none);
    auto* view = p.ViewOf<CBlastView>();
    ASSERT_NE(view, nullptr);
    // The view is shown but starts no look-up: no status dialog, no search, no rows.
    EXPECT_EQ(view->StatusDialog(), nullptr);
    EXPECT_FALSE(view->IsSearching());
    EXPECT_EQ(view->HitRows(), 0);
}

// A request while a look-up runs is kept and runs once the running one has ended: the view
// ends up showing the newest request (never a stored dialog that blocks every later look-up).
TEST_F(LookupViewsTest, ARequestWhileALookUpRunsRunsAfterIt) {
    const int other = p.HitWithPeptide("K.FFFFHHHK.R");
    ASSERT_GE(other, 0);
    p.Show(HitResult(p.Set(), peptideHit, ResultsViewType::Blast));
    auto* view = p.ViewOf<CBlastView>();
    ASSERT_NE(view, nullptr);
    // Right after Show the first look-up is still running, so its status dialog exists; the test
    // relies on the look-up not ending inside Show.
    ASSERT_NE(view->StatusDialog(), nullptr) << "the first look-up runs";
    // This request arrives while the look-up runs and is held as pending instead of starting a
    // second look-up.
    p.Show(HitResult(p.Set(), other, ResultsViewType::Blast));
    EXPECT_TRUE(view->HasPendingRequest());
    EXPECT_EQ(view->Sequence(), "PEPTIDEK") << "nothing changes while the first runs";
    // A third request replaces the held one: the same hit, with its peptide overridden by
    // K.AAAAGGGGW.-.
    SelectedResult again = HitResult(p.Set(), peptideHit, ResultsViewType::Blast);
    again.peptide = "K.AAAAGGGGW.-";
    p.Show(again);  // the newest request wins
    ASSERT_TRUE(zartest::WaitUntilDone(view, kLookupWait));
    EXPECT_EQ(view->Sequence(), "AAAAGGGGW");
    ASSERT_EQ(view->HitRows(), 1);
    // AAAAGGGGW lies at residues 12 to 20 of MKPEPTIDEKRAAAAGGGGW, right after the R at residue
    // 11.
    EXPECT_EQ(view->Grid()->GetValueRowCol(1, 4), "12 - 20");
    // And later look-ups still run.
    ShowHit<CBlastView>(other);
    // FFFFHHHK is in no protein of test.fasta, so the fresh look-up replaces the shown sequence
    // and leaves no rows.
    EXPECT_EQ(view->Sequence(), "FFFFHHHK");
    EXPECT_EQ(view->HitRows(), 0);
}

TEST_F(LookupViewsTest, RetrieveViewShowsTheProteinWithThePeptideInRed) {
    auto* view = ShowHit<CRetrieveView>(peptideHit);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Reference(), "sp|P00001|PROA_TEST")
        << "the hit's reference: the result names none";
    // The sequence edit holds the stripped peptide, and the reference edit holds the reference
    // followed by the database entry's description.
    EXPECT_EQ(view->SequenceEdit()->text(), "PEPTIDEK");
    EXPECT_EQ(view->ReferenceEdit()->text(), "sp|P00001|PROA_TEST Protein A");
    // The labels here are followed by two spaces, while the BLAST view's database text has one.
    EXPECT_EQ(view->DatabaseText(), "Database:  test.fasta");
    // MKPEPTIDEKRAAAAGGGGW has 20 residues.
    EXPECT_EQ(view->AminoAcidsText(), "Number of Amino Acids:  20");
    EXPECT_TRUE(view->ProteinMassText().startsWith("Monoisotopic Mass:  "));
    EXPECT_EQ(view->PositionText(), "Position of sequence:  3 - 10");
    CSequenceGrid& grid = *view->SequenceGrid();
    // The grid shows ten residues per cell, with "1-10" over the first, so 20 residues fill cells
    // 1 and 2 of row 1 and leave cell 3 empty.
    EXPECT_EQ(grid.GetValueRowCol(0, 1), "1-10");
    EXPECT_EQ(grid.GetRowCount(), CRetrieveView::kInitialRows);
    EXPECT_EQ(grid.GetDisplayTextRowCol(1, 1), "MKPEPTIDEK");
    // RedOf takes the red letters out of the cell's rich text: in the block MKPEPTIDEK these are
    // residues 3 to 10, and the block RAAAAGGGGW has none.
    EXPECT_EQ(rvtest::RedOf(grid.GetValueRowCol(1, 1)), "PEPTIDEK");
    EXPECT_EQ(grid.GetDisplayTextRowCol(1, 2), "RAAAAGGGGW");
    EXPECT_EQ(rvtest::RedOf(grid.GetValueRowCol(1, 2)), "");
    EXPECT_TRUE(grid.GetValueRowCol(1, 3).isEmpty());
    EXPECT_EQ(view->ProteinSequence(), "MKPEPTIDEKRAAAAGGGGW");

    // The look-ups send the peptide and the reference; the copy the protein.
    zartest::ShellOpenCapture browser;
    // BLAST sends the peptide as SEQUENCE, and the full-text Swiss-Prot search sends the reference
    // as the whole query.
    view->OnNcbiBlast();
    view->OnSwissProtFullText();
    ASSERT_EQ(browser.urls().size(), 2);
    EXPECT_EQ(QUrlQuery(browser.urls()[0]).queryItemValue("SEQUENCE"), "PEPTIDEK");
    EXPECT_EQ(browser.urls()[1].query(QUrl::FullyDecoded), "sp|P00001|PROA_TEST");
    // Here the copy takes the whole protein without any row press, unlike the BLAST view.
    view->OnExportSequence();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "MKPEPTIDEKRAAAAGGGGW");
}

TEST_F(LookupViewsTest, RetrieveViewSaysWhenTheReferenceIsNotInTheDatabase) {
    const int gggg = p.HitWithPeptide("R.GGGGK.A");  // its reference sp|P00002|xABCy names no entry
    ASSERT_GE(gggg, 0);
    auto* view = ShowHit<CRetrieveView>(gggg);
    ASSERT_NE(view, nullptr);
    // One message box reports the miss, and the reference edit shows the bare reference with no
    // description after it.
    EXPECT_EQ(p.boxes.texts(), QStringList{"No match found in the database"});
    EXPECT_EQ(view->ReferenceEdit()->text(), "sp|P00002|xABCy");
    // The position text keeps its label with nothing after it.
    EXPECT_EQ(view->PositionText(), "Position of sequence:  ");
    EXPECT_TRUE(view->SequenceGrid()->GetValueRowCol(1, 1).isEmpty());
}

TEST_F(LookupViewsTest, CoverageViewFollowsTheHitsProteinAndMatchesAHandCount) {
    auto* view = ShowHit<CProteinView>(peptideHit);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Reference(), "sp|P00001|PROA_TEST");
    EXPECT_EQ(view->ReferenceEdit()->text(), "sp|P00001|PROA_TEST Protein A");
    // GetEntryIndex gives the index of the protein record in the set whose reference the view
    // shows.
    const CProteinRecord& protein = *p.Set().GetProteins()[std::size_t(view->GetEntryIndex())];
    EXPECT_EQ(protein.reference, "sp|P00001|PROA_TEST");
    // By hand: of the entry's peptides only those in MKPEPTIDEKRAAAAGGGGW cover residues.
    const std::string sequence = "MKPEPTIDEKRAAAAGGGGW";
    std::vector<bool> covered(sequence.size(), false);
    int found = 0;
    for (const QString& peptide : protein.peptides) {
        const std::size_t at = sequence.find(ExtractPeptideSequence(peptide).toStdString());
        if (at == std::string::npos) continue;
        ++found;
        for (std::size_t i = at; i < at + std::size_t(ExtractPeptideSequence(peptide).size()); ++i)
            covered[i] = true;
    }
    // A residue covered by two overlapping peptides is counted once.
    const int count = static_cast<int>(std::count(covered.begin(), covered.end(), true));
    ASSERT_GT(count, 0);
    EXPECT_DOUBLE_EQ(view->Total(2), count);
    // Total(3) is the percent of the 20 residues covered; for example, 8 covered residues give 40.
    EXPECT_DOUBLE_EQ(view->Total(3), count * 100.0 / 20);
    EXPECT_EQ(view->TotalsEdit(2)->text(), QString::number(count));
    // One peptide row per peptide found in the sequence, counted by the non-empty column 1 cells.
    int rows = 0;
    for (int r = 1; r <= view->PeptideGrid()->GetRowCount(); ++r)
        rows += !view->PeptideGrid()->GetValueRowCol(r, 1).isEmpty();
    EXPECT_EQ(rows, found);
    EXPECT_EQ(view->PeptideGrid()->GetValueRowCol(0, 3), "% by Mass");
    EXPECT_EQ(view->PeptideGrid()->GetValueRowCol(1, 4), "3 - 10");
    // Row 1 is PEPTIDEK at 3 - 10, and its 8 of 20 residues give 40.00 with two decimals.
    EXPECT_EQ(view->PeptideGrid()->GetDisplayTextRowCol(1, 5), "40.00");
    QString red;
    // The red letters of both ten-residue blocks, read left to right, must equal the covered
    // residues in sequence order.
    for (int c = 1; c <= 2; ++c) red += rvtest::RedOf(view->SequenceGrid()->GetValueRowCol(1, c));
    QString expected;
    for (std::size_t i = 0; i < sequence.size(); ++i)
        if (covered[i]) expected += QLatin1Char(sequence[i]);
    EXPECT_EQ(red, expected);

    // BLAST sends the entry's first peptide, Swiss-Prot its reference.
    zartest::ShellOpenCapture browser;
    // BLAST sends the entry's first peptide, stripped of its flanks, while the accession search
    // sends the reference.
    view->OnNcbiBlast();
    view->OnSwissProtAccession();
    ASSERT_EQ(browser.urls().size(), 2);
    EXPECT_EQ(QUrlQuery(browser.urls()[0]).queryItemValue("SEQUENCE"),
              ExtractPeptideSequence(protein.peptides.front()));
    EXPECT_EQ(browser.urls()[1].query(QUrl::FullyDecoded), "sp|P00001|PROA_TEST");

    // A protein row of the consensus table names the entry itself.
    SelectedResult entry;
    // A result that names only an entry index, picked to differ from the shown entry, so the shown
    // reference has to change.
    entry.kind = ResultKind::Sorvex;
    entry.viewType = ResultsViewType::Coverage;
    entry.entryIndex = view->GetEntryIndex() == 0 ? 1 : 0;
    p.Show(entry);
    // Showing it starts a new look-up on the same coverage view, which the wait lets end.
    ASSERT_TRUE(zartest::WaitUntilDone(view, kLookupWait));
    EXPECT_EQ(view->Reference(), p.Set().GetProteins()[std::size_t(entry.entryIndex)]->reference);
}

TEST_F(LookupViewsTest, ReportsPrint) {
    auto* coverage = ShowHit<CProteinView>(peptideHit);
    ASSERT_NE(coverage, nullptr);
    const std::vector<ReportLine> lines = coverage->ReportLines(kReportResiduesPortrait);
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[0].text, "Reference: sp|P00001|PROA_TEST Protein A");
    EXPECT_EQ(lines[1].text, "Database:  test.fasta");
    EXPECT_EQ(lines[6].text, "MKPEPTIDEKRAAAAGGGGW");
    // The indexes are zero-based: bold[2] is the P at residue 3, bold[9] the K at residue 10, and
    // bold[10] the R after PEPTIDEK.
    EXPECT_TRUE(lines[6].bold[2] && lines[6].bold[9] && !lines[6].bold[10]);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(p.dir.filePath("coverage.pdf"));
    // The PDF file must exceed 1000 bytes, so something was drawn into it.
    EXPECT_EQ(coverage->PrintReport(printer), 1);
    EXPECT_GT(QFileInfo(p.dir.filePath("coverage.pdf")).size(), 1000);

    auto* retrieve = ShowHit<CRetrieveView>(peptideHit);
    ASSERT_NE(retrieve, nullptr);
    const std::vector<ReportLine> r = retrieve->ReportLines(kReportResiduesLandscape);
    // The retrieve report has exactly eight lines, with the peptide first and the position text at
    // index 5.
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0].text, "Peptide: PEPTIDEK");
    EXPECT_EQ(r[5].text, "Position of sequence:  3 - 10");
    printer.setOutputFileName(p.dir.filePath("retrieve.pdf"));
    EXPECT_EQ(retrieve->PrintReport(printer), 1);
}

// A nucleotide database: the look-ups translate it in the window's reading frame, and choosing
// another frame in the tool bar runs the shown view's look-up again.
TEST_F(LookupViewsTest, ReadingFrameOfANucleotideDatabase) {
    // PEPTIDEK coded on the forward strand, after one extra base.
    const std::string dna =
        "G"
        "CCTGAACCTACTATTGATGAAAAA"
        "TAA";
    // A separate folder, so that the nucleotide result does not mix with the seven fixture
    // results.
    QDir(p.dir.path()).mkpath("dna");
    {
        QFile out(p.dir.filePath("dna/dna.fasta"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A FASTA file with one entry, holding the bases above.
        out.write(QByteArray(">dna1 coding strand\n") + QByteArray::fromStdString(dna) + "\n");
        // The copied result is pointed at dna.fasta, and its "# amino acids" becomes "# bases",
        // which the load then reads as a nucleotide database, as asserted below.
        QFile in(folder + "/run.0100.0100.1.out");
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        text.replace(" # amino acids", " # bases");
        text.replace("test.fasta", "dna.fasta");
        QFile copy(p.dir.filePath("dna/run.0100.0100.1.out"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(text);
    }
    ASSERT_TRUE(p.LoadFolder(p.dir.filePath("dna")));
    ASSERT_EQ(p.Set().Parameters().nucleotide, 1);
    // expected[f] is 1 when the translation of frame f holds PEPTIDEK, and index 0 is unused; the
    // two assertions need at least one frame with the peptide and one without, so the frame choice
    // really changes the rows.
    std::array<int, 7> expected{};
    for (int frame = 1; frame <= 6; ++frame)
        expected[std::size_t(frame)] = FindPeptide(TranslateFrame(dna, frame), "PEPTIDEK") ? 1 : 0;
    ASSERT_GT(std::count(expected.begin(), expected.end(), 1), 0);
    ASSERT_GT(std::count(expected.begin() + 1, expected.end(), 0), 0);

    // Hit 0 is the only result of the dna folder.
    auto* view = ShowHit<CBlastView>(0);
    ASSERT_NE(view, nullptr);
    CResultsWindow* window = GetResultsWindow();
    EXPECT_TRUE(window->ReadingFrameCombo()->isEnabled())
        << "the look-up reported a nucleotide database";
    // Before any frame is chosen, the look-up runs in frame 1.
    EXPECT_EQ(view->HitRows(), expected[1]);
    for (int frame = 1; frame <= 6; ++frame) {
        // The combo index is the frame minus 1, and each change runs the shown view's look-up
        // again, which is waited for before the rows are read.
        window->OnReadingFrameChanged(frame - 1);
        ASSERT_TRUE(zartest::WaitUntilDone(view, kLookupWait));
        EXPECT_EQ(view->HitRows(), expected[std::size_t(frame)]) << "frame " << frame;
    }
}

// Closing the program while a look-up runs stops the look-up; nothing is left running.
TEST_F(LookupViewsTest, ClosingWhileALookUpRunsStopsIt) {
    QByteArray bytes;
    // 200000 entries of 40 residues, 44 bytes each with header and newlines (about 8.8 MB), make
    // the look-up long enough to still run when the frame is reset.
    for (int i = 0; i < 200000; ++i) bytes += ">e\nAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n";
    QFile big(folder + "/test.fasta");
    ASSERT_TRUE(big.open(QIODevice::Append));
    big.write(bytes);
    big.close();
    p.Show(HitResult(p.Set(), peptideHit, ResultsViewType::Blast));
    auto* view = p.ViewOf<CBlastView>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->StatusDialog(), nullptr);
    // At this point either the status dialog is busy or the view still searches.
    EXPECT_TRUE(view->StatusDialog()->IsBusy() || view->IsSearching());
    p.frame.reset();  // the results window and its views go; the look-up is stopped and joined
    // Events posted during the teardown are processed; the test passes when this returns without a
    // crash or a hang.
    QCoreApplication::processEvents();
    SUCCEED();
}

// A click on a row of the BLAST grid retrieves that protein for the same hit.
TEST_F(LookupViewsTest, ClickingABlastRowRetrievesThatProtein) {
    SelectedResult result = HitResult(p.Set(), peptideHit, ResultsViewType::Blast);
    result.peptide = "K.GGGG.-";  // in two proteins of the database
    p.Show(result);
    auto* blast = p.ViewOf<CBlastView>();
    ASSERT_NE(blast, nullptr);
    ASSERT_TRUE(zartest::WaitUntilDone(blast, kLookupWait));
    // GGGG occurs in two proteins of the database, so the grid has two hit rows.
    ASSERT_EQ(blast->HitRows(), 2);
    CResultsWindow* window = GetResultsWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    CBlastGrid& grid = *blast->Grid();
    // The view keeps the number of the hit it was shown for, and that hit goes with the click to
    // the retrieve view.
    EXPECT_EQ(blast->GetShownHit(), p.Set().GetHit(peptideHit)->hitNumber());
    // Model index (1, 0) is grid row 2, column 1: the second protein's reference cell.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.GetModel()->index(1, 0)).center());
    EXPECT_EQ(window->ShownType(), ResultsViewType::Retrieve);
    auto* retrieve = p.ViewOf<CRetrieveView>();
    ASSERT_TRUE(zartest::WaitUntilDone(retrieve, kLookupWait));
    // The retrieve view and its edit both show the text of the clicked row, grid row 2, column 1.
    EXPECT_EQ(retrieve->Reference(), grid.GetValueRowCol(2, 1));
    EXPECT_EQ(retrieve->ReferenceEdit()->text(), grid.GetValueRowCol(2, 1));
    EXPECT_EQ(retrieve->Peptide(), "PEPTIDEK") << "the hit's own peptide";
    zartest::KeepPicture(*window, QStringLiteral("seven-retrieve-from-blast"));
}
