/*
 * Drives the fasta index dialog end to end. A test picks a database through SetDatabaseName or by
 * typing into its name field, sets the mass choices with Check, calls OnOK to start a build, and
 * calls WaitForBuild before it reads the status text, progress bar, buttons and the .idx file
 * written beside the fasta file. The index is checked by its record count, by a record's mass, or
 * byte for byte against a file written by CFastaIndexBuilder directly. Message boxes are captured
 * so the test can answer the replace-existing-index question. The large ManyEntries database keeps
 * a build running long enough to cancel it or close the dialog while it runs.
 */
#include "databases/views/FastaIndexDlg.h"

#include "databases/FastaIndexBuilder.h"
#include "document/Settings.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// Builds a fasta text of count entries, each a header ">entry i" followed by the same 19-residue
// line; 200000 of them make a build slow enough to still be running when the test acts on it.
QByteArray ManyEntries(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += ">entry " + QByteArray::number(i) + "\nMKWVTFISLLLLFSSAYSR\n";
    return bytes;
}

// Checks the button with the given control id; the item is cast to QAbstractButton unchecked, so
// the id must name a button.
void Check(CDialogBase& dialog, int id) {
    static_cast<QAbstractButton*>(dialog.GetDlgItem(id))->setChecked(true);
}

}  // namespace

TEST(FastaIndexDlg, IndexesTheRealDatabaseAsTheEngineDoes) {
    const QString real = zartest::RealDataPath("proteins.fasta");
    // Skips rather than fails when the real database has not been fetched, so the rest of the
    // suite still runs.
    if (real.isEmpty()) GTEST_SKIP() << "real data not fetched";
    zartest::ScopedConfigDir config;
    QTemporaryDir dir;
    // The database is copied into the temporary folder so the .idx written beside it lands there
    // and not beside the real data.
    const QString fasta = dir.filePath("proteins.fasta");
    ASSERT_TRUE(QFile::copy(real, fasta));

    CFastaIndexDlg dialog;
    dialog.EnsureInitialized();
    EXPECT_TRUE(dialog.StatusText()->text().isEmpty());
    EXPECT_EQ(dialog.ProgressBar()->value(), 0);
    dialog.SetDatabaseName(fasta);
    Check(dialog, CFastaIndexDlg::kMonoisotopicId);
    dialog.OnOK();
    // While the build runs OK is disabled; it is enabled again once the build ends.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.WaitForBuild();

    EXPECT_EQ(dialog.StatusText()->text(), "Processed 9439 entries while creating the fasta index");
    EXPECT_EQ(dialog.ProgressBar()->value(), 100);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_EQ(dialog.CloseButton()->text(), "&Close");

    // A builder run directly with the monoisotopic table, matching the option checked in the
    // dialog, gives the reference index that the dialog's file must equal byte for byte.
    const CFastaIndexBuilder engine(false, SequenceMassTable::For(true));
    const QString engineIndex = dir.filePath("engine.idx");
    ASSERT_TRUE(engine.build(fasta, WorkProgress(), engineIndex).status.ok());
    const QByteArray built = dbtest::ReadFile(fasta + ".idx");
    // 9440 records of 32 bytes: one record more than the 9439 entries reported, just as the
    // one-entry tests below find 2 records.
    EXPECT_EQ(built.size(), 9440 * 32);
    EXPECT_TRUE(built == dbtest::ReadFile(engineIndex));
    zartest::KeepPicture(dialog, QStringLiteral("fasta-index"));
}

TEST(FastaIndexDlg, NucleotideAndAverageChoicesReachTheIndex) {
    zartest::ScopedConfigDir config;
    QTemporaryDir dir;
    const QString fasta = dbtest::WriteFile(dir, "dna.fasta", ">d\nACGT\n");
    CFastaIndexDlg dialog;
    dialog.EnsureInitialized();
    dialog.SetDatabaseName(fasta);
    // Only Nucleotide is checked and Monoisotopic is left alone, so the expected mass below uses
    // average element masses.
    Check(dialog, CFastaIndexDlg::kNucleotideId);
    dialog.OnOK();
    dialog.WaitForBuild();
    const auto records = dbtest::ReadIndex(fasta + ".idx");
    ASSERT_EQ(records.size(), 2u);
    // A nucleotide entry weighs H + OH, average masses.
    EXPECT_NEAR(records[0].mass, 1.00794 + 1.00794 + 15.9994, 1e-9);
}

TEST(FastaIndexDlg, ANameWithoutFolderIsTakenInTheDatabaseFolder) {
    zartest::ScopedConfigDir config;
    QTemporaryDir dir;
    // The database folder is set with a trailing slash; the bare name typed below must resolve
    // inside it.
    SetDatabaseDirectory(dir.path() + "/");
    dbtest::WriteFile(dir, "db.fasta", ">a\nK\n");
    CFastaIndexDlg dialog;
    dialog.EnsureInitialized();
    // The name goes straight into the field instead of through SetDatabaseName, so the dialog
    // itself has to place a name without a folder.
    static_cast<QLineEdit*>(dialog.GetDlgItem(CFastaIndexDlg::kDatabaseNameId))
        ->setText("db.fasta");
    dialog.OnOK();
    dialog.WaitForBuild();
    EXPECT_EQ(dbtest::ReadIndex(dir.filePath("db.fasta.idx")).size(), 2u);
}

TEST(FastaIndexDlg, AnExistingIndexIsKeptWhenTheUserSaysNo) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString fasta = dbtest::WriteFile(dir, "db.fasta", ">a\nK\n");
    dbtest::WriteFile(dir, "db.fasta.idx", "old");
    CFastaIndexDlg dialog;
    dialog.EnsureInitialized();
    dialog.SetDatabaseName(fasta);
    // Answering No: OnOK returns without starting a build and the old index bytes stay.
    boxes.answerNext(IDNO);
    dialog.OnOK();
    EXPECT_FALSE(dialog.IsBuilding());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], "An index file already exists for the database\n\n" + fasta +
                                    "\n\nDo you want to replace it?");
    EXPECT_EQ(dbtest::ReadFile(fasta + ".idx"), "old");

    // A yes replaces it; a database without an index is indexed without a question.
    boxes.clear();
    boxes.answerNext(IDYES);
    dialog.OnOK();
    dialog.WaitForBuild();
    // Yes also comes after exactly one question, and the build then rewrites the index with the 2
    // records of the single entry.
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(dbtest::ReadIndex(fasta + ".idx").size(), 2u);
    boxes.clear();
    const QString fresh = dbtest::WriteFile(dir, "fresh.fasta", ">a\nK\n");
    dialog.SetDatabaseName(fresh);
    dialog.OnOK();
    dialog.WaitForBuild();
    // No index exists beside fresh.fasta, so no question is asked at all.
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(dbtest::ReadIndex(fresh + ".idx").size(), 2u);
}

TEST(FastaIndexDlg, AFailureIsShownInTheStatusText) {
    zartest::ScopedConfigDir config;
    QTemporaryDir dir;
    CFastaIndexDlg dialog;
    dialog.EnsureInitialized();
    // A path that does not exist: the build fails, the status text says why and OK is enabled
    // again for another try.
    dialog.SetDatabaseName(dir.filePath("absent.fasta"));
    dialog.OnOK();
    dialog.WaitForBuild();
    EXPECT_EQ(dialog.StatusText()->text(), "Unable to open the fasta database");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST(FastaIndexDlg, CancelStopsTheBuildAndKeepsTheOldIndex) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;  // answers Yes to the replacement
    QTemporaryDir dir;
    const QString fasta = dbtest::WriteFile(dir, "big.fasta", ManyEntries(200000));
    dbtest::WriteFile(dir, "big.fasta.idx", "old");
    CFastaIndexDlg dialog;
    dialog.EnsureInitialized();
    dialog.SetDatabaseName(fasta);
    dialog.OnOK();
    // Asserted so the cancel below acts on a build that is really in progress; the large database
    // makes that likely.
    ASSERT_TRUE(dialog.IsBuilding());
    EXPECT_EQ(dialog.CloseButton()->text(), "&Cancel");
    // While building, the close button reads Cancel and clicking it stops the build instead of
    // closing the dialog; IsBuilding is already false when the click returns.
    dialog.CloseButton()->click();
    // The dialog stays open, ready for another build.
    EXPECT_FALSE(dialog.IsBuilding());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_EQ(dialog.CloseButton()->text(), "&Close");
    EXPECT_EQ(dialog.StatusText()->text(), "Fasta index creation cancelled");
    // The cancelled build leaves the existing index file as it was.
    EXPECT_EQ(dbtest::ReadFile(fasta + ".idx"), "old");
}

TEST(FastaIndexDlg, ClosingTheWindowDuringABuildWaitsForTheWorker) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString fasta = dbtest::WriteFile(dir, "big.fasta", ManyEntries(200000));
    dbtest::WriteFile(dir, "big.fasta.idx", "old");
    {
        CFastaIndexDlg dialog;
        dialog.show();
        dialog.SetDatabaseName(fasta);
        dialog.OnOK();
        // reject() mid-build hides the dialog and the build is over by the time it returns; the
        // dialog is then destroyed at the closing brace.
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.IsBuilding());
    }
    // Once the dialog is gone the old index is still intact.
    EXPECT_EQ(dbtest::ReadFile(fasta + ".idx"), "old");
}
