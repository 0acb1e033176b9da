// Options > Configuration: the "Configuration Settings" sheet and its three pages.

#include "search/views/RegisterConfiguration.h"
#include "search/views/SettingsPropertySheet.h"
#include "search/views/SorvexDirectoryPage.h"
#include "search/views/SorvexInternetPage.h"
#include "search/views/SorvexResultsPage.h"

#include "app/MainFrame.h"
#include "document/Settings.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "platform/controls/NumericEditCtrl.h"
#include "resultviews/views/BlastLookup.h"

#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zar;

namespace {

// Each test starts from a fresh fixture: a settings folder (config_, whose path the save-failure
// test locks), a recorder of message-box texts that can also answer the next box, a temporary
// folder tree and a document. SetUp writes a known baseline, and tests compare against it to prove
// that nothing was written: the old folder and URLs, display modes 0, 10 entries, residue C,
// tolerance 1.5 and auto-calculate off.
class ConfigurationTest : public ::testing::Test {
  protected:
    // The three folders are created before the settings point at them. A later OK that meets an
    // existing folder raises no create-folder question, so tests that never touch the folders see
    // no extra message box.
    void SetUp() override {
        // The folders exist: OK says of one that does not.
        for (const QString& f : {oldSorvex(), folder("sorvex"), folder("new")}) QDir().mkpath(f);
        SetSorvexResultsDirectory(oldSorvex());
        SetNCBIBlastURL(QStringLiteral("https://old.example.org/blast/blast.cgi"));
        SetSwissProtURL(QStringLiteral("https://old.example.org/cgi-bin"));
        SetSummaryDisplayMode(0);
        SetConsensusDisplayMode(0);
        SetConsensusDisplayEntries(10);
        SetXpressResidue(QStringLiteral("C"));
        SetXpressTolerance(1.5);
        SetXpressAutoCalculate(0);
    }
    // Runs the sheet modally; `act` runs once it shows, and ends it.
    int runSheet(CSettingsPropertySheet& sheet, const std::function<void()>& act) {
        // The zero-delay timer queues `act`, and DoModal then runs its own event loop, so `act`
        // runs inside that loop once the sheet is up. `act` must end the sheet with OK or Cancel,
        // or DoModal never returns. The result is compared with QDialog::Accepted or
        // QDialog::Rejected.
        QTimer::singleShot(0, &sheet, act);
        return sheet.DoModal();
    }
    // The sheet's single tab widget; its index i is the same page as GetPage(i).
    static QTabWidget* tabs(CSettingsPropertySheet& sheet) {
        return sheet.findChild<QTabWidget*>();
    }
    // The click is handled at once, so a test can read isVisible(), focusWidget() or the message
    // texts on the very next line to see whether OK was refused.
    static void press(CSettingsPropertySheet& sheet, QDialogButtonBox::StandardButton which) {
        sheet.findChild<QDialogButtonBox*>()->button(which)->click();
    }

    // The name may hold slashes, as in "made/at/ok", giving a path several levels below the
    // temporary folder.
    QString folder(const char* name) const { return folders_.filePath(QString::fromLatin1(name)); }
    QString oldSorvex() const { return folder("old-sorvex"); }

    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
    QTemporaryDir folders_;
    CZarDoc doc_;
};

}  // namespace

// The third constructor argument picks the first page shown. Tests that pass 1 edit the results
// page without switching tabs and still see it saved.
TEST_F(ConfigurationTest, ThreePagesInTheirTabOrder) {
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Configuration Settings"));
    ASSERT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(0)->windowTitle(), QStringLiteral("Zarvik Browser Directories"));
    EXPECT_EQ(sheet.GetPage(1)->windowTitle(), QStringLiteral("TurboSORVEX Results"));
    EXPECT_EQ(sheet.GetPage(2)->windowTitle(), QStringLiteral("Internet URL's"));
    // The template ids also name each page's help file: page 2 (8922) opens 8922.html in the Help
    // tests.
    EXPECT_EQ(sheet.GetPage(0)->TemplateId(), 8921);
    EXPECT_EQ(sheet.GetPage(1)->TemplateId(), 9045);
    EXPECT_EQ(sheet.GetPage(2)->TemplateId(), 8922);
}

TEST_F(ConfigurationTest, EachPageAsTheUserSeesIt) {
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    runSheet(sheet, [&] {
        for (int i = 0; i < 3; ++i) {
            // processEvents lets the newly current page lay out and paint before its picture is
            // kept. Reaching index 2 is what marks the Internet page as opened, which is checked
            // below.
            tabs(sheet)->setCurrentIndex(i);
            QApplication::processEvents();
            zartest::KeepPicture(sheet, QStringLiteral("configuration-%1").arg(i));
        }
        press(sheet, QDialogButtonBox::Cancel);
    });
    EXPECT_TRUE(sheet.WasOpened(sheet.InternetPage()));
}

// Only page 0 is ever current here, so only the directory page is saved on OK. The Internet and
// results fields are changed directly, but because those pages were never opened, the blast URL,
// the summary mode and the document's options all keep the baseline.
TEST_F(ConfigurationTest, OkAfterOnlyTheFirstTabWritesOnlyTheFolders) {
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    const int result = runSheet(sheet, [&] {
        sheet.DirectoryPage()
            ->Edit(CSorvexDirectoryPage::kSorvexResults)
            ->setText(folder("sorvex"));
        // Pages never opened keep what the settings hold, whatever their fields say.
        sheet.InternetPage()->BlastEdit()->setText(QStringLiteral("https://new.example.org/blast"));
        sheet.ResultsPage()->SummaryGroup()->button(1)->setChecked(true);
        press(sheet, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(sheet.WasOpened(sheet.DirectoryPage()));
    EXPECT_FALSE(sheet.WasOpened(sheet.InternetPage()));
    EXPECT_FALSE(sheet.WasOpened(sheet.ResultsPage()));
    EXPECT_EQ(GetSorvexResultsDirectory(), folder("sorvex"));
    EXPECT_EQ(GetNCBIBlastURL(), QStringLiteral("https://old.example.org/blast/blast.cgi"));
    EXPECT_EQ(GetSummaryDisplayMode(), 0);
    // The document's summary options stay at 0 because the results page was not saved, so nothing
    // was pushed to the document.
    EXPECT_EQ(doc_.SummaryOptions().showTimes, 0);
}

// Tabs 1 and 2 are made current before their fields are edited, so both count as opened and both
// are written on OK. The document then takes the new display options as well.
TEST_F(ConfigurationTest, OpenedPagesAreWrittenAndTheDocumentFollows) {
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    const int result = runSheet(sheet, [&] {
        tabs(sheet)->setCurrentIndex(1);
        CSorvexResultsPage* results = sheet.ResultsPage();
        results->SummaryGroup()->button(1)->click();
        results->ConsensusGroup()->button(1)->click();
        results->EntriesEdit()->setText(QStringLiteral("25"));
        results->ResidueEdit()->setText(QStringLiteral("K"));
        results->ToleranceEdit()->setText(QStringLiteral("2.5"));
        // The box starts unchecked from the baseline 0, so one click makes auto-calculate 1.
        results->AutoBox()->click();
        tabs(sheet)->setCurrentIndex(2);
        sheet.InternetPage()->BlastEdit()->setText(
            QStringLiteral("https://new.example.org/blast/blast.cgi/"));
        sheet.InternetPage()->SwissProtEdit()->setText(
            QStringLiteral("https://new.example.org/cgi-bin//"));
        press(sheet, QDialogButtonBox::Ok);
    });
    // Trailing slashes are trimmed on save: "blast.cgi/" loses its one slash, and "cgi-bin//"
    // drops only one of its two, leaving "cgi-bin/".
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(GetSummaryDisplayMode(), 1);
    EXPECT_EQ(GetConsensusDisplayMode(), 1);
    EXPECT_EQ(GetConsensusDisplayEntries(), 25);
    EXPECT_EQ(GetXpressResidue(), QStringLiteral("K"));
    EXPECT_DOUBLE_EQ(GetXpressTolerance(), 2.5);
    EXPECT_EQ(GetXpressAutoCalculate(), 1);
    // One trailing "/" goes; of two, one stays.
    EXPECT_EQ(GetNCBIBlastURL(), QStringLiteral("https://new.example.org/blast/blast.cgi"));
    EXPECT_EQ(GetSwissProtURL(), QStringLiteral("https://new.example.org/cgi-bin/"));
    // The document takes the display flags and the XPRESS residue and tolerance.
    for (ResultsDisplayOptions* o :
         {&doc_.SummaryOptions(), &doc_.MassmapOptions(), &doc_.MultiConsensusOptions()}) {
        // The same values reach all three option sets: showTimes 1, filterMode 1 and a row limit
        // of 25 from the entries field.
        EXPECT_EQ(o->showTimes, 1);
        EXPECT_EQ(o->filterMode, 1);
        EXPECT_EQ(o->consensusRowLimit, 25);
    }
    EXPECT_EQ(doc_.GetXpressResidue(), QStringLiteral("K"));
    EXPECT_DOUBLE_EQ(doc_.GetXpressTolerance(), 2.5);
}

// Pages 0 and 2 were both opened and edited, yet Cancel writes neither the folder nor the URL.
TEST_F(ConfigurationTest, CancelWritesNothing) {
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    const int result = runSheet(sheet, [&] {
        sheet.DirectoryPage()
            ->Edit(CSorvexDirectoryPage::kSorvexResults)
            ->setText(QStringLiteral("/elsewhere"));
        tabs(sheet)->setCurrentIndex(2);
        sheet.InternetPage()->BlastEdit()->setText(QStringLiteral("https://new.example.org/"));
        press(sheet, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(GetSorvexResultsDirectory(), oldSorvex());
    EXPECT_EQ(GetNCBIBlastURL(), QStringLiteral("https://old.example.org/blast/blast.cgi"));
}

// 80 is above the tolerance field's upper bound of 25 (see ResultsPageStartsFromTheSettings). OK
// is refused, a message is shown, and the stored tolerance stays at the baseline 1.5. The sheet is
// then closed with Cancel.
TEST_F(ConfigurationTest, AFolderNotInRangeKeepsTheSheetOpen) {
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    bool stillOpen = false;
    const int result = runSheet(sheet, [&] {
        tabs(sheet)->setCurrentIndex(1);
        sheet.ResultsPage()->ToleranceEdit()->setText(QStringLiteral("80"));
        press(sheet, QDialogButtonBox::Ok);
        // Read right after the refused OK: the sheet has not closed, so this is still true.
        stillOpen = sheet.isVisible();
        press(sheet, QDialogButtonBox::Cancel);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_DOUBLE_EQ(GetXpressTolerance(), 1.5);
    EXPECT_FALSE(boxes_.texts().isEmpty()) << "the user is told what is wrong";
}

TEST_F(ConfigurationTest, AllHidesTheEntriesAndKeepsTheirCount) {
    SetConsensusDisplayMode(1);
    SetConsensusDisplayEntries(40);
    // The page is built on its own, outside a sheet. OnInitDialog and then UpdateData(false) fill
    // its controls from the settings set just above: mode 1 and 40 entries.
    CSorvexResultsPage page;
    page.OnInitDialog();
    page.UpdateData(false);
    // show() is needed because isVisible() is false for any widget that was never shown, which
    // would make the first visibility check meaningless.
    page.show();
    EXPECT_TRUE(page.EntriesEdit()->isVisible());
    // Button 0 hides the entries field but keeps its count. ConsensusEntries() still reports 40,
    // and SaveSettings writes mode 0 together with that kept 40.
    page.ConsensusGroup()->button(0)->click();
    EXPECT_FALSE(page.EntriesEdit()->isVisible());
    EXPECT_EQ(page.ConsensusMode(), 0);
    EXPECT_EQ(page.ConsensusEntries(), 40);
    page.ConsensusGroup()->button(1)->click();
    EXPECT_TRUE(page.EntriesEdit()->isVisible());
    page.ConsensusGroup()->button(0)->click();
    page.SaveSettings();
    EXPECT_EQ(GetConsensusDisplayMode(), 0);
    EXPECT_EQ(GetConsensusDisplayEntries(), 40);
}

// The bad tolerance sits on tab 1 while tab 2 is current. OK brings tab 1 back, puts focus on the
// tolerance edit and names the field before the range in its one message: "Mass tolerance: …
// between 0 and 25."
TEST_F(ConfigurationTest, AFieldRefusedBehindAnotherTabIsShownFocusedAndNamed) {
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    struct Seen {
        int tab = -1;
        QWidget* focus = nullptr;
        bool open = false;
    } seen;
    const int result = runSheet(sheet, [&] {
        tabs(sheet)->setCurrentIndex(1);
        sheet.ResultsPage()->ToleranceEdit()->setText(QStringLiteral("80"));
        tabs(sheet)->setCurrentIndex(2);
        press(sheet, QDialogButtonBox::Ok);
        // These are captured inside the modal loop, before Cancel hides the sheet and moves the
        // focus.
        seen = {tabs(sheet)->currentIndex(), sheet.focusWidget(), sheet.isVisible()};
        press(sheet, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.tab, 1);
    EXPECT_EQ(seen.focus, sheet.ResultsPage()->ToleranceEdit());
    EXPECT_EQ(
        boxes_.texts(),
        QStringList{QStringLiteral("Mass tolerance: Please enter a number between 0 and 25.")});
    EXPECT_DOUBLE_EQ(GetXpressTolerance(), 1.5);
}

// An empty count is refused only while button 1 (a limited number) is chosen, with the range 1 to
// 10000. After button 0 hides the field, the same empty text passes OK silently and is not
// written, so the entries stay at the baseline 10.
TEST_F(ConfigurationTest, AnEmptyCountCountsOnlyWhileALimitedNumberIsChosen) {
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    CSorvexResultsPage* results = sheet.ResultsPage();
    QStringList whileLimited;
    bool hiddenWithAll = false;
    const int result = runSheet(sheet, [&] {
        tabs(sheet)->setCurrentIndex(1);
        results->ConsensusGroup()->button(1)->click();
        results->EntriesEdit()->clear();
        press(sheet, QDialogButtonBox::Ok);
        // The texts are copied and then cleared, so the second OK is judged only by what it alone
        // shows.
        whileLimited = boxes_.texts();
        boxes_.clear();
        // All hides the count: it is no field then, and says nothing on the click or on OK.
        results->ConsensusGroup()->button(0)->click();
        hiddenWithAll = !results->EntriesEdit()->isVisible();
        press(sheet, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(whileLimited,
              QStringList{QStringLiteral(
                  "Default entries displayed: Please enter a number between 1 and 10000.")});
    EXPECT_TRUE(hiddenWithAll);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(GetConsensusDisplayMode(), 0);
    EXPECT_EQ(GetConsensusDisplayEntries(), 10);
}

// Lower case is raised ("k" gives K) and surrounding spaces are dropped (" W " gives W). Empty
// text, two letters, a digit, "J" and "*" are each refused: the sheet stays open with focus on the
// residue edit, exactly one message begins "Amino Acid Residue: ", and both the setting and the
// document keep C.
TEST_F(ConfigurationTest, TheXpressResidueIsOneResidueLetter) {
    struct Case {
        const char* typed;
        bool taken;
        const char* residue;
    } cases[] = {{"k", true, "K"},  {" W ", true, "W"}, {"", false, "C"}, {"KR", false, "C"},
                 {"1", false, "C"}, {"J", false, "C"},  {"*", false, "C"}};
    for (const Case& c : cases) {
        boxes_.clear();
        // Both the stored residue and the document's copy are reset each round, because an
        // accepted case has just changed them to K or W.
        SetXpressResidue(QStringLiteral("C"));
        doc_.SetXpressResidue(QStringLiteral("C"));
        // Starting on page 1 makes the results page opened, so OK validates and saves it without
        // any tab change.
        CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 1);
        bool open = true;
        QWidget* focus = nullptr;
        runSheet(sheet, [&] {
            sheet.ResultsPage()->ResidueEdit()->setText(QString::fromLatin1(c.typed));
            press(sheet, QDialogButtonBox::Ok);
            open = sheet.isVisible();
            focus = sheet.focusWidget();
            // Cancel is pressed only when the OK was refused; an accepted OK has already ended
            // DoModal.
            if (open) press(sheet, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(open, !c.taken) << c.typed;
        EXPECT_EQ(GetXpressResidue(), QLatin1String(c.residue)) << c.typed;
        EXPECT_EQ(doc_.GetXpressResidue(), QLatin1String(c.residue)) << c.typed;
        if (c.taken) continue;
        EXPECT_EQ(focus, sheet.ResultsPage()->ResidueEdit()) << c.typed;
        ASSERT_EQ(boxes_.texts().size(), 1) << c.typed;
        EXPECT_TRUE(boxes_.texts()[0].startsWith(QStringLiteral("Amino Acid Residue: ")))
            << boxes_.texts()[0].toStdString();
    }
}

TEST_F(ConfigurationTest, ChangedDisplayChoicesRefillTheResultTablesAtOnce) {
    // A view added to the document records every update hint the document sends, so the test can
    // see exactly which views are told to refresh.
    struct Hints : CZarView {
        std::vector<int> seen;
        void OnUpdate(CZarView*, int hint) override { seen.push_back(hint); }
    } view;
    doc_.AddView(&view);
    // `ok` opens the sheet on the results page, applies one choice and presses OK. It keeps only
    // the three result-table hints, sorted, and checks that no other hint was sent at all.
    const auto ok = [&](const std::function<void(CSorvexResultsPage&)>& choose) {
        view.seen.clear();
        CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 1);
        runSheet(sheet, [&] {
            choose(*sheet.ResultsPage());
            press(sheet, QDialogButtonBox::Ok);
        });
        // The hints of the three result tables, which fill them again and nothing else.
        std::vector<int> tables;
        for (int hint : view.seen)
            if (hint == kHintSummaryLayout || hint == kHintMassmapLayout ||
                hint == kHintMultiConsensusLayout)
                tables.push_back(hint);
        // After sorting, the match with `all` holds only if the three hint constants ascend in the
        // order `all` lists them.
        std::sort(tables.begin(), tables.end());
        EXPECT_EQ(tables.size(), view.seen.size()) << "no other view is told";
        return tables;
    };
    const std::vector<int> all = {kHintSummaryLayout, kHintMassmapLayout,
                                  kHintMultiConsensusLayout};
    EXPECT_EQ(ok([](CSorvexResultsPage& p) { p.SummaryGroup()->button(1)->click(); }), all)
        << "retention times shown at once";
    EXPECT_EQ(doc_.SummaryOptions().showTimes, 1);
    // The summary mode is already 1 from the previous call and nothing else is changed, so no
    // table is refilled.
    EXPECT_TRUE(ok([](CSorvexResultsPage&) {}).empty()) << "nothing changed: nothing refilled";
    // Changing the consensus choice to a limited count of 5 refills all three tables, just as the
    // summary choice does.
    EXPECT_EQ(ok([](CSorvexResultsPage& p) {
                  p.ConsensusGroup()->button(1)->click();
                  p.EntriesEdit()->setText(QStringLiteral("5"));
              }),
              all);
    EXPECT_EQ(ok([](CSorvexResultsPage& p) { p.SummaryGroup()->button(0)->click(); }), all);
    EXPECT_EQ(doc_.SummaryOptions().showTimes, 0);
    // The view is a local object, while doc_ lives on, so it is removed from the document before
    // it goes out of scope.
    doc_.RemoveView(&view);
}

// With the settings folder unwritable, each of three OKs fails: a message is shown once, and the
// sheet stays open with the typed folder kept. Once the folder can be written again, the same
// sheet is run a second time, and OK saves.
TEST_F(ConfigurationTest, EverySaveThatFailsIsToldAndKeepsTheSheetOpen) {
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    std::vector<bool> openAfter;
    QStringList told;
    int result = -1;
    {
        zartest::ScopedUnwritableFolder locked(config_.path());
        // The test is skipped when the folder cannot be locked, because no failing save could then
        // be produced.
        if (!locked.ok()) GTEST_SKIP() << "the settings folder cannot be made unwritable here";
        result = runSheet(sheet, [&] {
            sheet.DirectoryPage()
                ->Edit(CSorvexDirectoryPage::kSorvexResults)
                ->setText(folder("new"));
            // The name press_ keeps the counter from hiding the fixture's press().
            for (int press_ = 0; press_ < 3; ++press_) {
                boxes_.clear();
                press(sheet, QDialogButtonBox::Ok);
                openAfter.push_back(sheet.isVisible());
                // The texts of one press are joined with '|', so a '|' in an entry would show that
                // a single OK raised more than one message.
                told << boxes_.texts().join(QLatin1Char('|'));
            }
            press(sheet, QDialogButtonBox::Cancel);
        });
    }
    // The lock ended with its scope above, so the settings folder is writable from here on.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(openAfter, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(told.size(), 3);
    for (const QString& text : told) {
        EXPECT_FALSE(text.isEmpty()) << "every failed OK is told";
        EXPECT_FALSE(text.contains(QLatin1Char('|'))) << "once: " << text.toStdString();
    }
    EXPECT_EQ(sheet.DirectoryPage()->Edit(CSorvexDirectoryPage::kSorvexResults)->text(),
              folder("new"));
    // Once the folder can be written, OK saves what the user typed.
    const int again = runSheet(sheet, [&] { press(sheet, QDialogButtonBox::Ok); });
    EXPECT_EQ(again, QDialog::Accepted);
    EXPECT_EQ(GetSorvexResultsDirectory(), folder("new"));
}

// A folder that does not exist is said at OK with the offer to make it: Yes makes it and the
// folders are saved; No saves it as typed, not made (a share mounted later); Cancel keeps the
// sheet open on that folder, nothing saved.
TEST_F(ConfigurationTest, OkOffersToMakeAFolderThatDoesNotExist) {
    // Two levels below the temporary folder, so Yes must create the whole chain, not just the last
    // folder.
    const QString missing = folder("made/at/ok");
    struct Case {
        int answer;
        bool accepted;
        bool made;
    } cases[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
    for (const Case& c : cases) {
        boxes_.clear();
        // Each case starts from an existing folder, because No and Yes leave `missing` stored.
        SetPeptideResultsDirectory(oldSorvex());
        CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
        QWidget* focus = nullptr;
        int tab = -1;
        const int result = runSheet(sheet, [&] {
            sheet.DirectoryPage()->Edit(CSorvexDirectoryPage::kPeptideResults)->setText(missing);
            // Switching to tab 2 first shows that Cancel on the question brings the sheet back to
            // tab 0.
            tabs(sheet)->setCurrentIndex(2);
            // The next message box is answered with this case's button instead of waiting for the
            // user.
            boxes_.answerNext(c.answer);
            press(sheet, QDialogButtonBox::Ok);
            focus = sheet.focusWidget();
            tab = tabs(sheet)->currentIndex();
            if (sheet.isVisible()) press(sheet, QDialogButtonBox::Cancel);
        });
        ASSERT_EQ(boxes_.texts().size(), 1) << c.answer;
        EXPECT_EQ(boxes_.texts()[0], "Peptide Mapping Results: the folder\n\n" + missing +
                                         "\n\ndoes not exist. Do you want to create it?\n\n"
                                         "No keeps it as typed; Cancel goes back to it.");
        EXPECT_EQ(result == QDialog::Accepted, c.accepted) << c.answer;
        EXPECT_EQ(QFileInfo(missing).isDir(), c.made) << c.answer;
        // `missing` is stored only when the sheet was accepted, whether or not the folder was
        // made.
        EXPECT_EQ(GetPeptideResultsDirectory() == missing, c.accepted) << c.answer;
        if (!c.accepted) {
            EXPECT_EQ(tab, 0);
            EXPECT_EQ(focus, sheet.DirectoryPage()->Edit(CSorvexDirectoryPage::kPeptideResults));
        }
    }
}

// Folders are shown with forward slashes, and a leading drive such as "C:" is dropped:
// "C:\Lab\Database\" shows as "/Lab/Database/". On save, an edit left as shown writes nothing, so
// the stored backslash forms survive, while a changed edit is written as typed.
TEST_F(ConfigurationTest, FoldersAreShownWithSlashes) {
    SetSequenceDirectory(QStringLiteral("/home/me/demo\\"));
    SetDatabaseDirectory(QStringLiteral("C:\\Lab\\Database\\"));
    CSorvexDirectoryPage page;
    page.UpdateData(false);
    EXPECT_EQ(page.Edit(CSorvexDirectoryPage::kSequence)->text(), QStringLiteral("/home/me/demo/"));
    EXPECT_EQ(page.Edit(CSorvexDirectoryPage::kDatabase)->text(), QStringLiteral("/Lab/Database/"));
    // A folder left as shown keeps what the settings hold; a changed one takes the new text.
    page.Edit(CSorvexDirectoryPage::kSorvexResults)->setText(QStringLiteral("/data/sorvex"));
    page.SaveSettings();
    EXPECT_EQ(GetDatabaseDirectory(), QStringLiteral("C:\\Lab\\Database\\"));
    EXPECT_EQ(GetSequenceDirectory(), QStringLiteral("/home/me/demo\\"));
    EXPECT_EQ(GetSorvexResultsDirectory(), QStringLiteral("/data/sorvex"));
}

TEST_F(ConfigurationTest, ResultsPageStartsFromTheSettings) {
    SetSummaryDisplayMode(1);
    SetXpressResidue(QStringLiteral("K"));
    SetXpressTolerance(3.25);
    CSorvexResultsPage page;
    // The page is never shown, so isVisibleTo(&page) is used to ask whether the page itself hides
    // the entries edit. It does, because the baseline consensus mode is 0.
    page.OnInitDialog();
    page.UpdateData(false);
    EXPECT_TRUE(page.SummaryGroup()->button(1)->isChecked());
    EXPECT_FALSE(page.EntriesEdit()->isVisibleTo(&page));
    EXPECT_EQ(page.ResidueEdit()->text(), QStringLiteral("K"));
    // These upper bounds are the limits named in the range messages: 0 to 25 for the tolerance and
    // 1 to 10000 for the entries.
    EXPECT_DOUBLE_EQ(page.ToleranceEdit()->Upper(), 25.0);
    EXPECT_EQ(page.EntriesEdit()->Upper(), 10000);
    double tolerance = 0.0;
    ASSERT_TRUE(page.ToleranceEdit()->GetValue(tolerance));
    EXPECT_DOUBLE_EQ(tolerance, 3.25);
}

// The tolerance shows the four decimals the store keeps and takes no more; one that was not
// typed in keeps its value as it was held.
TEST_F(ConfigurationTest, TheXpressToleranceKeepsItsDecimals) {
    // 0.125 is shown with four decimals as "0.1250" and read back exactly as 0.125. Typing
    // "0.00045" is allowed into the edit, but UpdateData(true) refuses it with a decimals message
    // and keeps 0.125. "0.0004" is then taken.
    SetXpressTolerance(0.125);
    CSorvexResultsPage page;
    page.OnInitDialog();
    page.UpdateData(false);
    EXPECT_EQ(page.ToleranceEdit()->text(), QStringLiteral("0.1250"));
    ASSERT_TRUE(page.UpdateData(true));
    EXPECT_EQ(page.XpressTolerance(), 0.125);
    // A fifth decimal stays as typed and is refused by name; the tolerance held stays.
    page.ToleranceEdit()->selectAll();
    QTest::keyClicks(page.ToleranceEdit(), QStringLiteral("0.00045"));
    EXPECT_EQ(page.ToleranceEdit()->text(), QStringLiteral("0.00045"));
    boxes_.clear();
    EXPECT_FALSE(page.UpdateData(true));
    ASSERT_EQ(boxes_.texts().size(), 1);
    EXPECT_TRUE(
        boxes_.texts()[0].endsWith(QStringLiteral(": Please enter no more than 4 decimals.")))
        << boxes_.texts()[0].toStdString();
    EXPECT_EQ(page.XpressTolerance(), 0.125);
    page.ToleranceEdit()->selectAll();
    QTest::keyClicks(page.ToleranceEdit(), QStringLiteral("0.0004"));
    ASSERT_TRUE(page.UpdateData(true));
    EXPECT_EQ(page.XpressTolerance(), 0.0004);
}

// The folder picker is swapped for a lambda that records the dialog title and starting folder. The
// start is the edit's shown text, in its slashed form. A returned path replaces the edit; an empty
// return, as from a cancelled dialog, leaves the edit unchanged.
TEST_F(ConfigurationTest, BrowsingStartsAtTheShownFolderAndCancelKeepsIt) {
    SetDatabaseDirectory(QStringLiteral("C:\\Lab\\Database\\"));
    CSorvexDirectoryPage page;
    page.UpdateData(false);
    QString title, start;
    QString answer = QStringLiteral("/srv/databases");
    page.SetFolderPicker([&](QWidget*, const QString& t, const QString& s) {
        title = t;
        start = s;
        return answer;
    });
    page.BrowseButton(CSorvexDirectoryPage::kDatabase)->click();
    EXPECT_EQ(title, QStringLiteral("Database Directory"));
    EXPECT_EQ(start, QStringLiteral("/Lab/Database/"));
    EXPECT_EQ(page.Edit(CSorvexDirectoryPage::kDatabase)->text(), QStringLiteral("/srv/databases"));
    // From here the picker returns an empty string, so the browse that follows must keep what the
    // sequence edit holds.
    answer.clear();
    page.Edit(CSorvexDirectoryPage::kSequence)->setText(QStringLiteral("/home/me/seq"));
    // Calling the handler directly acts like clicking the sequence browse button: same title, same
    // start taken from the edit.
    page.OnBrowseSequence();
    EXPECT_EQ(title, QStringLiteral("Sequence Directory"));
    EXPECT_EQ(start, QStringLiteral("/home/me/seq"));
    EXPECT_EQ(page.Edit(CSorvexDirectoryPage::kSequence)->text(), QStringLiteral("/home/me/seq"));
    const struct {
        CSorvexDirectoryPage::Folder folder;
        const char* title;
    } rows[] = {{CSorvexDirectoryPage::kSorvexResults, "TurboSORVEX Results Directory"},
                {CSorvexDirectoryPage::kPeptideResults, "Peptide Mapping Results Directory"}};
    for (const auto& row : rows) {
        page.BrowseButton(row.folder)->click();
        EXPECT_EQ(title, QString::fromLatin1(row.title));
    }
}

// Browsing the peptide folder and saving must write GetPeptideResultsDirectory, not any of the
// other three folders.
TEST_F(ConfigurationTest, ThePeptideMappingFolderIsTheOneItsUsersRead) {
    CSorvexDirectoryPage page;
    page.UpdateData(false);
    page.SetFolderPicker(
        [](QWidget*, const QString&, const QString&) { return QStringLiteral("/data/peptide"); });
    page.OnBrowsePeptideResults();
    page.SaveSettings();
    EXPECT_EQ(GetPeptideResultsDirectory(), QStringLiteral("/data/peptide"));
}

namespace {

// The help pages opened, by file name.
QStringList OpenedPages(const zartest::ShellOpenCapture& shell) {
    // The file name of each URL the shell was asked to open, in the order they were opened.
    QStringList pages;
    for (const QUrl& url : shell.urls()) pages << url.fileName();
    return pages;
}

}  // namespace

// Help opens the help of whichever page is current, visited in the order 2, 0, 1, and shows no
// message box.
TEST_F(ConfigurationTest, HelpIsTheHelpOfThePageShown) {
    zartest::ShellOpenCapture shell;
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    runSheet(sheet, [&] {
        for (int page : {2, 0, 1}) {
            tabs(sheet)->setCurrentIndex(page);
            press(sheet, QDialogButtonBox::Help);
        }
        press(sheet, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(OpenedPages(shell),
              (QStringList{QStringLiteral("8922.html"), QStringLiteral("8921.html"),
                           QStringLiteral("9045.html")}));
    EXPECT_TRUE(boxes_.texts().isEmpty());
}

TEST_F(ConfigurationTest, F1OnAPageIsThatPagesHelp) {
    zartest::ShellOpenCapture shell;
    CSettingsPropertySheet sheet(QStringLiteral("Configuration Settings"), nullptr, 0);
    runSheet(sheet, [&] {
        // The sheet is made the active window so that F1 is handled on the focused field of the
        // current page.
        QApplication::setActiveWindow(&sheet);
        tabs(sheet)->setCurrentIndex(2);
        sheet.InternetPage()->BlastEdit()->setFocus();
        QTest::keyClick(sheet.InternetPage()->BlastEdit(), Qt::Key_F1);
        tabs(sheet)->setCurrentIndex(0);
        sheet.DirectoryPage()->Edit(CSorvexDirectoryPage::kDatabase)->setFocus();
        QTest::keyClick(sheet.DirectoryPage()->Edit(CSorvexDirectoryPage::kDatabase), Qt::Key_F1);
        press(sheet, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(OpenedPages(shell),
              (QStringList{QStringLiteral("8922.html"), QStringLiteral("8921.html")}));
    EXPECT_TRUE(boxes_.texts().isEmpty());
}

// The stored base loses its trailing slash, and the peptide text goes into SEQUENCE
// percent-encoded: the space becomes %20, & becomes %26 and = becomes %3D. The typed "&X=1"
// therefore stays inside one value and cannot add a parameter. The final "&" shows that more
// parameters follow.
TEST_F(ConfigurationTest, StoredAddressesAreOpenedEncoded) {
    CSorvexInternetPage page;
    page.UpdateData(false);
    page.BlastEdit()->setText(QStringLiteral("https://blast.example.org/blast/blast.cgi/"));
    page.SaveSettings();
    const QUrl url = MakeBlastUrl(GetNCBIBlastURL(), QStringLiteral("PEP TIDE&X=1"));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.path(), QStringLiteral("/blast/blast.cgi"));
    // The stored base, with the peptide's text encoded: nothing typed can change the request.
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded)
                    .startsWith(QStringLiteral(
                        "https://blast.example.org/blast/blast.cgi?SEQUENCE=PEP%20TIDE%26X%3D1&")))
        << url.toString(QUrl::FullyEncoded).toStdString();
}

// Registering the sheet enables ID_OPTIONS_CONFIGURATION after UpdateCommandUI. RunCommand then
// opens the sheet modally, and the queued lambda finds it as the active modal widget, records its
// title and rejects it so that RunCommand returns.
TEST_F(ConfigurationTest, TheCommandIsRegisteredAndOpensTheSheet) {
    CMainFrame frame(&doc_);
    RegisterConfigurationSheet();
    frame.UpdateCommandUI();
    ASSERT_TRUE(frame.Action(ID_OPTIONS_CONFIGURATION)->isEnabled());
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* sheet =
                qobject_cast<CSettingsPropertySheet*>(QApplication::activeModalWidget())) {
            shown = sheet->windowTitle();
            sheet->reject();
        }
    });
    frame.RunCommand(ID_OPTIONS_CONFIGURATION);
    EXPECT_EQ(shown, QStringLiteral("Configuration Settings"));
    // The command's handler is set back to nullptr, so later tests start without the sheet
    // registered.
    RegisterFrameCommand(ID_OPTIONS_CONFIGURATION, nullptr);
}
