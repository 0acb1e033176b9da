// The de novo layout on the demo run: the MSn Browser hands the scans of a known peptide to the
// de novo loader, the candidate grid ranks the peptide first, and picking it marks its ions.

#include "tests/interpretation/views/DenovoViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace zar;
using namespace denovotest;

TEST(DenovoDemo, AnMSnExperimentIsSequencedAndItsIonsMarked) {
    DenovoFrame f;
    ASSERT_TRUE(LoadDemoExperiment(f));
    ASSERT_EQ(f.doc().GetViewType(), ViewType::Denovo)
        << "the loaded scans bring the de novo layout";
    CDenovoView* view = f.CandidateView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Grid()->GetValueRowCol(1, 2), AlphabetSpelling(kDemoPeptide));
    EXPECT_NEAR(view->Grid()->GetValueRowCol(1, 1).toDouble(), 977.45, 0.01) << "its [M+H]+";

    // The scatter view shows every slot; the spectrum view the MS2 spectrum, unmarked.
    ASSERT_NE(f.ScatterView(), nullptr);
    EXPECT_TRUE(f.ScatterView()->DataValid());
    CDenovoSpecView* spec = f.SpecView();
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->DataValid());
    EXPECT_EQ(spec->Mode(), 7);
    EXPECT_TRUE(spec->Labels().empty());
    EXPECT_TRUE(spec->Heading().startsWith(QStringLiteral("MS2 Spectrum  NL: ")));

    f.ClickSequence(1);
    ASSERT_EQ(spec->Labels().size(), 2 * static_cast<size_t>(kDemoPeptide.size()));
    // Nearly every marked ion finds a peak of the MS2 spectrum.
    int found = 0;
    for (const auto& info : spec->PeakInfos()) found += info.apex.dIntensity > 0.0;
    EXPECT_GE(found, 2 * kDemoPeptide.size() - 2) << "of " << spec->PeakInfos().size();
    zartest::KeepPicture(f.frame(), QStringLiteral("demo-layout"));
    EXPECT_TRUE(f.boxes().texts().isEmpty())
        << f.boxes().texts().join(QLatin1Char('|')).toStdString();
}

TEST(DenovoDemo, ANewExperimentStartsWithNoCandidatePicked) {
    DenovoFrame f;
    ASSERT_TRUE(LoadDemoExperiment(f));
    f.ClickSequence(1);
    CDenovoSpecView* spec = f.SpecView();
    ASSERT_NE(spec, nullptr);
    ASSERT_FALSE(spec->Labels().empty());

    // Another experiment of the MSn Browser, the run left open.
    CMSnListPage& page = f.bar().MSnListPage();
    ASSERT_GE(page.Rows().size(), 2u);
    const int other = page.Grid()->currentIndex().row() == 0 ? 2 : 1;
    const QRect cell = page.Grid()->visualRect(page.Grid()->GetModel()->index(other - 1, 0));
    QTest::mouseClick(page.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    Settle();

    EXPECT_TRUE(spec->Labels().empty()) << "the last candidate's ions are not drawn on it";
    EXPECT_TRUE(spec->PeakInfos().empty());
    int first = 0, second = 0;
    QString picked;
    f.doc().GetDenovoSelection(first, second, picked);
    EXPECT_TRUE(picked.isEmpty());
    CDenovoView* candidates = f.CandidateView();
    ASSERT_NE(candidates, nullptr);
    EXPECT_FALSE(candidates->Grid()->currentIndex().isValid());
    EXPECT_TRUE(candidates->Grid()->GetSelectedRows().empty());
}
