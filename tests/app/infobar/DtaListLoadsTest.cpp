// The Dta files list after each kind of results load: it holds the files of the set the tables
// show, and a click on one of its rows shows that file of that set.

#include "app/infobar/DtaListPage.h"
#include "tests/app/infobar/InfoBarTestSupport.h"
#include "tests/support/TestSupport.h"

#include "document/MultiConsensusResults.h"
#include "document/SearchResults.h"
#include "platform/com/ComRegistry.h"
#include "platform/registry/RegKey.h"
#include "resultviews/views/DisplayOutFileDlg.h"
#include "resultviews/views/RegisterResultViews.h"
#include "spectrumviews/views/RegisterSpectrumViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zar;
using namespace infobartest;

namespace {

// The output files the list names, in its order.
QStringList ListedOutputFiles(CDtaListPage& page) {
    QStringList names;
    const CGXGridWnd& grid = *page.Grid();
    for (int r = 1; r <= grid.GetRowCount(); ++r) {
        const QString name = grid.GetValueRowCol(r, 0);
        if (!name.isEmpty()) names << name;
    }
    return names;
}

QStringList OutFilesOf(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.out")}, QDir::Files, QDir::Name);
}

// The list names every file of `folder` and nothing else, and a click on its first and last row
// shows that file of that folder.
void ExpectListOf(FrameWithBar& f, const QString& folder) {
    SCOPED_TRACE(folder.toStdString());
    CDtaListPage& page = f.bar().DtaListPage();
    QStringList listed = ListedOutputFiles(page);
    const QStringList files = OutFilesOf(folder);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(listed.size(), files.size());
    listed.sort();
    EXPECT_EQ(listed, files);
    for (const int row : {1, static_cast<int>(files.size())}) {
        const QString name = page.Grid()->GetValueRowCol(row, 0);
        page.ShowOutputFile(name);
        const CDisplayOutFileDlg* shown = f.frame().OutFileDialog();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(QDir::cleanPath(shown->Folder()), QDir::cleanPath(folder)) << name.toStdString();
        EXPECT_EQ(shown->FileName(), name);
    }
}

bool WaitForTheLoad(FrameWithBar& f) {
    const bool ended = WaitFor([&] { return !f.frame().IsLoadingResults(); });
    QCoreApplication::processEvents();
    return ended;
}

}  // namespace

#ifdef ZAR_PLOT_LIBRARY
// A folder of a run's search, then a peptide mapping of it, then two searches combined, then the
// first folder again: after each the list holds the files of the set the tables show (of the
// combined searches, the last folder read, each folder's files replacing the list), never those
// of an earlier load, and a click shows that set's file.
TEST(DtaListLoads, TheListHoldsTheFilesOfTheSetTheTablesShow) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    ResetRegistryCache();
    ASSERT_EQ(RegisterServerLibrary(QFileInfo(QStringLiteral(ZAR_PLOT_LIBRARY)).absoluteFilePath(),
                                    false),
              S_OK);
    QString error;
    const QString demo = DemoFolder(&error);
    ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
    const QString search = demo + QStringLiteral("/results");
    const QString second = demo + QStringLiteral("/results2");
    const QString mapping = demo + QStringLiteral("/peptide-mapping");

    RegisterSpectrumViews();
    FrameWithBar f;
    RegisterResultViews(f.frame());
    ASSERT_TRUE(f.doc().OnOpenDocument(demo + QStringLiteral("/demo.mzML")));

    ASSERT_TRUE(OpenSorvexResults(f.frame(), search));
    ASSERT_TRUE(WaitForTheLoad(f));
    EXPECT_EQ(f.doc().GetViewType(), ViewType::Summary);
    ExpectListOf(f, search);

    ASSERT_TRUE(OpenMassmapResults(f.frame(), mapping));
    ASSERT_TRUE(WaitForTheLoad(f));
    EXPECT_EQ(f.doc().GetViewType(), ViewType::Massmap);
    ExpectListOf(f, mapping);

    CMultiConsensusResults& multi = *f.doc().GetMultiConsensusResults();
    multi.ClearResultList();
    multi.GetResultList().push_back({QString(), search});
    multi.GetResultList().push_back({QString(), second});
    ASSERT_TRUE(OpenMultipleResults(f.frame()));
    ASSERT_TRUE(WaitForTheLoad(f));
    EXPECT_EQ(f.doc().GetViewType(), ViewType::MultiConsensus);
    ASSERT_EQ(multi.FilesByFolder().size(), 2u);
    ExpectListOf(f, second);

    ASSERT_TRUE(OpenSorvexResults(f.frame(), search));
    ASSERT_TRUE(WaitForTheLoad(f));
    EXPECT_EQ(f.doc().GetViewType(), ViewType::Summary);
    ExpectListOf(f, search);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}
#endif
