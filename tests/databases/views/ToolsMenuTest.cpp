// The Tools menu as a new user meets it: each database tool is enabled and opens its window.

#include "databases/views/EnzymeEditorDlg.h"
#include "databases/views/FastaDbIndexerDlg.h"
#include "databases/views/FastaIndexDlg.h"
#include "databases/views/RegisterDatabaseTools.h"
#include "databases/views/UtilityPropertySheet.h"

#include "app/MainFrame.h"
#include "document/Settings.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"

#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace zar;

// The Tools menu is exercised exactly as the shell builds it: the database directory is set and
// the tools are registered before the frame exists, so the frame can find the tools' actions.
TEST(ToolsMenu, EachDatabaseToolOpensItsWindow) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    SetDatabaseDirectory(dir.path() + "/");
    RegisterDatabaseTools();
    auto doc = std::make_unique<CZarDoc>();
    auto frame = std::make_unique<CMainFrame>(doc.get());
    frame->show();
    // A document is opened and the command UI updated before any check, so each action's enabled
    // state is the one a new document gets.
    doc->OnNewDocument();
    frame->UpdateCommandUI();

    const struct {
        int id;
        const char* title;
        const char* screenshot;
    } tools[] = {
        {ID_TOOLS_FASTA_INDEX, "Fasta Index", "menu-fasta-index"},
        {ID_TOOLS_DB_INDEXER, "Fasta Database Indexer", "menu-indexer"},
        {ID_TOOLS_ENZYME_EDITOR, "Enzyme Editor", "menu-enzyme-editor"},
        {ID_TOOLS_DB_UTILITIES, "Fasta Database Utilities", "menu-utilities"},
    };
    for (const auto& t : tools) {
        QAction* action = frame->Action(t.id);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled()) << t.title;
        QString seen;
        // The timer fires inside the modal loop that trigger() starts. The lambda finds the tool's
        // window, records its title, keeps a picture and closes it, which lets trigger() return.
        // If no modal window is up, seen stays empty and the title check fails.
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window) return;
            seen = window->windowTitle();
            zartest::KeepPicture(*window, QString::fromLatin1(t.screenshot));
            window->close();
        });
        action->trigger();
        EXPECT_EQ(seen, t.title);
    }
    // No database manager is installed beside the program.
    EXPECT_FALSE(frame->Action(ID_TOOLS_DATABASE_MANAGER)->isEnabled());
    // The frame goes before the document, since it was built holding doc.get().
    frame.reset();
    doc.reset();
}
