// Every tab of the results window on the demo data set, as a user takes it: a click on a hit's
// scan in the summary table opens the window, and each tab then shows that hit's content, for
// two hits of different proteins and again after a sort. Leaves screenshots of the tabs in the
// folder that ZAR_TEST_PICTURES names.

#include "tests/resultviews/views/FormViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include "document/TextHelpers.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Numbers.h"
#include "resultviews/views/BlastView.h"
#include "resultviews/views/ProteinView.h"
#include "resultviews/views/RetrieveView.h"
#include "resultviews/views/SearchInfoView.h"
#include "resultviews/views/ShowOutView.h"
#include "resultviews/views/SummaryGrid.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"
#include "tools/demo/DemoWriter.h"

#include <QLineEdit>
#include <QMap>

using namespace zar;

namespace {

class DemoTabsTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite. It writes the demo folder and reads the FASTA into database_,
    // keyed by the header without its '>', with the trimmed sequence lines joined. A failure here
    // only clears written_, so SetUp fails each test instead.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        QString error;
        written_ = WriteDemoFolder(dir_->filePath("demo"), MakeDemoRun(), false, error);
        // The database by header, as a user reads it.
        QFile fasta(dir_->filePath("demo/demo.fasta"));
        // If the open fails, readAll yields nothing and database_ stays empty.
        if (!fasta.open(QIODevice::ReadOnly)) written_ = false;
        QString header;
        for (const QByteArray& line : fasta.readAll().split('\n')) {
            if (line.startsWith('>')) {
                header = QString::fromLatin1(line.mid(1));
                database_.insert(header, QString());
            } else if (!header.isEmpty()) {
                database_[header] += QString::fromLatin1(line.trimmed());
            }
        }
    }
    static void TearDownTestSuite() { dir_.reset(); }

    // Each test gets a fresh Program p, shown and exposed so mouse clicks reach its widgets, with
    // the demo results loaded and a summary present.
    void SetUp() override {
        ASSERT_TRUE(written_);
        ASSERT_TRUE(p.serverRegistered);
        RegisterSpectrumViews();
        p.frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
        ASSERT_TRUE(p.LoadFolder(dir_->filePath("demo/results")));
        ASSERT_NE(p.Summary(), nullptr);
    }

    // The protein sequence whose header starts with the reference.
    static QString ProteinOf(const QString& reference) {
        // The reference must be followed by a space, so reference "A" matches header "A desc" but
        // not "AB desc". The result is empty when nothing matches, and CheckTabs asserts against
        // that.
        for (auto it = database_.cbegin(); it != database_.cend(); ++it)
            if (it.key().startsWith(reference + QLatin1Char(' '))) return it.value();
        return QString();
    }
    // The first shown hit of rank 1 of a protein whose peptide has at least seven residues.
    HitNumber HitOf(const QString& reference) const {
        const CSorvexResults& set = p.Set();
        // Summary rows are 1-based and walked in display order, so the hit found depends on the
        // current sort and filter. A default HitNumber means no match, which the test checks with
        // isValid.
        for (int row = 1; row <= p.Summary()->RowMapLength(); ++row) {
            const SearchHitRecord* hit = set.FindHit(p.Summary()->GetRowHit(row));
            if (hit && hit->reference == reference &&
                ExtractPeptideSequence(hit->peptide).size() >= 7)
                return hit->hitNumber();
        }
        return HitNumber();
    }
    // Clicks the summary table's cell of a hit, in a column.
    void ClickHit(HitNumber number, int col) {
        CSummaryGrid& grid = *p.Summary()->Grid();
        int row = 0;
        // Stops at the first row showing the hit. If the hit isn't shown, row stays 0, and the
        // ASSERT returns from ClickHit only, not from its caller.
        for (int r = 1; r <= p.Summary()->RowMapLength() && row == 0; ++r)
            if (p.Summary()->GetRowHit(r) == number) row = r;
        ASSERT_GT(row, 0);
        // Grid rows and columns count from 1 and model indexes from 0, so row r, column c is
        // index(r - 1, c - 1). Scrolling first puts the cell's rect inside the viewport before the
        // click.
        const QModelIndex index = grid.GetModel()->index(row - 1, col - 1);
        grid.scrollTo(index);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
    }
    void Shoot(const QString& name) {
        // Without the variable there is neither a resize nor a picture. Posted events are flushed
        // so the resize is laid out before the picture.
        if (qEnvironmentVariable("ZAR_TEST_PICTURES").isEmpty()) return;
        CResultsWindow* window = GetResultsWindow();
        window->resize(1000, 640);
        zartest::FlushPostedEvents();
        zartest::KeepPicture(*window, name);
    }
    // Every tab shows a hit: checked against the files and a hand count.
    void CheckTabs(HitNumber number, const QString& shots) {
        // A copy of the record, taken before any click, so the checks compare against one fixed
        // hit.
        const SearchHitRecord hit = *p.Set().FindHit(number);
        const QString letters = ExtractPeptideSequence(hit.peptide);
        const QString protein = ProteinOf(hit.reference);
        ASSERT_FALSE(protein.isEmpty()) << hit.reference.toStdString();
        // Field 1 is read as the first scan and field 3 as the charge. For example, "x.120.120.2"
        // gives scan 120 and charge 2, which is why at least four parts are required.
        const QStringList nameParts = hit.fileInformation.trimmed().split(QLatin1Char('.'));
        ASSERT_GE(nameParts.size(), 4);

        // The click opens the results window on the search-info tab.
        ClickHit(number, 1);  // the scan: the search parameters
        CResultsWindow* window = GetResultsWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ShownType(), ResultsViewType::SearchInfo);
        auto* info = p.ViewOf<CSearchInfoView>();
        ASSERT_TRUE(zartest::WaitUntilDone(info));
        EXPECT_EQ(info->StaticText(8939), "Database:  demo.fasta");
        EXPECT_EQ(info->StaticText(8944), "Charge:  " + QString::number(nameParts[3].toInt()));
        EXPECT_EQ(info->FirstScan(), nameParts[1].toInt());
        EXPECT_TRUE(info->HasData());
        EXPECT_GT(info->Spectrum().peaks.size(), 3u);
        Shoot(shots + "-search");

        // Each view command switches the tab, and the test waits until that view is done before
        // reading it.
        window->OnViewCommand(9316);
        auto* blast = p.ViewOf<CBlastView>();
        ASSERT_TRUE(zartest::WaitUntilDone(blast));
        EXPECT_EQ(blast->Sequence(), letters);
        ASSERT_GE(blast->HitRows(), 1);
        // Every BLAST row must hold the peptide in column 2. own records whether any row's column
        // 1 names the hit's own reference followed by a space.
        bool own = false;
        for (int r = 1; r <= blast->HitRows(); ++r) {
            EXPECT_TRUE(blast->Grid()->GetValueRowCol(r, 2).contains(letters)) << r;
            own = own ||
                  blast->Grid()->GetValueRowCol(r, 1).startsWith(hit.reference + QLatin1Char(' '));
        }
        EXPECT_TRUE(own) << "the hit's own protein is among them";
        Shoot(shots + "-blast");

        window->OnViewCommand(9317);
        auto* retrieve = p.ViewOf<CRetrieveView>();
        ASSERT_TRUE(zartest::WaitUntilDone(retrieve));
        EXPECT_TRUE(retrieve->ReferenceEdit()->text().startsWith(hit.reference + QLatin1Char(' ')));
        // The position is 1-based: a peptide of 7 residues at index 9 gives "10 - 16". If the
        // peptide isn't found, indexOf gives -1 and at becomes 0.
        const int at = static_cast<int>(protein.indexOf(letters)) + 1;
        EXPECT_EQ(retrieve->PositionText(), QCFormat("Position of sequence:  %d - %d", at,
                                                     at + static_cast<int>(letters.size()) - 1));
        EXPECT_EQ(QString::fromStdString(retrieve->ProteinSequence()), protein);
        Shoot(shots + "-retrieve");

        window->OnViewCommand(9318);
        EXPECT_EQ(window->ShowOut()->Grid()->GetValueRowCol(1, 2), hit.peptide);
        Shoot(shots + "-showout");

        window->OnViewCommand(9321);
        auto* coverage = p.ViewOf<CProteinView>();
        ASSERT_TRUE(zartest::WaitUntilDone(coverage));
        EXPECT_EQ(coverage->Reference(), hit.reference);
        const CProteinRecord& entry =
            *p.Set().GetProteins()[std::size_t(coverage->GetEntryIndex())];
        // Recounts coverage by hand. Each peptide of the entry marks its first occurrence in the
        // protein, absent peptides are skipped, and overlaps count once. For example, in 100
        // residues, peptides at 0-6 and 4-11 cover 12, so Total(3) must be 12.0.
        std::vector<bool> covered(std::size_t(protein.size()), false);
        for (const QString& peptide : entry.peptides) {
            const QString residues = ExtractPeptideSequence(peptide);
            const qsizetype from = protein.indexOf(residues);
            if (from < 0) continue;
            for (qsizetype i = from; i < from + residues.size(); ++i)
                covered[std::size_t(i)] = true;
        }
        const int count = static_cast<int>(std::count(covered.begin(), covered.end(), true));
        // At least the clicked peptide's own residues are covered.
        EXPECT_GT(count, static_cast<int>(letters.size()) - 1);
        EXPECT_DOUBLE_EQ(coverage->Total(2), count) << "covered residues by hand";
        EXPECT_NEAR(coverage->Total(3), count * 100.0 / protein.size(), 1e-9);
        EXPECT_EQ(coverage->AminoAcidsText(),
                  QCFormat("Number of Amino Acids:  %d", static_cast<int>(protein.size())));
        Shoot(shots + "-coverage");

        // The ions tab is only pictured. The final check then requires that no message box
        // appeared on any tab.
        window->OnViewCommand(9320);
        Shoot(shots + "-ions");
        EXPECT_TRUE(p.boxes.texts().isEmpty()) << p.boxes.texts().join('|').toStdString();
    }

    // Static members are shared by every test of the suite; the folder lives until
    // TearDownTestSuite.
    static std::unique_ptr<QTemporaryDir> dir_;
    static bool written_;
    static QMap<QString, QString> database_;
    fvtest::Program p;
};

std::unique_ptr<QTemporaryDir> DemoTabsTest::dir_;
bool DemoTabsTest::written_ = false;
QMap<QString, QString> DemoTabsTest::database_;

}  // namespace

TEST_F(DemoTabsTest, EveryTabShowsTheClickedHitAlsoAfterASort) {
    // Two hits of different proteins, each the first qualifying row in the unsorted summary.
    const HitNumber albumin = HitOf("sp|P02769|ALBU_BOVIN");
    const HitNumber lysozyme = HitOf("sp|P00698|LYSC_CHICK");
    ASSERT_TRUE(albumin.isValid());
    ASSERT_TRUE(lysozyme.isValid());
    CheckTabs(albumin, "albumin");
    CheckTabs(lysozyme, "lysozyme");

    // Sorting moves the hits; a click still shows the hit of the clicked row.
    p.Summary()->SortByColumn(4);
    // Lets the sort's posted events run before the hit's new position is read. A position that
    // differs from recordIndex proves the sort moved the hit, and CheckTabs then finds it again by
    // number.
    QCoreApplication::processEvents();
    ASSERT_NE(p.Set().FindHitPosition(albumin), albumin.recordIndex()) << "the sort moved it";
    CheckTabs(albumin, "albumin-sorted");
}
