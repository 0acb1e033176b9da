// Every Help button of every dialog, sheet and window, pressed offscreen: each must open the page
// of its own help context, a page that says something. The sources are read for Help buttons the
// walk does not press yet, and the pages for links that lead nowhere.

#include "app/ZarApp.h"
#include "databases/views/DisulfideBondsDlg.h"
#include "databases/views/EnzymeEditorDlg.h"
#include "databases/views/FastaDbIndexerDlg.h"
#include "databases/views/FastaIndexDlg.h"
#include "databases/views/PepmapOptionsDlg.h"
#include "databases/views/PepmapView.h"
#include "databases/views/SequenceCalcDlg.h"
#include "databases/views/SequenceEditorDlg.h"
#include "databases/views/UtilityPropertySheet.h"
#include "frame/ProgramHelp.h"
#include "interpretation/views/DenovoParamsDlg.h"
#include "interpretation/views/ZarmassPropertySheet.h"
#include "resultviews/views/DisplayOutFileDlg.h"
#include "resultviews/views/ResultsPropertySheet.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/SelectResultsDlg.h"
#include "search/views/DtaCreateDialog.h"
#include "search/views/InvalidParamsDlg.h"
#include "search/views/MassmapPropertySheet.h"
#include "search/views/SettingsPropertySheet.h"
#include "search/views/SorvexPropertySheet.h"
#include "spectrumviews/views/AnnotateDialog.h"
#include "spectrumviews/views/ChroDisplayOptionsDialog.h"
#include "spectrumviews/views/DisplaySettingsPropertySheet.h"
#include "spectrumviews/views/PepmatchOptionsDlg.h"
#include "spectrumviews/views/SpecDisplayOptionsDialog.h"
#include "spectrumviews/views/UserTraceDialog.h"
#include "spectrumviews/views/XpressParamsDlg.h"

#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>

using namespace zar;

namespace {

// A page must tell more than its title: what the window is for, its controls, an example.
constexpr int kMinimumPageText = 600;

// Returns an empty string when the file cannot be opened, so a missing page yields no visible text
// and fails the length check rather than stopping the test; the bytes are decoded as UTF-8.
QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The head (title, styles) is removed first, with DotMatchesEverythingOption so it can span lines;
// then every tag is removed, and simplified() collapses whitespace. For example,
// "<head><title>T</title></head><p>Hi  there</p>" becomes "Hi there", which is 8 characters
// counted against kMinimumPageText.
QString VisibleText(const QString& html) {
    QString text = html;
    text.remove(QRegularExpression(QStringLiteral("<head>.*</head>"),
                                   QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.simplified();
}

// Collects every double-quoted href value in document order, with duplicates and any #fragment
// kept as written; hrefs in single quotes are not matched. The pattern is static, so it is
// compiled once for all calls.
QStringList Links(const QString& html) {
    QStringList links;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) links << it.next().captured(1);
    return links;
}

// The help pages the shell was handed since the capture began, by file name.
QStringList OpenedPages(const zartest::ShellOpenCapture& shell, size_t from) {
    QStringList pages;
    // Only the file name of each URL is kept, so expectations such as "9167.html" do not depend on
    // where the help folder lies; URLs recorded before index from are skipped.
    for (size_t i = from; i < shell.urls().size(); ++i)
        pages << QFileInfo(shell.urls()[i].toLocalFile()).fileName();
    return pages;
}

// Ampersand mnemonics are stripped first, so "&Help" and "He&lp" both match. The comparison is
// exact and case-sensitive, so "Help..." or "help" does not count.
bool IsHelpButton(const QAbstractButton* b) {
    return QString(b->text()).remove(QLatin1Char('&')) == QStringLiteral("Help");
}

// How a window shows its help: its Help button, the Help command of its tool bar, or F1 on one
// of its pages.
enum class Press { Button, ToolBarHelp, F1OnPage };

// One window to check. make builds it, helpId names the page "<helpId>.html" that must open, and
// source is the file the source scan counts as walked. press defaults to the Button route, and
// page is read only for F1OnPage.
struct HelpCase {
    const char* name;
    const char* source;  // where the window makes its Help button
    std::function<std::unique_ptr<QWidget>()> make;
    int helpId;
    Press press = Press::Button;
    int page = 0;  // for F1: the page pressed on
};

// Google Test calls this to print a parameter in failure messages, so a failing case shows its
// name instead of the struct's bytes.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

template <class Sheet>
std::unique_ptr<QWidget> Initialized(std::unique_ptr<Sheet> sheet) {
    // The sheet is handed back as a QWidget only after EnsureInitialized has run, so PressHelp
    // searches it in the state that call leaves.
    sheet->EnsureInitialized();
    return sheet;
}

// A function-local static, built on first call and shared by the parameterized suite and the
// source scan, so both see the same list. One window can appear several times with a different
// press route: Display Settings expects 8562 from its button and from F1 on tab 0, but 8579 and
// 8570 on tabs 1 and 2.
const std::vector<HelpCase>& Cases() {
    static const std::vector<HelpCase> cases = {
        {"Select Results", "resultviews/views/SelectResultsDlg.cpp",
         [] { return std::make_unique<CSelectResultsDlg>(); }, 9167},
        {"Display '.out' File", "resultviews/views/DisplayOutFileDlg.cpp",
         [] { return std::make_unique<CDisplayOutFileDlg>(); }, 9159},
        {"Summary options", "resultviews/views/ResultsPropertySheet.cpp",
         [] {
             // The three Results sheets differ only in the mode argument, and each mode must lead
             // to its own page: 8843, 9155 and 9170.
             return std::make_unique<CResultsPropertySheet>(8412, nullptr,
                                                            CResultsPropertySheet::kSummaryMode);
         },
         8843},
        {"Peptide mapping options", "resultviews/views/ResultsPropertySheet.cpp",
         [] {
             return std::make_unique<CResultsPropertySheet>(8412, nullptr,
                                                            CResultsPropertySheet::kMassmapMode);
         },
         9155},
        {"Multiple file consensus options", "resultviews/views/ResultsPropertySheet.cpp",
         [] {
             return std::make_unique<CResultsPropertySheet>(8412, nullptr,
                                                            CResultsPropertySheet::kConsensusMode);
         },
         9170},
        {"Results window", "resultviews/views/ResultsWindow.cpp",
         [] { return std::make_unique<CResultsWindow>(); }, 9339, Press::ToolBarHelp},
        {"Spectrum Display Options", "spectrumviews/views/SpecDisplayOptionsDialog.cpp",
         [] { return std::make_unique<CSpecDisplayOptionsDialog>(); }, 8581},
        {"Chromatogram Display Options", "spectrumviews/views/ChroDisplayOptionsDialog.cpp",
         [] { return std::make_unique<CChroDisplayOptionsDialog>(); }, 8550},
        {"Chromatogram Ranges", "spectrumviews/views/UserTraceDialog.cpp",
         [] { return std::make_unique<CUserTraceDialog>(); }, 8532},
        {"Annotate", "spectrumviews/views/AnnotateDialog.cpp",
         [] { return std::make_unique<CAnnotateDialog>(nullptr); }, 8986},
        {"Pepmatch Options", "spectrumviews/views/PepmatchOptionsDlg.cpp",
         [] { return std::make_unique<CPepmatchOptionsDlg>(nullptr, nullptr); }, 8900},
        {"XPRESS Parameters", "spectrumviews/views/XpressParamsDlg.cpp",
         [] { return std::make_unique<CXpressParamsDlg>(nullptr); }, 9137},
        {"Display Settings", "spectrumviews/views/DisplaySettingsPropertySheet.cpp",
         [] { return Initialized(std::make_unique<CDisplaySettingsPropertySheet>(nullptr)); },
         8562},
        {"Display Settings, F1 on Axes Scaling",
         "spectrumviews/views/DisplaySettingsPropertySheet.cpp",
         [] { return Initialized(std::make_unique<CDisplaySettingsPropertySheet>(nullptr)); }, 8562,
         Press::F1OnPage, 0},
        {"Display Settings, F1 on Axes Labels",
         "spectrumviews/views/DisplaySettingsPropertySheet.cpp",
         [] { return Initialized(std::make_unique<CDisplaySettingsPropertySheet>(nullptr)); }, 8579,
         Press::F1OnPage, 1},
        {"Display Settings, F1 on Axes Positions",
         "spectrumviews/views/DisplaySettingsPropertySheet.cpp",
         [] { return Initialized(std::make_unique<CDisplaySettingsPropertySheet>(nullptr)); }, 8570,
         Press::F1OnPage, 2},
        {"Configuration", "search/views/SettingsPropertySheet.cpp",
         [] {
             return std::make_unique<CSettingsPropertySheet>(
                 QStringLiteral("Configuration Settings"), nullptr);
         },
         8921},
        {"Configuration, F1 on Directories", "search/views/SorvexDirectoryPage.cpp",
         [] {
             // The F1 cases name the page's own source file rather than the sheet's, so that file
             // counts as walked in the source scan.
             return std::make_unique<CSettingsPropertySheet>(
                 QStringLiteral("Configuration Settings"), nullptr);
         },
         8921, Press::F1OnPage, 0},
        {"Configuration, F1 on Internet URL's", "search/views/SorvexInternetPage.cpp",
         [] {
             return std::make_unique<CSettingsPropertySheet>(
                 QStringLiteral("Configuration Settings"), nullptr);
         },
         8922, Press::F1OnPage, 2},
        {"Invalid Parameters file", "search/views/InvalidParamsDlg.cpp",
         [] {
             return std::make_unique<CInvalidParamsDlg>(QStringLiteral("sorvex"),
                                                        QStringLiteral("TurboSORVEX"), nullptr);
         },
         8785},
        {"TurboSORVEX Dta", "search/views/DtaCreateDialog.cpp",
         [] { return std::make_unique<CDtaCreateDialog>(nullptr, true); }, 8703},
        {"TurboSORVEX Search Parameters", "search/views/SearchPropertySheet.cpp",
         [] {
             return std::make_unique<CSorvexPropertySheet>(
                 QStringLiteral("TurboSORVEX Search Parameters"), nullptr, nullptr);
         },
         8744},
        {"Peptide Mapping Search Parameters", "search/views/SearchPropertySheet.cpp",
         [] {
             return std::make_unique<CMassmapPropertySheet>(
                 QStringLiteral("Peptide Mapping Search Parameters"), nullptr, nullptr);
         },
         9149},
        {"Fasta Database Utilities", "databases/views/UtilityPropertySheet.cpp",
         [] { return Initialized(std::make_unique<CUtilityPropertySheet>(0, nullptr)); }, 8792},
        {"Sequence Editor", "databases/views/SequenceEditorDlg.cpp",
         [] { return std::make_unique<CSequenceEditorDlg>(nullptr); }, 9111},
        {"Disulfide Bonds", "databases/views/DisulfideBondsDlg.cpp",
         [] { return std::make_unique<CDisulfideBondsDlg>(nullptr); }, 9143},
        {"Fasta Database Indexer", "databases/views/FastaDbIndexerDlg.cpp",
         [] { return std::make_unique<CFastaDbIndexerDlg>(); }, 8722},
        {"Enzyme Editor", "databases/views/EnzymeEditorDlg.cpp",
         [] { return std::make_unique<CEnzymeEditorDlg>(); }, 8841},
        {"Fasta Index", "databases/views/FastaIndexDlg.cpp",
         [] { return std::make_unique<CFastaIndexDlg>(); }, 9160},
        {"Sequence Calculator", "databases/views/SequenceCalcDlg.cpp",
         [] { return std::make_unique<CSequenceCalcDlg>(nullptr); }, 8976},
        {"Pepmap Options", "databases/views/PepmapOptionsDlg.cpp",
         [] { return std::make_unique<CPepmapOptionsDlg>(nullptr); }, 9084},
        {"ZARMASS", "interpretation/views/ZarmassPropertySheet.cpp",
         [] {
             return Initialized(std::make_unique<CZarmassPropertySheet>(
                 CZarmassPropertySheet::kCaptionId, nullptr));
         },
         8947},
        {"DeNovo Parameters", "interpretation/views/DenovoParamsDlg.cpp",
         [] { return std::make_unique<CDenovoParamsDlg>(nullptr); }, 9036},
    };
    return cases;
}

// Presses the window's help the way its case says; false when there is nothing to press.
bool PressHelp(QWidget& window, const HelpCase& c) {
    switch (c.press) {
        case Press::Button: {
            // Every button whose text reads Help is collected. Zero matches and several matches
            // both return false, so a window with two Help buttons fails instead of having one
            // picked.
            std::vector<QAbstractButton*> helps;
            for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
                if (IsHelpButton(b)) helps.push_back(b);
            if (helps.size() != 1) return false;
            helps.front()->click();
            return true;
        }
        case Press::ToolBarHelp: {
            // Only a CResultsWindow has this route; any other window type gets a null action. A
            // disabled action counts as nothing to press.
            auto* results = dynamic_cast<CResultsWindow*>(&window);
            QAction* help = results ? results->Action(CResultsWindow::kHelpCommand) : nullptr;
            if (!help || !help->isEnabled()) return false;
            help->trigger();
            return true;
        }
        case Press::F1OnPage: {
            // findChild takes the first QTabWidget found beneath the window. A page index at or
            // past count() returns false before anything is shown.
            auto* tabs = window.findChild<QTabWidget*>();
            if (!tabs || c.page >= tabs->count()) return false;
            // The window is shown and made active, and the chosen page is focused before the key
            // is sent, so the F1 starts from that page as a user's would.
            window.show();
            tabs->setCurrentIndex(c.page);
            QWidget* page = tabs->currentWidget();
            QApplication::setActiveWindow(&window);
            page->setFocus();
            QTest::keyClick(page, Qt::Key_F1);
            return true;
        }
    }
    // Reached only for a press value outside the three enumerators.
    return false;
}

// The members are constructed for each test and destroyed after it, so the recorded URLs and
// message boxes start empty for every case.
class HelpPagesTest : public ::testing::TestWithParam<HelpCase> {
  protected:
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture shell;
};

}  // namespace

TEST_P(HelpPagesTest, HelpOpensThePageOfItsOwnContext) {
    const HelpCase& c = GetParam();
    std::unique_ptr<QWidget> window = c.make();
    ASSERT_TRUE(window);
    // Message boxes raised while constructing the window are discarded; only those that follow the
    // press are checked.
    boxes.clear();
    // The URL count is taken before the press, so a page opened during construction is not
    // mistaken for the one the press opened.
    const size_t before = shell.urls().size();
    ASSERT_TRUE(PressHelp(*window, c)) << c.name << ": no Help to press";
    // Lets queued work started by the click or key run before the results are read.
    QApplication::processEvents();
    // Exactly one page must open, and it must be the case's own. Select Results, for example, must
    // yield {"9167.html"}, so no page or a second page both fail.
    EXPECT_EQ(OpenedPages(shell, before), QStringList{QStringLiteral("%1.html").arg(c.helpId)})
        << c.name;
    EXPECT_TRUE(boxes.texts().isEmpty())
        << c.name << ": " << qPrintable(boxes.texts().join(QLatin1Char('\n')));
    // An empty path means the id has no page, as the last test shows for 424242.
    const QString page = HelpPagePath(c.helpId);
    ASSERT_FALSE(page.isEmpty()) << c.name;
    EXPECT_GE(VisibleText(ReadText(page)).size(), kMinimumPageText)
        << c.name << ": the page says too little";
    // The window is closed before it is destroyed at the end of the test.
    window->close();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, HelpPagesTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HelpCase>& info) {
                             // Google Test names may hold only letters, digits and underscores, so
                             // every other character is dropped. "Display '.out' File" becomes
                             // "DisplayoutFile", and "Configuration, F1 on Internet URL's" becomes
                             // "ConfigurationF1onInternetURLs"; the listed names stay distinct
                             // after stripping.
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                          QString());
                             return name.toStdString();
                         });

// A window that gains a Help button is walked above, so that its button cannot open nothing.
TEST(HelpPages, EverySourceWithAHelpButtonIsWalked) {
    std::set<QString> walked;
    // Sources are compared as relative paths with forward slashes, the form relativeFilePath
    // returns, so each case's source must be written that way.
    for (const HelpCase& c : Cases()) walked.insert(QString::fromLatin1(c.source));
    // The dialog base offers the button to the dialogs above; the main menu's Help is a menu.
    const std::set<QString> notWindows = {QStringLiteral("platform/controls/DialogBase.cpp"),
                                          QStringLiteral("app/MainFrameCommands.cpp")};
    // Any one of four signs marks a file as making help: a literal "&Help" string,
    // QDialogButtonBox::Help, MakeButtons(true), or QKeySequence::HelpContents.
    static const QRegularExpression makesHelp(QStringLiteral(
        R"(\"&Help\"|QDialogButtonBox::Help\b|MakeButtons\(true\)|QKeySequence::HelpContents)"));
    // ZAR_SOURCE_DIR is the root both for the walk and for making the relative paths.
    const QDir root(QStringLiteral(ZAR_SOURCE_DIR));
    int seen = 0;
    for (const char* folder : {"app", "resultviews", "spectrumviews", "search", "databases",
                               "interpretation", "platform"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!makesHelp.match(ReadText(path)).hasMatch()) continue;
            // Files are counted before the notWindows exclusion, so the two excluded files still
            // add to seen.
            ++seen;
            const QString relative = root.relativeFilePath(path);
            if (notWindows.count(relative)) continue;
            EXPECT_TRUE(walked.count(relative))
                << qPrintable(relative) << " makes a Help button the walk does not press";
        }
    }
    // Without this floor, a wrong root or a pattern that stopped matching would find no files and
    // the loop would pass with nothing checked.
    EXPECT_GT(seen, 20);
}

TEST(HelpPages, TheContentsReachEveryPageAndEveryLinkResolves) {
    const QDir folder(HelpFolder());
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    // The contents page must exist, since every other page must be listed by it and link back to
    // it.
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    const QStringList fromIndex = Links(ReadText(folder.filePath(QStringLiteral("index.html"))));
    for (const QString& page : pages) {
        const QString html = ReadText(folder.filePath(page));
        EXPECT_TRUE(html.contains(QStringLiteral("<title>")) &&
                    html.contains(QStringLiteral("<h1>")))
            << qPrintable(page);
        for (const QString& link : Links(html)) {
            // Only the part before '#' must exist as a file, so "9167.html#options" is checked as
            // "9167.html".
            const QString target = link.section(QLatin1Char('#'), 0, 0);
            EXPECT_TRUE(QFileInfo::exists(folder.filePath(target)))
                << qPrintable(page) << " links to " << qPrintable(link);
        }
        // The index is still checked for its title, heading and links, but it is exempt from
        // listing itself, linking back to itself and the length minimum.
        if (page == QStringLiteral("index.html")) continue;
        // fromIndex holds href values verbatim, so a page counts as listed only when the contents
        // link to its bare file name, not only to "page.html#part".
        EXPECT_TRUE(fromIndex.contains(page)) << "the contents do not list " << qPrintable(page);
        EXPECT_TRUE(Links(html).contains(QStringLiteral("index.html")))
            << qPrintable(page) << " leads nowhere back";
        EXPECT_GE(VisibleText(html).size(), kMinimumPageText)
            << qPrintable(page) << " says too little";
    }
}

TEST(HelpPages, TheProgramsOwnHelpOpensTheContents) {
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture shell;
    // Both routes to the contents, the context id kHelpContentsId and ShowHelpContents, must open
    // index.html, giving two URLs in call order.
    EXPECT_TRUE(ShowContextHelp(nullptr, kHelpContentsId));
    EXPECT_TRUE(ShowHelpContents(nullptr));
    EXPECT_EQ(OpenedPages(shell, 0),
              (QStringList{QStringLiteral("index.html"), QStringLiteral("index.html")}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(HelpPages, AnIdWithoutAPageIsToldNotOpened) {
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture shell;
    // For an id with no page, the path is empty, ShowContextHelp returns false, nothing is handed
    // to the shell, and exactly one message box names the id.
    EXPECT_TRUE(HelpPagePath(424242).isEmpty());
    EXPECT_FALSE(ShowContextHelp(nullptr, 424242));
    EXPECT_TRUE(shell.urls().empty());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("424242")));
}
