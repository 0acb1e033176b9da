/*
 * Tests the FASTA database indexer dialog: it loads buildix.params into its controls, checks the
 * inputs, starts the external builder and reports how the build ended. TestIndexerDlg overrides
 * the free-space query and the builder start, so a test can set the disk space and record each
 * start, or run a shell command in place of the builder. RecordingPrompt answers the
 * invalid-parameter prompt and records what it was asked. The fixture points the database
 * directory at a temporary folder holding a small two-protein FASTA file, and Param reads values
 * back from the parameter file that a build writes.
 */
#include "databases/views/FastaDbIndexerDlg.h"

#include "databases/IndexedDatabase.h"
#include "document/EnzymeTable.h"
#include "document/Settings.h"
#include "platform/controls/NumericEditCtrl.h"
#include "search/ParamFileRestore.h"
#include "search/views/ModificationGrid.h"
#include "search/views/TerminalModificationGrid.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/search/BoxPrompt.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zar;

namespace {

struct StartedBuilder {
    QString program;
    QStringList arguments;
    QString folder;
};

// The indexer with the disk and the builder under the test's control.
class TestIndexerDlg : public CFastaDbIndexerDlg {
  public:
    using CFastaDbIndexerDlg::CFastaDbIndexerDlg;
    // One tebibyte unless a test lowers it, so the disk check passes by default.
    qint64 freeSpace = qint64(1) << 40;
    std::vector<StartedBuilder> started;
    // When set, this shell command is started and followed in place of the builder.
    QString stand_in;

  protected:
    qint64 FreeDiskSpace(const QString&) const override { return freeSpace; }
    bool StartBuilder(const QString& program, const QStringList& arguments, const QString& folder,
                      QString& error) override {
        // Every start is recorded before anything runs, so a test can check the program, the
        // arguments and the folder even when nothing is started.
        started.push_back({program, arguments, folder});
        // With no command set, the start reports success without running anything, and the dialog
        // acts as if the builder were running.
        if (stand_in.isEmpty()) return true;
        // The command goes through the base start under /bin/sh -c, so the dialog follows a real
        // child process in the same folder.
        return CFastaDbIndexerDlg::StartBuilder("/bin/sh", {"-c", stand_in}, folder, error);
    }
};

class RecordingPrompt : public searchtest::BoxPrompt {
  public:
    InvalidParamsOption answer = InvalidParamsOption::LeaveFile;
    QStringList asked;
    // Records each question as "stem/label", for example "buildix/Database Indexer", and gives the
    // answer a test chose.
    InvalidParamsOption ChooseOption(const QString& stem, const QString& label) override {
        asked << stem + "/" + label;
        return answer;
    }
};

class IndexerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The trailing slash is kept, so names joined to the directory land inside the temporary
        // folder.
        SetDatabaseDirectory(dir_.path() + "/");
        // The dialog's enzyme combo is filled from this table, so the tests start from the default
        // enzymes.
        enzymes_.ResetToDefaults();
        fasta_ = dbtest::WriteFile(dir_, "small.fasta",
                                   ">sp|P1|ONE\nACDKMGRPEPK\n>sp|P2|TWO\nMKWVTFISLLLLFSSAYSR\n");
    }
    // A parameter file of the defaults naming the test's FASTA file.
    void WriteParams(const std::function<void(CParamFile&)>& edit = {}) {
        // Starts from the builder's defaults, so each test names only the values it changes.
        CParamFile params;
        params.LoadDefaults(ParamFileType::Buildix);
        params.SetEntryString("database_name", "small.fasta");
        // The edit runs after database_name is set, so an edit could still change that name.
        if (edit) edit(params);
        ASSERT_TRUE(params.SaveAs(dir_.filePath("buildix.params")));
    }
    std::unique_ptr<TestIndexerDlg> Open(InvalidParamsPrompt* prompt = nullptr) {
        // A null prompt leaves the dialog's own handling of invalid values.
        auto dialog = std::make_unique<TestIndexerDlg>(nullptr, prompt);
        // The enzyme list is given before EnsureInitialized, which fills the enzyme combo from it.
        dialog->SetEnzymeList(enzymes_.GetRecords().data());
        dialog->EnsureInitialized();
        return dialog;
    }
    QString Param(const QString& key) {
        // Opens the file fresh on every call, so the value read is what the last build wrote to
        // disk.
        CParamFile file;
        file.Open(dir_.filePath("buildix.params"));
        QString value;
        file.GetEntryString(key, value);
        return value;
    }

    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
    QTemporaryDir dir_;
    CEnzymeTable enzymes_;
    QString fasta_;
};

void Click(CDialogBase& dialog, int id) {
    // Clicking fires the button's own signal, as a user's click would, rather than calling a
    // handler directly.
    static_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click();
}

}  // namespace

// A first start has no parameter file yet: no word about it, the defaults, and the user's
// temporary folder for sorting.
TEST_F(IndexerTest, WithoutParameterFileTheDefaultsAreShown) {
    auto dialog = Open();
    EXPECT_TRUE(boxes_.texts().isEmpty()) << qPrintable(boxes_.texts().join('|'));
    EXPECT_EQ(dialog->MassRangeEdit()->text(), "700.00-3500.00");
    EXPECT_EQ(dialog->LengthRangeEdit()->text(), "6-15");
    EXPECT_EQ(dialog->CleavageSitesEdit()->text(), "2");
    EXPECT_EQ(dialog->EnzymeCombo()->currentText(), "Trypsin");
    // Sixteen entries: the default records from 1 on that have a name; record 0 and the empty
    // slots are left out.
    EXPECT_EQ(dialog->EnzymeCombo()->count(), 16);  // the named records from 1 on
    EXPECT_EQ(dialog->TempDirEdit()->text(), QDir::tempPath());
    EXPECT_TRUE(dialog->DuplicatesCheck()->isChecked());
    // Id 0 of the mass group is the default checked type; the LysC test sets the file's mass type
    // to 1 and sees id 1.
    EXPECT_EQ(dialog->MassTypeGroup()->checkedId(), 0);
    EXPECT_EQ(dialog->DatabaseTypeGroup()->checkedId(), 0);
    EXPECT_EQ(dialog->DigestModeGroup()->checkedId(), 1);
    // The enzyme controls show, the length range hides.
    EXPECT_FALSE(dialog->EnzymeCombo()->isHidden());
    EXPECT_TRUE(dialog->LengthRangeEdit()->isHidden());
    // 26 named static modifications: the protein-terminus ones are not the builder's.
    ASSERT_EQ(dialog->StaticGrid()->GetRowCount(), 26);
    EXPECT_EQ(dialog->StaticGrid()->GetValueRowCol(1, 1), "Cterm_peptide");
    EXPECT_EQ(dialog->StaticGrid()->GetValueRowCol(2, 1), "Nterm_peptide");
    EXPECT_EQ(dialog->StaticGrid()->GetValueRowCol(3, 1), "G_Glycine");
    EXPECT_EQ(dialog->StaticGrid()->GetValueRowCol(3, 2), "0");
    // The differential grid has three rows even though the defaults name no differential
    // modification.
    EXPECT_EQ(dialog->DiffGrid()->GetRowCount(), 3);
}

TEST_F(IndexerTest, ParameterFileFillsTheControls) {
    WriteParams([](CParamFile& p) {
        p.SetEntryInt("enzyme_number", 13);
        p.SetEntryInt("use_mono/avg_masses", 1);
        p.SetEntryDouble("min_peptide_mass", 500.0);
        p.SetEntryString("diff_search_options", "15.9949 M 0.0 C 0.0 X");
        p.SetEntryDouble("add_C_Cysteine", 57.021464);
    });
    auto dialog = Open();
    EXPECT_TRUE(boxes_.texts().isEmpty());
    EXPECT_EQ(dialog->FastaNameEdit()->text(), "small.fasta");
    // The indexed name is the FASTA name with ".hdr" appended.
    EXPECT_EQ(dialog->IndexedNameEdit()->text(), "small.fasta.hdr");
    EXPECT_EQ(dialog->EnzymeCombo()->currentText(), "LysC");
    EXPECT_EQ(dialog->MassTypeGroup()->checkedId(), 1);
    // The minimum mass comes from the file and the maximum from the defaults, both shown with two
    // decimals.
    EXPECT_EQ(dialog->MassRangeEdit()->text(), "500.00-3500.00");
    EXPECT_EQ(dialog->DiffGrid()->GetValueRowCol(1, 1), "M");
    EXPECT_EQ(dialog->DiffGrid()->GetValueRowCol(1, 2), "15.9949");
    EXPECT_EQ(dialog->StaticGrid()->GetValueRowCol(9, 1), "C_Cysteine");
    // 57.021464 is rounded to four decimals, giving 57.0215.
    EXPECT_EQ(dialog->StaticGrid()->GetValueRowCol(9, 2), "57.0215");  // four decimals are kept
}

TEST_F(IndexerTest, OutOfRangeValuesAreReportedAndTheFileRestored) {
    // A mass of 2000 on lysine is outside the allowed range for a static modification.
    WriteParams([](CParamFile& p) { p.SetEntryDouble("add_K_Lysine", 2000.0); });
    RecordingPrompt prompt;
    prompt.answer = InvalidParamsOption::UseDefaultValues;
    auto dialog = Open(&prompt);
    ASSERT_FALSE(boxes_.texts().isEmpty());
    EXPECT_EQ(boxes_.texts()[0],
              "Error in buildix.params file. \nThe following values are out of range:\n"
              "    C-terminus, N-terminus or Amino Acid Mass Modifications\n");
    // The prompt is asked once, with the file's stem and the dialog's title.
    EXPECT_EQ(prompt.asked, QStringList{"buildix/Database Indexer"});
    // The defaults replaced the file's values.
    EXPECT_FALSE(QFile::exists(dialog->ParamPath()));
    EXPECT_EQ(dialog->StaticGrid()->GetValueRowCol(18, 1), "K_Lysine");
    EXPECT_EQ(dialog->StaticGrid()->GetValueRowCol(18, 2), "0");
}

TEST_F(IndexerTest, BuildWithoutEnzymeGivesTheLengthRange) {
    WriteParams();
    auto dialog = Open();
    // Choosing no enzyme hides the enzyme combo and shows the length range instead.
    Click(*dialog, CFastaDbIndexerDlg::kNoEnzymeId);
    EXPECT_TRUE(dialog->EnzymeCombo()->isHidden());
    EXPECT_FALSE(dialog->LengthRangeEdit()->isHidden());
    const QString before = QDir::currentPath();
    // The fake start records the call, so OnOK returns without waiting.
    dialog->OnOK();
    ASSERT_EQ(dialog->started.size(), 1u);
    const StartedBuilder& b = dialog->started[0];
    EXPECT_EQ(b.program, QCoreApplication::applicationDirPath() + "/buildix4");
    EXPECT_EQ(b.arguments,
              (QStringList{"-U-", "-Dsmall.fasta", "-Osmall.fasta.hdr", "-E6", "-S15"}));
    // The builder starts in the database folder; the program's own folder stays.
    EXPECT_EQ(QDir(b.folder).absolutePath(), QDir(dir_.path()).absolutePath());
    EXPECT_EQ(QDir::currentPath(), before);
    // With no enzyme, the file records enzyme number 0.
    EXPECT_EQ(Param("enzyme_number"), "0");
    EXPECT_EQ(Param("database_name"), "small.fasta");
}

TEST_F(IndexerTest, BuildWithEnzymeHandsItOverInTheParameterFile) {
    WriteParams();
    auto dialog = Open();
    // An unchecked duplicates box turns the flag into "-U+".
    dialog->DuplicatesCheck()->setChecked(false);
    const int lysC = dialog->EnzymeCombo()->findText("LysC");
    dialog->EnzymeCombo()->setCurrentIndex(lysC);
    dialog->OnOK();
    ASSERT_EQ(dialog->started.size(), 1u);
    EXPECT_EQ(dialog->started[0].arguments,
              (QStringList{"-U+", "-Dsmall.fasta", "-Osmall.fasta.hdr"}));
    // 13 is LysC's record number, the same value that loads "LysC" from a file.
    EXPECT_EQ(Param("enzyme_number"), "13");
    // The enzyme section carries the table the dialog was given.
    CParamFile file;
    file.Open(dialog->ParamPath());
    EnzymeRecord lys;
    // The build writes the enzyme record into the parameter file, because the command line names
    // no enzyme.
    ASSERT_TRUE(ReadBuildixEnzyme(file, 13, lys));
    EXPECT_EQ(lys.name, "LysC");
}

TEST_F(IndexerTest, ChecksRefuseTheBuild) {
    WriteParams();
    // An old header exists, so a build first asks whether to replace it.
    dbtest::WriteFile(dir_, "small.fasta.hdr", "old");
    struct Case {
        const char* name;
        std::function<void(TestIndexerDlg&)> setUp;
        int answer;
        const char* message;
    };
    // Each case answers the replace question when it carries an answer; an answer of 0 queues no
    // reply. The last box shown must carry the reason the build was refused.
    const Case cases[] = {
        {"existing database kept", [](TestIndexerDlg&) {}, IDNO,
         "An indexed database already exists for \n\nsmall.fasta\n\nDo you want to replace it?"},
        {"FASTA larger than a third of the free space",
         [this](TestIndexerDlg& d) { d.freeSpace = 3 * QFileInfo(fasta_).size(); }, IDYES,
         "Not enough disk space to build the database.  Please either\nchoose another location "
         "for the new database or free up\nsome disk space."},
        {"no enzyme selected", [](TestIndexerDlg& d) { d.EnzymeCombo()->setCurrentIndex(-1); },
         IDYES, "Please select an enzyme to use when building the indexed database."},
        {"missing FASTA", [](TestIndexerDlg& d) { d.FastaNameEdit()->setText("absent.fasta"); }, 0,
         "Unable to open the fasta database"},
        {"FASTA without entries",
         [this](TestIndexerDlg& d) {
             // An empty file holds no header line.
             dbtest::WriteFile(dir_, "empty.fasta", "");
             d.FastaNameEdit()->setText("empty.fasta");
         },
         0, "The fasta database holds no entries:\n\nempty.fasta"},
        {"FASTA of text only",
         [this](TestIndexerDlg& d) {
             // Text without a '>' header line counts as no entries either.
             dbtest::WriteFile(dir_, "text.fasta", "MKVLAAGIVALLLAAGCSS\n");
             d.FastaNameEdit()->setText("text.fasta");
         },
         0, "The fasta database holds no entries:\n\ntext.fasta"},
        {"blank in a name",
         [](TestIndexerDlg& d) { d.IndexedNameEdit()->setText("my db.fasta.hdr"); }, 0,
         "The indexed database cannot record a name that contains a blank:\n\nsmall.fasta"},
    };
    // A fresh dialog for each case, so one case's edits do not carry into the next.
    for (const Case& c : cases) {
        auto dialog = Open();
        boxes_.clear();
        c.setUp(*dialog);
        if (c.answer) boxes_.answerNext(c.answer);
        dialog->OnOK();
        EXPECT_TRUE(dialog->started.empty()) << c.name;
        EXPECT_EQ(boxes_.texts().last(), c.message) << c.name;
    }
    // No case may have touched the old header, and not even the yes answers overwrote it.
    EXPECT_EQ(dbtest::ReadFile(dir_.filePath("small.fasta.hdr")), "old");
}

TEST_F(IndexerTest, AVolumeThatDoesNotTellItsFreeSpaceDoesNotStopTheBuild) {
    WriteParams();
    const struct {
        const char* name;
        qint64 free;
        bool builds;
    } cases[] = {{"unknown", -1, true},
                 {"nothing free", 0, false},
                 {"just short", 3 * QFileInfo(fasta_).size(), false},
                 {"enough", 3 * QFileInfo(fasta_).size() + 1, true}};
    for (const auto& c : cases) {
        auto dialog = Open();
        boxes_.clear();
        dialog->freeSpace = c.free;
        dialog->OnOK();
        EXPECT_EQ(dialog->started.size(), c.builds ? 1u : 0u) << c.name;
        // A refused build shows a box; a build that goes ahead shows none.
        EXPECT_EQ(boxes_.texts().isEmpty(), c.builds) << c.name;
    }
}

TEST_F(IndexerTest, RejectedDifferentialModificationsLeaveTheGrid) {
    const struct {
        const char* name;
        InvalidParamsOption answer;
    } cases[] = {{"defaults restored", InvalidParamsOption::UseDefaultValues},
                 {"file left as it is", InvalidParamsOption::LeaveFile}};
    for (const auto& c : cases) {
        WriteParams([](CParamFile& p) {
            // 2000 on M is out of range and 79.9663 on STY is valid; "0.0 X" fills the third row
            // with nothing.
            p.SetEntryString("diff_search_options", "2000.0 M 79.9663 STY 0.0 X");
        });
        RecordingPrompt prompt;
        prompt.answer = c.answer;
        boxes_.clear();
        auto dialog = Open(&prompt);
        // The file is checked once, when the dialog opens.
        ASSERT_EQ(prompt.asked.size(), 1) << c.name;
        EXPECT_TRUE(boxes_.texts().value(0).contains("One or more Differential Modifications"))
            << c.name;
        // The rejected mass is nowhere in the grid.
        EXPECT_EQ(dialog->DiffGrid()->GetValueRowCol(1, 1), "") << c.name;
        EXPECT_EQ(dialog->DiffGrid()->GetValueRowCol(1, 2), "") << c.name;
        const bool restored = c.answer == InvalidParamsOption::UseDefaultValues;
        // The defaults have no differential modification; a file left keeps its good ones.
        EXPECT_EQ(dialog->DiffGrid()->GetValueRowCol(2, 1), restored ? "" : "STY") << c.name;
        // A build writes what the grid shows.
        dialog->OnOK();
        // The build writes what the grid shows, so the rejected mass does not go back into the
        // file under either answer.
        EXPECT_FALSE(Param("diff_search_options").contains("2000")) << c.name;
    }
}

TEST_F(IndexerTest, TheBuilderIsFollowedToItsEnd) {
    WriteParams();
    const struct {
        const char* name;
        const char* command;
        const char* message;
    } cases[] = {
        {"built",
         "echo 'Digesting small.fasta'; echo 'Processed 2 proteins; 8 peptides written to "
         "small.fasta.hdr'",
         "The indexed database is built:\n\n%1\n\n2 proteins, 8 peptides."},
        {"the builder's error",
         "echo 'Digesting' ; echo 'buildix4: The fasta database x holds no entries' >&2; exit 1",
         "The indexed database was not built:\n\nThe fasta database x holds no entries"},
        {"a silent failure", "exit 3",
         "The indexed database was not built:\n\nThe database builder ended with code 3."},
        {"killed", "kill -9 $$",
         "The indexed database was not built:\n\nThe database builder stopped before it "
         "finished."},
    };
    for (const auto& c : cases) {
        auto dialog = Open();
        boxes_.clear();
        dialog->stand_in = c.command;
        dialog->OnOK();
        ASSERT_EQ(dialog->started.size(), 1u) << c.name;
        // OnOK returns at once, while the builder runs; the dialog follows it without blocking.
        EXPECT_TRUE(dialog->IsBuilding()) << c.name;
        EXPECT_FALSE(dialog->GetDlgItem(1)->isEnabled()) << "one build at a time";
        // Waits up to kWorkWaitMs for the builder to end, processing events in the meantime, so
        // the dialog can see the process finish.
        ASSERT_TRUE(zartest::WaitFor([&] { return !dialog->IsBuilding(); }, zartest::kWorkWaitMs))
            << c.name;
        EXPECT_EQ(boxes_.texts(),
                  QStringList{QString(c.message).replace("%1", dir_.filePath("small.fasta.hdr"))})
            << c.name;
        // Once the build ends, the OK button (id 1) is enabled again.
        EXPECT_TRUE(dialog->GetDlgItem(1)->isEnabled()) << c.name;
    }
}

TEST_F(IndexerTest, ClosingDuringABuildAsksToStopIt) {
    WriteParams();
    auto dialog = Open();
    QTemporaryDir marks;
    // A stand-in that cleans up when asked to stop, as the builder does.
    dialog->stand_in =
        QStringLiteral(
            "trap 'touch %1/stopped; exit 1' TERM; echo ready; while :; do sleep 1; done")
            .arg(marks.path());
    // Shown, so reject can close the window and isVisible can show whether it did.
    dialog->show();
    dialog->OnOK();
    ASSERT_TRUE(dialog->IsBuilding());
    // What the builder prints shows while it runs.
    ASSERT_TRUE(zartest::WaitFor([&] { return dialog->StatusLabel()->text() == "ready"; },
                                 zartest::kWorkWaitMs));
    boxes_.clear();
    boxes_.answerNext(IDNO);
    // Answering no leaves the build running and the window open.
    dialog->reject();
    EXPECT_EQ(boxes_.texts(),
              QStringList{"The indexed database is still being built.\nStop the build?"});
    EXPECT_TRUE(dialog->IsBuilding());
    EXPECT_TRUE(dialog->isVisible());

    boxes_.answerNext(IDYES);
    // Answering yes asks the builder to stop and returns at once, and the window stays until the
    // process has ended.
    dialog->reject();
    // The window does not wait for the builder: it says so and closes once the builder ended.
    EXPECT_TRUE(dialog->IsBuilding()) << "no wait on the window's thread";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->StatusLabel()->text(), "Stopping the build...");
    EXPECT_FALSE(dialog->GetDlgItem(1)->isEnabled());
    // A second close during the stop shows no further box, as the count of two boxes below
    // confirms.
    dialog->reject();  // asked again while it stops: nothing more is asked
    ASSERT_TRUE(zartest::WaitFor([&] { return !dialog->isVisible(); }, zartest::kWorkWaitMs));
    EXPECT_FALSE(dialog->IsBuilding());
    // The marker exists only if the TERM trap ran, so the builder was asked to stop rather than
    // killed.
    EXPECT_TRUE(QFile::exists(marks.filePath("stopped"))) << "asked to stop, not killed";
    EXPECT_EQ(boxes_.texts().size(), 2) << "a stopped build reports nothing more";
}

TEST_F(IndexerTest, PresetsAndResetAll) {
    WriteParams();
    auto dialog = Open();
    CGXGridWnd* diff = dialog->DiffGrid();
    CGXGridWnd* stat = dialog->StaticGrid();
    // The mass type chosen decides which preset mass is applied: monoisotopic here, average below.
    Click(*dialog, CFastaDbIndexerDlg::kMonoisotopicId);
    // Oxidation with monoisotopic masses is 15.9949; with average masses it becomes 15.9994.
    EXPECT_TRUE(dialog->ApplyPreset(diff, 1, ModificationPreset::Oxidation));
    EXPECT_EQ(diff->GetValueRowCol(1, 2), "15.9949");
    // The terminal rows of the static grid take no preset.
    EXPECT_FALSE(dialog->ApplyPreset(stat, 2, ModificationPreset::Acetylation));
    Click(*dialog, CFastaDbIndexerDlg::kAverageId);
    EXPECT_TRUE(dialog->ApplyPreset(stat, 9, ModificationPreset::Carboxymethylation));
    EXPECT_EQ(stat->GetValueRowCol(9, 2), "58.0133");

    // The menu acts on the current cell, so row 9 is selected first.
    stat->SetCurrentCell(9, 2);
    std::unique_ptr<QMenu> menu(dialog->MakeContextMenu(stat));
    zartest::KeepPicture(*menu, QStringLiteral("indexer-menu"));
    const QList<QAction*> actions = menu->actions();
    // Actions 0 to 8 are the presets, 9 is the separator and 10 is Reset All.
    ASSERT_EQ(actions.size(), 11);  // nine presets, a separator and Reset All
    EXPECT_EQ(actions[4]->text(), "ICAT (TM) Reagent");
    // The sixth preset applied under the average type set above replaces 58.0133 with 15.9994.
    actions[6]->trigger();  // Oxidation, average
    EXPECT_EQ(stat->GetValueRowCol(9, 2), "15.9994");
    actions[10]->trigger();  // Reset All
    EXPECT_EQ(stat->GetValueRowCol(9, 2), "0");
    // Reset All from the static grid's menu clears only that grid; the differential mass stays.
    EXPECT_EQ(diff->GetValueRowCol(1, 2), "15.9949");
    dialog->ResetAll(diff);
    EXPECT_EQ(diff->GetValueRowCol(1, 2), "");
}

// The sort folder a file names is shown as it is, except the other system's default, which is
// the user's temporary folder here; a file that cannot be read is still told.
TEST_F(IndexerTest, TheSortFolderOfTheFileIsALinuxFolder) {
    const struct {
        const char* stored;
        QString shown;
    } cases[] = {{"c:\\temp", QDir::tempPath()},
                 {"C:\\Temp", QDir::tempPath()},
                 {"/scratch/sort", "/scratch/sort"}};
    for (const auto& c : cases) {
        WriteParams([&](CParamFile& p) { p.SetEntryString("sort_directory", c.stored); });
        auto dialog = Open();
        EXPECT_EQ(dialog->TempDirEdit()->text(), c.shown) << c.stored;
    }
    EXPECT_TRUE(boxes_.texts().isEmpty()) << qPrintable(boxes_.texts().join('|'));
    // Owner write only, with no read permission, so opening the file fails.
    ASSERT_TRUE(QFile::setPermissions(dir_.filePath("buildix.params"), QFileDevice::WriteOwner));
    if (QFile(dir_.filePath("buildix.params")).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this user reads files without read permission";
    auto dialog = Open();
    EXPECT_TRUE(boxes_.texts().value(0).startsWith("Couldn't open the parameter file"));
}

TEST_F(IndexerTest, DefaultsResetAllButTheLengthRange) {
    WriteParams([](CParamFile& p) {
        p.SetEntryInt("use_mono/avg_masses", 1);
        p.SetEntryInt("enzyme_number", 5);
        p.SetEntryDouble("add_C_Cysteine", 57.0);
    });
    auto dialog = Open();
    // These two values were typed by the user; the defaults must replace the folder but keep the
    // length range.
    dialog->LengthRangeEdit()->setText("4-20");
    dialog->TempDirEdit()->setText("/scratch");
    dialog->OnDefaults();
    // The defaults come from the builder's defaults, not from the file that was loaded.
    EXPECT_EQ(dialog->MassTypeGroup()->checkedId(), 0);
    EXPECT_EQ(dialog->EnzymeCombo()->currentText(), "Trypsin");
    EXPECT_EQ(dialog->StaticGrid()->GetValueRowCol(9, 2), "0");
    EXPECT_EQ(dialog->TempDirEdit()->text(), QDir::tempPath());
    EXPECT_EQ(dialog->MassRangeEdit()->text(), "700.00-3500.00");
    EXPECT_EQ(dialog->LengthRangeEdit()->text(), "4-20");
}

TEST_F(IndexerTest, BrowsedFastaNamesTheIndexedDatabase) {
    auto dialog = Open();
    dialog->SetFastaPath("/data/human.fasta");
    EXPECT_EQ(dialog->FastaNameEdit()->text(), "/data/human.fasta");
    // Choosing a FASTA path also names the header beside it by appending ".hdr".
    EXPECT_EQ(dialog->IndexedNameEdit()->text(), "/data/human.fasta.hdr");
}

TEST_F(IndexerTest, TheStartedBuilderWritesTheIndexedDatabase) {
    // A database folder with a blank reaches the builder whole: its arguments are a list.
    const QString folder = dir_.filePath("my databases");
    ASSERT_TRUE(QDir().mkpath(folder));
    SetDatabaseDirectory(folder + "/");
    ASSERT_TRUE(QFile::copy(fasta_, folder + "/small.fasta"));
    CParamFile params;
    params.LoadDefaults(ParamFileType::Buildix);
    params.SetEntryString("database_name", "small.fasta");
    // A minimum of 300 lets shorter peptides in than the default 700.
    params.SetEntryDouble("min_peptide_mass", 300.0);
    ASSERT_TRUE(params.SaveAs(folder + "/buildix.params"));
    // The real builder, from the program folder (the tests' own).
    auto dialog = std::make_unique<CFastaDbIndexerDlg>(nullptr, nullptr);
    dialog->SetEnzymeList(enzymes_.GetRecords().data());
    dialog->EnsureInitialized();
    zartest::KeepPicture(*dialog, QStringLiteral("indexer"));
    dialog->OnOK();
    // No box yet: the build has started and the checks passed.
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join('|').toStdString();
    // The dialog follows the builder and tells its end.
    ASSERT_TRUE(zartest::WaitFor([&] { return !dialog->IsBuilding(); }, zartest::kWorkWaitMs));
    const QString header = folder + "/small.fasta.hdr";
    EXPECT_EQ(boxes_.texts(), QStringList{"The indexed database is built:\n\n" + header +
                                          "\n\n2 proteins, 8 peptides."});
    ASSERT_TRUE(QFile::exists(header));
    CIndexedDatabase peptides;
    // The builder writes the peptides to a second file beside the header, and proteinCount is used
    // here to count its peptides.
    ASSERT_TRUE(peptides.open(folder + "/small.fasta.peptides").ok());
    // Trypsin, two missed cleavages, 300 to 3500: six of ACDKMGRPEPK, two of the other (MK is
    // too light).
    EXPECT_EQ(peptides.proteinCount(), 8);
    CIndexedDatabase proteins;
    ASSERT_TRUE(proteins.open(header).ok());
    EXPECT_EQ(proteins.proteinCount(), 2);
}
