// Start Search: the checks, the parameter file, then the run handed to the launcher in the
// launcher's order; the same button stops a running search; the queue program; the option text
// and summary; closing.

#include "search/views/SearchAdvancedPage.h"
#include "search/views/SearchBasicPage.h"
#include "search/views/SorvexQueuePage.h"

#include "document/ZarMessages.h"
#include "tests/search/views/SheetTestSupport.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>

using namespace zar;
using namespace sheettest;

namespace {

using Basic = CSearchBasicPage;

// Every test here shares the fixture's FakeLauncher, so its calls list shows, in order, what each
// start asked of the launcher; a test that makes several sheets clears that list itself.
class StartFixture : public SheetFixture {
  protected:
    // A sheet whose database is the horse database of the test's database folder.
    std::unique_ptr<CSorvexPropertySheet> Ready() {
        auto sheet = OpenSorvex();
        // The field holds only the file name; the started search is expected to save the database
        // folder joined to it as first_database_name.
        Ctl<QLineEdit>(sheet->GetPage(0), Basic::kDatabaseEditId)->setText("horse.fasta");
        // Whatever opening the sheet showed is dropped, so each test sees only the messages of its
        // own steps.
        boxes.clear();
        return sheet;
    }
    void Start(CSearchPropertySheet& sheet) {
        sheet.Button(CSearchPropertySheet::kStartId)->click();
        // Lets the messages and events queued by the click be handled before the test looks at the
        // launcher, the trap or the buttons.
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(StartFixture, GenerationThenSearchGoesToTheExtraction) {
    // Only these two messages are caught: a start sends kMsgSheetIgnored with wParam 1, and a stop
    // sends kMsgSorvexReshowSheet with wParam 0.
    zartest::MessageTrap trap(&owner, {kMsgSheetIgnored, kMsgSorvexReshowSheet});
    auto sheet = Ready();
    Start(*sheet);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    // With both check boxes as Ready leaves them, old results go first, then the extraction
    // starts; no listing or RunSearch is asked for at this point.
    EXPECT_EQ(launcher.calls, (QStringList{"DeleteOldResultFiles", "StartDtaGeneration"}));
    ASSERT_EQ(trap.caught().size(), 1u);
    EXPECT_EQ(trap.caught()[0].message, kMsgSheetIgnored);
    EXPECT_EQ(trap.caught()[0].wParam, 1u);
    EXPECT_TRUE(sheet->IsSearchRunning());
    EXPECT_EQ(sheet->Button(CSearchPropertySheet::kStartId)->text(), "&Stop Search");
    EXPECT_FALSE(sheet->Button(CSearchPropertySheet::kCloseId)->isEnabled());
    // The started folder is the results folder that SetUp gave to SetSorvexResultsDirectory.
    EXPECT_EQ(sheet->StartedResultsDirectory(), results);
    CParamFile saved;
    ASSERT_TRUE(saved.Open(SorvexFile()));
    QString database;
    ASSERT_TRUE(saved.GetEntryString("first_database_name", database));
    EXPECT_EQ(database, databases + "horse.fasta");

    // The same button now stops the search, whatever the pages hold.
    Ctl<QLineEdit>(sheet->GetPage(0), Basic::kDatabaseEditId)->setText("missing.fasta");
    // This second click stops the search. A database that does not exist draws no message, and the
    // launcher's call count stays at 2, so no check or launcher step runs on a stop.
    Start(*sheet);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(launcher.calls.size(), 2);
    ASSERT_EQ(trap.caught().size(), 2u);
    EXPECT_EQ(trap.caught()[1].message, kMsgSorvexReshowSheet);
    EXPECT_EQ(trap.caught()[1].wParam, 0u);
    EXPECT_FALSE(sheet->IsSearchRunning());
    EXPECT_EQ(sheet->Button(CSearchPropertySheet::kStartId)->text(), "&Start Search");
    EXPECT_TRUE(sheet->Button(CSearchPropertySheet::kCloseId)->isEnabled());
}

// Generation is clicked off, so only the search runs. The path ListExistingDtaFiles returns
// decides the last step: "/r/SorvexList" leads to RunSearch with that path, while "" and "x" both
// end after the listing.
TEST_F(StartFixture, SearchAloneListsTheFilesPresent) {
    struct Case {
        const char* listPath;
        QStringList calls;
    } cases[] = {
        {"/r/SorvexList",
         {"DeleteOldResultFiles", "ListExistingDtaFiles", "RunSearch(/r/SorvexList)"}},
        {"", {"DeleteOldResultFiles", "ListExistingDtaFiles"}},
        {"x", {"DeleteOldResultFiles", "ListExistingDtaFiles"}},
    };
    for (const Case& c : cases) {
        launcher.calls.clear();
        launcher.listPath = QString::fromLatin1(c.listPath);
        // A new sheet for each case, with the shared launcher cleared just before it, so the cases
        // stay apart.
        auto sheet = Ready();
        Click(sheet->GetPage(0), Basic::kGenerationCheckId);
        Start(*sheet);
        // ClearDatabaseTallyDone is removed from every case, so the expected lists name only the
        // steps this test is about.
        launcher.calls.removeAll("ClearDatabaseTallyDone");  // recorded by the first run
        EXPECT_EQ(launcher.calls, c.calls) << c.listPath;
    }
}

// In each case page 0 is set up and then Start is pressed. There must be exactly one message, no
// launcher call, no running search and no sorvex.params.
TEST_F(StartFixture, ChecksStopTheStartWithTheirMessages) {
    struct Case {
        const char* name;
        std::function<void(CSearchPageBase*)> arrange;
        const char* message;
        const char* databaseAfter;
    } cases[] = {
        {"neither",
         [](CSearchPageBase* page) {
             // Ready leaves both boxes on, so one click each turns both off.
             Click(page, Basic::kGenerationCheckId);
             Click(page, Basic::kSearchCheckId);
         },
         "Neither the Dta Generation or Dta Search check boxes are active", "horse.fasta"},
        // No database: where one goes.
        {"noDatabase",
         [](CSearchPageBase* page) { Ctl<QLineEdit>(page, Basic::kDatabaseEditId)->clear(); },
         "Can't find that database or database is invalid!\n\nNo database is chosen. Put a "
         "FASTA database (a .fasta file) into the database folder",
         ""},
        // One that is none: its path and why.
        {"missingDatabase",
         [](CSearchPageBase* page) {
             Ctl<QLineEdit>(page, Basic::kDatabaseEditId)->setText("missing.fasta");
         },
         "Can't find that database or database is invalid!\n\n", ""},
    };
    for (const Case& c : cases) {
        auto sheet = Ready();
        c.arrange(sheet->GetPage(0));
        Start(*sheet);
        ASSERT_EQ(boxes.texts().size(), 1) << c.name;
        EXPECT_TRUE(boxes.texts()[0].startsWith(QString::fromLatin1(c.message)))
            << c.name << ": " << boxes.texts()[0].toStdString();
        // Only this case also checks the end of the message: the full path in native separators,
        // then "does not exist.".
        if (QLatin1String(c.name) == QLatin1String("missingDatabase")) {
            EXPECT_TRUE(boxes.texts()[0].endsWith(
                QDir::toNativeSeparators(databases + "missing.fasta") + "\ndoes not exist."))
                << boxes.texts()[0].toStdString();
        }
        // Both database cases end with the field empty; the "neither" case keeps horse.fasta.
        EXPECT_EQ(Ctl<QLineEdit>(sheet->GetPage(0), Basic::kDatabaseEditId)->text(),
                  QString::fromLatin1(c.databaseAfter))
            << c.name;
        EXPECT_TRUE(launcher.calls.isEmpty()) << c.name;
        EXPECT_FALSE(sheet->IsSearchRunning()) << c.name;
        EXPECT_FALSE(QFile::exists(SorvexFile())) << c.name;
    }
}

TEST_F(StartFixture, DatabaseRecordedBeforeIsCountedAgain) {
    // With horse.fasta recorded before the start, ClearDatabaseTallyDone is expected ahead of the
    // two usual calls.
    ASSERT_TRUE(SetDatabaseInfo("horse.fasta", 10, 5));
    auto sheet = Ready();
    Start(*sheet);
    EXPECT_EQ(launcher.calls, (QStringList{"ClearDatabaseTallyDone", "DeleteOldResultFiles",
                                           "StartDtaGeneration"}));
}

TEST_F(StartFixture, QueueChoiceStartsTheQueueProgram) {
    const QString program = programs + "/" + GetSorvexQueueProgram();
    const QString marker = dir.filePath("queue-started");
    // The queue program is a shell script that only creates the marker file, so its start is seen
    // when that file appears.
    WriteBytes(program, "#!/bin/sh\ntouch '" + marker.toLocal8Bit() + "'\n");
    // Without the owner's execute bit the script could not be started.
    QFile::setPermissions(program,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The queue choice is taken only when the launcher reports a daemon.
    launcher.daemon = true;
    auto sheet = Ready();
    sheet->SetActivePage(3);
    Click(sheet->GetPage(3), CSorvexQueuePage::kThroughQueueId);
    Start(*sheet);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    // Choosing the queue leaves the launcher's steps as they are for a direct start.
    EXPECT_EQ(launcher.calls, (QStringList{"DeleteOldResultFiles", "StartDtaGeneration"}));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(marker) && waited.elapsed() < zartest::kWorkWaitMs) QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(StartFixture, MissingQueueProgramIsReported) {
    launcher.daemon = true;
    auto sheet = Ready();
    sheet->SetActivePage(3);
    Click(sheet->GetPage(3), CSorvexQueuePage::kThroughQueueId);
    // No program file exists under programs, so the start reports its path twice in one message.
    Start(*sheet);
    const QString queue = programs + "/" + GetSorvexQueueProgram();
    EXPECT_EQ(boxes.texts(), QStringList{"program or batch file not found: " + queue + " (" +
                                         queue + ": no such file)"});
    // The report does not stop the run: the launcher still gets both steps.
    EXPECT_EQ(launcher.calls, (QStringList{"DeleteOldResultFiles", "StartDtaGeneration"}));
}

TEST_F(StartFixture, OptionTextAndSummary) {
    auto sheet = Ready();
    sheet->SetScanLimits(1, 400, 1, 400);
    // The expected options show the first two values with two decimals, as -B500.00 and -T1500.00.
    sheet->SetFastaMassRange(500.0, 1500.0, 300.0, 2000.0);
    sheet->SetActivePage(1);
    CSearchPageBase* advanced = sheet->GetPage(1);
    Ctl<QLineEdit>(advanced, CSearchAdvancedPage::kChargeId)->setText("2");
    Ctl<QLineEdit>(advanced, CSearchAdvancedPage::kSubsequenceId)->setText("PEPT");
    // "10-10" gives -F10 -L10; the charge gives -C2 and the subsequence gives -YPEPT.
    Ctl<QLineEdit>(sheet->GetPage(0), Basic::kScanLimitsId)->setText("10-10");
    EXPECT_EQ(sheet->BuildExtractionOptions(),
              "-F10 -L10 -E100000 -I35 -G1 -B500.00 -T1500.00 -C2 -YPEPT ");
    EXPECT_EQ(sheet->ExtractionOptions(), sheet->BuildExtractionOptions());
    // Building the options also writes this summary, with CRLF line ends, beginning with the scan
    // range and ending with the charge and the subsequence.
    const QByteArray summary = ReadBytes(results + "/sorvex_options.params");
    EXPECT_TRUE(summary.startsWith("Database type = Peptide\r\nStart_scan=10; End_scan=10; "));
    EXPECT_TRUE(summary.contains("Min_group_count =1;\r\n"));
    EXPECT_TRUE(summary.endsWith("Use_charge_state =2; Subsequence =[PEPT];\r\n"));
    // After this click, the next build still writes the summary file, but leaves it empty.
    Click(advanced, CSearchAdvancedPage::kPrintAdvancedId);
    sheet->BuildExtractionOptions();
    EXPECT_TRUE(QFile::exists(results + "/sorvex_options.params"));
    EXPECT_EQ(ReadBytes(results + "/sorvex_options.params"), "");
}

TEST_F(StartFixture, TracedRangeAndRawFileWithABlank) {
    auto sheet = Ready();
    sheet->SetScanLimits(1, 400, 1, 400);
    auto* scans = Ctl<QLineEdit>(sheet->GetPage(0), Basic::kScanLimitsId);
    // With tracking as the sheet starts, a traced range is written into the scan field as
    // "first-last".
    sheet->TrackScanRange(30, 60);
    EXPECT_EQ(scans->text(), "30-60");
    EXPECT_TRUE(sheet->Button(CSearchPropertySheet::kStartId)->isEnabled());
    Click(sheet->GetPage(0), Basic::kTrackId);  // off: the trace no longer sets the scans
    launcher.rawFile = "/data/my run.mzML";
    // With tracking off and a raw file path that holds a blank, this trace leaves the scans alone,
    // and Start is expected to end up disabled.
    sheet->TrackScanRange(70, 90);
    EXPECT_EQ(scans->text(), "30-60");
    EXPECT_FALSE(sheet->Button(CSearchPropertySheet::kStartId)->isEnabled());
}

TEST_F(StartFixture, CloseEndsTheStepUnlessASearchRuns) {
    auto sheet = Ready();
    Start(*sheet);
    launcher.calls.clear();
    // Closing is refused while a search runs: the sheet stays visible and the launcher is not
    // called.
    sheet->close();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(launcher.calls.isEmpty());
    sheet->SetSearchRunning(false);
    // Once the search is marked stopped, Close hides the sheet and ends the step with EndStep(1).
    sheet->Button(CSearchPropertySheet::kCloseId)->click();
    EXPECT_FALSE(sheet->isVisible());
    // The step ends and the main window is told: the launcher goes with it.
    EXPECT_EQ(launcher.calls, QStringList{"EndStep(1)"});
}

TEST_F(StartFixture, ReturnInAFieldStartsNothing) {
    auto sheet = Ready();
    auto* edit = Ctl<QLineEdit>(sheet->GetPage(0), Basic::kThresholdId);
    edit->setFocus();
    // Return in a field must not press Start; the only launcher call afterwards comes from Escape.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);  // no search runs: Escape closes like Close
    EXPECT_EQ(launcher.calls, QStringList{"EndStep(1)"});
    EXPECT_FALSE(sheet->IsSearchRunning());
}

// Start Search tells a value the search or extraction programs would refuse before anything is
// removed or started: on its field, as typed, where a page shows it; named as the file would
// hold it where none does. Nothing is written, nothing runs, and the sheet stays.
TEST_F(StartFixture, AValueTheProgramsRefuseIsToldBeforeAnythingStarts) {
    using Advanced = CSearchAdvancedPage;
    struct Case {
        const char* name;
        std::function<void(CSorvexPropertySheet&)> arrange;
        // The page and field tell where the message must point and where focus must land.
        int page;  // of the field told, -1 when none
        int field;
        QString told;  // after the field's name
    } cases[] = {
        {"fragmentTolerance",
         [](CSorvexPropertySheet& s) {
             s.SetActivePage(1);
             Ctl<QLineEdit>(s.GetPage(1), Advanced::kFragmentId)->setText("25");
         },
         1, Advanced::kFragmentId, "Please enter a number between 0 and 10."},
        {"noPeptideTolerance",
         [](CSorvexPropertySheet& s) {
             s.SetActivePage(1);
             Ctl<QLineEdit>(s.GetPage(1), Advanced::kPeptideId)->setText("0.000");
         },
         1, Advanced::kPeptideId, "Please enter a number between 0.0001 and 10."},
        {"cleavageSites",
         [](CSorvexPropertySheet& s) {
             // Page 1 is shown, but the field is on page 0, so the sheet is expected to switch to
             // page 0.
             s.SetActivePage(1);  // the field is told on its page, whichever is shown
             Ctl<QLineEdit>(s.GetPage(0), Basic::kCleavageSitesId)->setText("8");
         },
         0, Basic::kCleavageSitesId, "Please enter a number between 1 and 5."},
        {"staticModification",
         [](CSorvexPropertySheet& s) {
             s.SetActivePage(2);
             // This value is in no field, so the message names it as the file would hold it, with
             // four decimals.
             s.SetStaticModification(10, 1600.0);
         },
         -1, 0,
         "The search program does not take this value of sorvex.params:\n\nadd_C_Cysteine = "
         "1600.0000 is out of range (from -57 to 1500)"},
    };
    for (const Case& c : cases) {
        // Each case must find no file after a refused start, so any file left by an earlier case
        // is removed first.
        QFile::remove(SorvexFile());
        launcher.calls.clear();
        // A new trap for each case; catching no kMsgSheetIgnored shows the start never began.
        zartest::MessageTrap trap(&owner, {kMsgSheetIgnored});
        auto sheet = Ready();
        c.arrange(*sheet);
        Start(*sheet);
        QWidget* field = c.page >= 0 ? sheet->GetPage(c.page)->GetDlgItem(c.field) : nullptr;
        // For a field, the expected message is the field's name, then ": ", then the case's text.
        const QString told = field ? FieldName(field) + ": " + c.told : c.told;
        EXPECT_EQ(boxes.texts(), QStringList{told}) << c.name;
        EXPECT_TRUE(launcher.calls.isEmpty())
            << c.name << ": " << qPrintable(launcher.calls.join(','));
        EXPECT_TRUE(trap.caught().empty()) << c.name;
        EXPECT_FALSE(QFile::exists(SorvexFile())) << c.name;
        EXPECT_FALSE(sheet->IsSearchRunning()) << c.name;
        EXPECT_EQ(sheet->Button(CSearchPropertySheet::kStartId)->text(), "&Start Search");
        // The sheet is expected to show the field's page and give the field focus.
        if (field) {
            EXPECT_EQ(sheet->GetActiveIndex(), c.page) << c.name;
            EXPECT_EQ(sheet->focusWidget(), field) << c.name;
        }
        // The next case must see only its own message.
        boxes.clear();
    }
}

// A file written by hand with weights the engine cannot use: named, as written, when the sheet
// opens; left as it is, the file is untouched.
TEST_F(StartFixture, HandWrittenIonWeightsAreNamedAsTheSheetOpens) {
    CParamFile file;
    file.LoadDefaults(ParamFileType::Sorvex);
    file.SetEntryString("first_database_name", databases + "horse.fasta");
    // The second-to-last of the twelve values is the weight of y ions; 1e300 is outside 0 to 1.
    file.SetEntryString("ion_series", "0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1e300 0.0");
    ASSERT_TRUE(file.SaveAs(SorvexFile()));
    const QByteArray before = ReadBytes(SorvexFile());
    // Answering No to the question as the sheet opens leaves the faulty file as it is, and the
    // read is marked refused.
    boxes.answerNext(IDNO);
    auto sheet = OpenSorvex();
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_TRUE(
        boxes.texts()[0].contains("ion_series = 0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1e300 "
                                  "0.0: the weight of y ions, 1e300, is out of range "
                                  "(from 0 to 1)"))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(sheet->ReadResult().refused);
    EXPECT_EQ(ReadBytes(SorvexFile()), before);
}
