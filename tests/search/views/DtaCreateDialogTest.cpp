// The Dta dialog: filled from the run, its options, the defaults it saves, its checks, and the
// extraction it runs as Start Search does: it asks, removes behind its window, and tells.

#include "search/views/DtaCreateDialog.h"

#include "tests/search/views/LauncherTestSupport.h"
#include "tests/support/TestSupport.h"

#include "search/ExtractionQuestions.h"
#include "search/FolderLock.h"
#include "search/OutsideProgram.h"
#include "search/ResultFileRemoval.h"
#include "search/views/SearchProgressDlg.h"

#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Paths.h"

#include <QCheckBox>
#include <QFileDevice>
#include <QRadioButton>
#include <QStatusBar>

#include <atomic>
#include <functional>

#include <signal.h>

using namespace zar;
using namespace launchertest;
using Dlg = CDtaCreateDialog;

namespace {

class DtaDialogFixture : public LauncherFixture {
  protected:
    std::unique_ptr<Dlg> Open() {
        auto dialog = std::make_unique<Dlg>(&owner, true);
        dialog->SetRawFile(run, false);
        dialog->Create();
        dialog->SetFolderPicker([this](QWidget*, const QString&) { return picked; });
        return dialog;
    }
    template <class T = QWidget>
    static T* Item(Dlg& dialog, int id) {
        return dynamic_cast<T*>(dialog.GetDlgItem(id));
    }
    static void PressOK(Dlg& dialog) { dialog.OnOK(); }
    // Waits for the run OK started to be over.
    static bool WaitForRun(Dlg& dialog) {
        const bool over = zartest::WaitFor([&] { return !dialog.IsBusy(); }, zartest::kWorkWaitMs);
        QCoreApplication::processEvents();
        return over;
    }
    // The arguments the extraction was started with, once it has logged them.
    QStringList ExtractionArguments() {
        const QString path = logs + "/dravel_msn.args";
        if (!zartest::WaitFor([&] { return QFile::exists(path) && !ReadAll(path).isEmpty(); },
                              zartest::kWorkWaitMs))
            return {};
        return LoggedArguments("dravel_msn").mid(1);
    }
    QString picked;
};

}  // namespace

TEST_F(DtaDialogFixture, OpensOnTheRunWithTheWebPagesGreyed) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "TurboSORVEX Dta");
    EXPECT_EQ(Item<QLineEdit>(*dialog, Dlg::kScanLimitsId)->text(), "1-10");
    // The (M+H)+ of the run's precursors (601 to 609 at 2+), not the run's m/z range: every
    // spectrum is kept.
    EXPECT_EQ(Item<QLineEdit>(*dialog, Dlg::kMassRangeId)->text(), "1200.99-1217.00");
    EXPECT_EQ(Item<QLineEdit>(*dialog, Dlg::kDirectoryId)->text(), results);
    EXPECT_TRUE(Item(*dialog, Dlg::kFirstActionId)->isEnabled());
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(Item(*dialog, Dlg::kFirstActionId + i)->isEnabled()) << i;
    EXPECT_TRUE(Item<QCheckBox>(*dialog, Dlg::kTrackId)->isChecked());
    EXPECT_TRUE(Item<QCheckBox>(*dialog, Dlg::kRemoveDtaId)->isChecked());
    Dlg closed(&owner, false);
    closed.Create();
    EXPECT_FALSE(closed.GetDlgItem(Dlg::kFirstActionId)->isEnabled());
}

TEST_F(DtaDialogFixture, OkSavesTheDefaultsRemovesOldFilesAndStartsTheExtraction) {
    sheettest::WriteBytes(results + "/old.0099.0099.2.dta", "x");
    auto dialog = Open();
    Item<QLineEdit>(*dialog, Dlg::kThresholdId)->setText("5000");
    Item<QLineEdit>(*dialog, Dlg::kMinIonCountId)->setText("12");
    PressOK(*dialog);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(WaitForRun(*dialog));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_FALSE(QFile::exists(results + "/old.0099.0099.2.dta"));
    EXPECT_EQ(GetDtaThreshold(), 5000.0);
    EXPECT_EQ(GetDtaMinIonCount(), 12);
    const QStringList args = ExtractionArguments();
    ASSERT_FALSE(args.isEmpty());
    // It writes into the folder it starts in: the one the run holds.
    EXPECT_EQ(args.mid(0, 3), (QStringList{"-Z", "-V", "-D."}));
    EXPECT_EQ(LoggedArguments("dravel_msn").value(0), results);
    EXPECT_EQ(args.mid(3, 7),
              (QStringList{"-F1", "-L10", "-E5000", "-M1.40", "-S1", "-I12", "-G2"}));
    EXPECT_EQ(args.last(), run);
    // The dialog follows the program by a channel of its own, and the folder is free again.
    EXPECT_FALSE(ReadAll(logs + "/dravel_msn.env").isEmpty());
    EXPECT_EQ(FilesIn(results, "*.dta").size(), 10);
    EXPECT_TRUE(CFolderLock().Take(results, nullptr));
    // The Dta files list shows what this extraction wrote, and nothing of what it showed before.
    EXPECT_EQ(owner.Of(kMsgDtaListClear).size(), 1u);
    const auto names = owner.Of(kMsgDtaFileName);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(Texts(names).first(), " run.0001.0001.2.");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(names[static_cast<size_t>(i)].lParam, i + 1);
}

// A tolerance is kept as typed, to the four decimals the store keeps (a fifth is refused, see
// WhatOkRefuses), and the extraction is given it at that precision; a field that was not typed
// in stores nothing of its own.
TEST_F(DtaDialogFixture, ATolerancesDecimalsReachTheExtractionAndTheStoreAsTyped) {
    struct Case {
        const char* name;
        double held;        // the setting as the dialog opens
        const char* typed;  // nullptr: nothing typed
        const char* shown;
        const char* argument;
        double stored;
    } cases[] = {
        {"kept from a search", 0.004, nullptr, "0.0040", "-M0.004", 0.004},
        {"typed", 1.4, "0.004", "0.004", "-M0.004", 0.004},
        {"held finer than shown", 0.00015, nullptr, "0.0001", "-M0.00015", 0.00015},
        {"the usual", 1.4, nullptr, "1.4000", "-M1.40", 1.4},
    };
    for (const Case& c : cases) {
        SetDtaPrecursorTolerance(c.held);
        QFile::remove(logs + "/dravel_msn.args");
        auto dialog = Open();
        auto* field = Item<QLineEdit>(*dialog, Dlg::kPrecursorToleranceId);
        if (c.typed) {
            field->selectAll();
            QTest::keyClicks(field, c.typed);
        }
        EXPECT_EQ(field->text(), c.shown) << c.name;
        PressOK(*dialog);
        ASSERT_TRUE(WaitForRun(*dialog)) << c.name;
        EXPECT_TRUE(ExtractionArguments().contains(c.argument))
            << c.name << ": " << qPrintable(ExtractionArguments().join(' '));
        EXPECT_EQ(GetDtaPrecursorTolerance(), c.stored) << c.name;
        EXPECT_EQ(DtaCreateOptions{.precursorTolerance = c.stored}.Arguments()[3], c.argument)
            << c.name;
    }
}

TEST_F(DtaDialogFixture, ATrackedRangeOfOneScanGroupsByOne) {
    auto dialog = Open();
    dialog->SetScanRangeIfTracking(5, 5);
    EXPECT_EQ(Item<QLineEdit>(*dialog, Dlg::kScanLimitsId)->text(), "5-5");
    Item<QCheckBox>(*dialog, Dlg::kTrackId)->click();  // off: the trace no longer sets the scans
    dialog->SetScanRangeIfTracking(7, 9);
    EXPECT_EQ(Item<QLineEdit>(*dialog, Dlg::kScanLimitsId)->text(), "5-5");
    PressOK(*dialog);
    const QStringList args = ExtractionArguments();
    EXPECT_TRUE(args.contains("-F5") && args.contains("-L5") && args.contains("-G1"))
        << qPrintable(args.join(' '));
}

TEST_F(DtaDialogFixture, WhatOkRefuses) {
    struct Case {
        const char* name;
        std::function<void(Dlg&)> change;
        QString message;
    } cases[] = {
        {"no folder", [](Dlg& d) { Item<QLineEdit>(d, Dlg::kDirectoryId)->clear(); },
         "No valid directory name provided"},
        {"a folder with a blank",
         [this](Dlg& d) { Item<QLineEdit>(d, Dlg::kDirectoryId)->setText(root + "/a b"); },
         "Cannot use directories\n\n" + root + "/a b\n\nwith a space in the name.\n"},
        {"defaults forget the run", [](Dlg& d) { d.OnDefaults(); },
         "No valid analysis file name provided"},
        // A fifth decimal stays as typed and is refused by the field's name, never cut unseen.
        {"a fifth decimal",
         [](Dlg& d) {
             auto* field = Item<QLineEdit>(d, Dlg::kPrecursorToleranceId);
             field->selectAll();
             QTest::keyClicks(field, "0.00015");
             EXPECT_EQ(field->text(), "0.00015");
         },
         "Precursor Mass: Please enter no more than 4 decimals."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        auto dialog = Open();
        c.change(*dialog);
        PressOK(*dialog);
        EXPECT_EQ(boxes.texts(), QStringList{c.message}) << c.name;
    }
    EXPECT_FALSE(QFile::exists(logs + "/dravel_msn.args"));
}

TEST_F(DtaDialogFixture, AMissingFolderIsMadeWhenTheUserAgrees) {
    const QString folder = root + "/new";
    for (int answer : {IDNO, IDYES}) {
        boxes.clear();
        boxes.answerNext(answer);
        auto dialog = Open();
        Item<QLineEdit>(*dialog, Dlg::kDirectoryId)->setText(folder);
        PressOK(*dialog);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts()[0].startsWith("The directory name supplied"));
        EXPECT_EQ(QFileInfo(folder).isDir(), answer == IDYES);
        ASSERT_TRUE(WaitForRun(*dialog));
    }
    EXPECT_TRUE(ExtractionArguments().contains("-D."));
    EXPECT_EQ(LoggedArguments("dravel_msn").value(0), folder);
}

TEST_F(DtaDialogFixture, BrowseAndDefaults) {
    auto dialog = Open();
    picked = root + "/picked";
    dialog->OnBrowse();
    EXPECT_EQ(Item<QLineEdit>(*dialog, Dlg::kDirectoryId)->text(), picked);
    Item<QLineEdit>(*dialog, Dlg::kPrecursorToleranceId)->setText("3");
    dialog->OnDefaults();
    EXPECT_EQ(Item<QLineEdit>(*dialog, Dlg::kDirectoryId)->text(), results);
    EXPECT_EQ(Item<CDoubleEditCtrl>(*dialog, Dlg::kPrecursorToleranceId)->text().toDouble(), 1.4);
    EXPECT_TRUE(dialog->RawFile().isEmpty());
}

// After OK the dialog comes back with the folder and the values it used: shown again with a run
// (which sets the scans and masses anew), and made anew as the next program start makes it (the
// folder is then the program's results folder again: the dialog never changes that one).
TEST_F(DtaDialogFixture, ComesBackWithTheLastFolderAndSettings) {
    const QString folder = root + "/extracted";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto dialog = Open();
    const std::pair<int, const char*> typed[] = {
        {Dlg::kPrecursorToleranceId, "2.5"},
        {Dlg::kThresholdId, "5000"},
        {Dlg::kGroupScanId, "3"},
        {Dlg::kMinGroupCountId, "4"},
        {Dlg::kMinIonCountId, "12"},
        {Dlg::kChargeStateId, "2"},
    };
    Item<QLineEdit>(*dialog, Dlg::kDirectoryId)->setText(folder);
    for (const auto& [id, text] : typed) Item<QLineEdit>(*dialog, id)->setText(text);
    Item<QCheckBox>(*dialog, Dlg::kRemoveDtaId)->setChecked(false);
    PressOK(*dialog);
    ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    ASSERT_FALSE(ExtractionArguments().isEmpty());
    EXPECT_EQ(PortablePath(GetSorvexResultsDirectory()), results);

    struct Case {
        const char* name;
        bool sessionValues;  // shown again: also the values no setting holds (charge, Remove)
    } cases[] = {{"shown again", true}, {"made anew", false}};
    for (const Case& c : cases) {
        std::unique_ptr<Dlg> back;
        if (c.sessionValues) {
            dialog->SetRawFile(run, true);
            back = std::move(dialog);
        } else {
            back = Open();
        }
        EXPECT_EQ(Item<QLineEdit>(*back, Dlg::kDirectoryId)->text(),
                  c.sessionValues ? folder : results)
            << c.name;
        for (const auto& [id, text] : typed) {
            if (id == Dlg::kChargeStateId && !c.sessionValues) continue;
            EXPECT_EQ(Item<QLineEdit>(*back, id)->text().toDouble(), QString(text).toDouble())
                << c.name << " " << id;
        }
        if (c.sessionValues) {
            EXPECT_FALSE(Item<QCheckBox>(*back, Dlg::kRemoveDtaId)->isChecked()) << c.name;
        }
        EXPECT_EQ(back->Options().threshold, 5000.0) << c.name;
        EXPECT_EQ(Item<QLineEdit>(*back, Dlg::kScanLimitsId)->text(), "1-10") << c.name;
    }
}

// OK asks as Start Search does about the spectra the Mass Range leaves out, before anything is
// removed or started, and at the end the status bar tells what was written and dropped.
TEST_F(DtaDialogFixture, AsksAboutTheSpectraLeftOutAndTellsWhatWasWrittenAndDropped) {
    qputenv("ZAR_FAKE_SUMMARY", "3 of 5 MS/MS spectra written|Mass Range dropped 2");
    sheettest::WriteBytes(results + "/old.0099.0099.2.dta", "x");
    auto dialog = Open();
    // The run's precursors are 1200.99 to 1216.99 (M+H)+: two of five lie below 1205.
    Item<QLineEdit>(*dialog, Dlg::kMassRangeId)->setText("1205-1217");
    const QString question =
        MassRangeLeavesOutText(1205.0, 1217.0, 2, 5, "Make the .dta files without them?");
    boxes.answerNext(IDNO);
    PressOK(*dialog);
    EXPECT_EQ(boxes.texts(), QStringList{question});
    EXPECT_FALSE(dialog->IsBusy());
    EXPECT_TRUE(QFile::exists(results + "/old.0099.0099.2.dta"));
    EXPECT_FALSE(QFile::exists(logs + "/dravel_msn.args"));
    EXPECT_TRUE(CFolderLock().Take(results, nullptr));

    boxes.clear();
    boxes.answerNext(IDYES);
    PressOK(*dialog);
    ASSERT_TRUE(WaitForRun(*dialog));
    EXPECT_EQ(boxes.texts(), QStringList{question});
    EXPECT_FALSE(QFile::exists(results + "/old.0099.0099.2.dta"));
    EXPECT_EQ(
        owner.statusBar()->currentMessage(),
        results + ": 1 old files removed; 3 of 5 MS/MS spectra written; Mass Range dropped 2");
    EXPECT_EQ(dialog->Summary(),
              (QStringList{"3 of 5 MS/MS spectra written", "Mass Range dropped 2"}));
}

// Removing the .dta files would leave the search results beside them without their spectra:
// OK asks whether they go too, keeps them, or removes and makes nothing.
TEST_F(DtaDialogFixture, ResultsLeftWithoutTheirDtaFilesAreAskedAbout) {
    QStringList made;
    for (int scan = 1; scan <= 10; ++scan)
        made << QString("run.%1.%1.2.dta").arg(scan, 4, 10, QChar('0'));
    struct Case {
        int answer;
        QStringList dta;
        QStringList out;
    } cases[] = {
        {IDCANCEL, {"old.0099.0099.2.dta"}, {"old.0099.0099.2.out"}},
        {IDNO, made, {"old.0099.0099.2.out"}},
        {IDYES, made, {}},
    };
    for (const Case& c : cases) {
        for (const QString& name : FilesIn(results, "*.dta")) QFile::remove(results + "/" + name);
        for (const char* name : {"old.0099.0099.2.dta", "old.0099.0099.2.out"})
            sheettest::WriteBytes(results + "/" + name, "x");
        boxes.clear();
        boxes.answerNext(c.answer);
        auto dialog = Open();
        PressOK(*dialog);
        ASSERT_TRUE(WaitForRun(*dialog));
        EXPECT_EQ(boxes.texts(), QStringList{OutFilesLeftText(results, 1)}) << c.answer;
        EXPECT_EQ(FilesIn(results, "*.dta"), c.dta) << c.answer;
        EXPECT_EQ(FilesIn(results, "*.out"), c.out) << c.answer;
        // Kept, the results without their spectra are counted in what the run tells.
        EXPECT_EQ(owner.statusBar()->currentMessage().contains(
                      "; 1 .out file left without its .dta file: its spectrum and ions cannot be "
                      "shown"),
                  c.answer == IDNO)
            << c.answer << ": " << qPrintable(owner.statusBar()->currentMessage());
    }
    // The question says what each answer does.
    EXPECT_TRUE(OutFilesLeftText(results, 1).endsWith("Cancel: remove nothing and make nothing."));
}

// Cancel in the progress window ends the extraction with all it started, without waiting for
// it, and says what was written; the folder is free again afterwards.
TEST_F(DtaDialogFixture, CancelEndsTheExtractionAndSaysWhatWasWritten) {
    qputenv("ZAR_FAKE_MODE", "hang");
    auto dialog = Open();
    dialog->SetStopGrace(300);
    PressOK(*dialog);
    // Its first file is written and heard of.
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return dialog->ProgressDialog() && dialog->ProgressDialog()
                                                   ->Text(CSearchProgressDlg::kDtaTextId)
                                                   .startsWith("Create dta - ");
        },
        zartest::kWorkWaitMs));
    ASSERT_TRUE(dialog->Child().IsRunning());
    const qint64 pid = dialog->Child().ProcessId();
    dialog->ProgressDialog()->OnCancel();
    EXPECT_TRUE(dialog->IsBusy());
    EXPECT_FALSE(CFolderLock().Take(results, nullptr));
    ASSERT_TRUE(WaitForRun(*dialog));
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
    EXPECT_EQ(owner.statusBar()->currentMessage().toStdString(),
              (results + ": Create Dta cancelled: 1 .dta files written").toStdString());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(CFolderLock().Take(results, nullptr));
}

// A folder being searched is not the Dta dialog's to clear: OK is refused by the folder's name.
TEST_F(DtaDialogFixture, AFolderBeingSearchedIsRefused) {
    sheettest::WriteBytes(results + "/old.0099.0099.2.dta", "x");
    CFolderLock search;
    ASSERT_TRUE(search.Take(results, nullptr));
    auto dialog = Open();
    PressOK(*dialog);
    EXPECT_EQ(boxes.texts(), QStringList{FolderBeingSearchedText(results)});
    EXPECT_FALSE(dialog->IsBusy());
    EXPECT_TRUE(QFile::exists(results + "/old.0099.0099.2.dta"));
    EXPECT_FALSE(QFile::exists(logs + "/dravel_msn.args"));
}

// Old files go behind the progress window: a Cancel there leaves the rest, says so, and makes
// nothing.
TEST_F(DtaDialogFixture, ACancelDuringTheRemovalLeavesTheRestAndSaysSo) {
    constexpr int kOldFiles = 400;
    WriteOldDtaFiles(results, kOldFiles);
    auto dialog = Open();
    std::atomic<bool> halfway{false};
    dialog->SetRemovalWork(RemovalWaitingForCancel(kOldFiles / 4, halfway));
    PressOK(*dialog);
    ASSERT_TRUE(zartest::WaitFor([&] { return halfway.load(); }, zartest::kWorkWaitMs));
    ASSERT_TRUE(dialog->ProgressDialog());
    dialog->ProgressDialog()->OnCancel();
    ASSERT_TRUE(WaitForRun(*dialog));
    const int left = static_cast<int>(FilesIn(results, "*.dta").size());
    EXPECT_GT(left, 0);
    EXPECT_LT(left, kOldFiles);
    EXPECT_EQ(boxes.texts(),
              QStringList{QString("Create Dta was cancelled while the old result files were "
                                  "removed: %1 of the %2 old files were removed, the other %3 "
                                  "are still in\n%4")
                              .arg(kOldFiles - left)
                              .arg(kOldFiles)
                              .arg(left)
                              .arg(results)});
    EXPECT_FALSE(QFile::exists(logs + "/dravel_msn.args"));
}

// An extraction that ends without reporting its end (it cannot start, fails without a word, or
// exits well without one) ends the run at once with its words, never waiting for a Cancel.
TEST_F(DtaDialogFixture, AnExtractionThatEndsWithoutItsReportEndsTheRunWithItsWords) {
    const struct {
        const char* mode;
        QString told;
    } cases[] = {
        {"unstartable",
         "dravel_msn ended with exit code 127.\n\ndravel_msn: error while loading shared "
         "libraries: libzarfake.so.1: cannot open shared object file: No such file or directory"},
        {"silentfail",
         "dravel_msn ended with exit code 3.\n\ndravel_msn: the run file cannot be read"},
        {"silent", "dravel_msn ended with exit code 0 without reporting the end of its work."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        qputenv("ZAR_FAKE_MODE", c.mode);
        auto dialog = Open();
        PressOK(*dialog);
        ASSERT_TRUE(WaitForRun(*dialog));
        qunsetenv("ZAR_FAKE_MODE");
        EXPECT_EQ(boxes.texts(), QStringList{c.told});
        EXPECT_TRUE(CFolderLock().Take(results, nullptr));
        boxes.clear();
    }
}

// An extraction program or keeper that cannot start ends the run at once: one message naming it,
// with what the folder holds, no progress window, nothing running, the folder free.
TEST_F(DtaDialogFixture, AProgramThatCannotStartEndsTheRunAtOnce) {
    const QString fake =
        QDir(QCoreApplication::applicationDirPath()).filePath("zar_fake_search_child");
    const QString program = extraction + "/dravel_msn.exe";
    const struct {
        const char* name;
        bool keeper;
        bool runnable;
        const char* named;
    } cases[] = {
        {"missing", false, false, "dravel_msn"},
        {"not executable", false, true, "dravel_msn"},
        {"keeper missing", true, false, "zar-searchreaper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(program);
        if (c.keeper) {
            ASSERT_TRUE(QFile::link(fake, program));
            SetSearchReaperProgram(dir.filePath("none/zar-searchreaper"));
        } else if (c.runnable) {
            sheettest::WriteBytes(program, "#!/bin/sh\nexit 0\n");
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        auto dialog = Open();
        PressOK(*dialog);
        ASSERT_TRUE(WaitForRun(*dialog));
        SetSearchReaperProgram(QString());
        ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
        EXPECT_TRUE(boxes.texts()[0].contains(c.named)) << qPrintable(boxes.texts()[0]);
        EXPECT_TRUE(boxes.texts()[0].contains(results + " now holds "))
            << qPrintable(boxes.texts()[0]);
        EXPECT_EQ(dialog->ProgressDialog(), nullptr);
        EXPECT_TRUE(CFolderLock().Take(results, nullptr));
        boxes.clear();
    }
}
