// The Sequence Calculator: its texts, the spectrum it gives the plot, and the Tools command that
// keeps one calculator for the main window.

#include "databases/SequenceIonSpectrum.h"
#include "databases/views/RegisterPepmapViews.h"
#include "databases/views/SequenceCalcDlg.h"

#include "app/MainFrame.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/ViewFactory.h"
#include "frame/plotwrappers/PlotWrappers.h"

#include "tests/frame/PlotServerTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace zar;

namespace {

class SequenceCalcTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new plottest::RegisteredPlotServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static plottest::RegisteredPlotServer* server_;
    zartest::MessageBoxCapture boxes;
};
plottest::RegisteredPlotServer* SequenceCalcTest::server_ = nullptr;

void Choose(CSequenceCalcDlg& dialog, const QString& sequence, bool mono, bool a, bool b, bool y) {
    dialog.SequenceEdit()->setText(sequence);
    qobject_cast<QRadioButton*>(
        dialog.GetDlgItem(mono ? CSequenceCalcDlg::kMonoisotopicId : CSequenceCalcDlg::kAverageId))
        ->setChecked(true);
    qobject_cast<QCheckBox*>(dialog.GetDlgItem(CSequenceCalcDlg::kShowAId))->setChecked(a);
    qobject_cast<QCheckBox*>(dialog.GetDlgItem(CSequenceCalcDlg::kShowBId))->setChecked(b);
    qobject_cast<QCheckBox*>(dialog.GetDlgItem(CSequenceCalcDlg::kShowYId))->setChecked(y);
}

// Shows the dialog with the focus in its sequence, as a user about to type finds it.
QLineEdit* ShowForTyping(CSequenceCalcDlg& dialog) {
    dialog.Create(nullptr);
    dialog.show();
    QLineEdit* edit = dialog.SequenceEdit();
    edit->setFocus();
    return edit;
}

}  // namespace

TEST_F(SequenceCalcTest, GlycylAlanineWithEverySeries) {
    ASSERT_TRUE(server_->ok());
    CSequenceCalcDlg dialog(nullptr);
    dialog.Create(nullptr);
    dialog.show();
    ASSERT_NE(dialog.Control(), nullptr);
    EXPECT_TRUE(dialog.SequenceEdit()->text().isEmpty());
    EXPECT_EQ(dialog.AverageMassLabel()->text(), "Average Mass:");
    Choose(dialog, "GA", true, true, true, true);
    dialog.OnUpdate();
    EXPECT_EQ(dialog.WeightLabel()->text(), "Weight: 147.08");
    EXPECT_EQ(dialog.LengthLabel()->text(), "Length: 2");
    // The singly protonated residues per residue: (1.007825 + 57.0214636 + 71.0371136) / 2.
    EXPECT_EQ(dialog.AverageMassLabel()->text(), "Average mass: 64.53");
    const CVXSpec& plotted = dialog.PlottedSpectrum();
    // Per residue the ladder, its companion and the A, B and Y peaks; the Y peaks carry water
    // and a proton (90.0555032 and 147.0769668).
    const double expected[] = {30.0343736,  57.0292886,  58.0292886,  59.0371136,  90.0555032,
                               101.0714872, 128.0664022, 129.0664022, 130.0742272, 147.0769668};
    ASSERT_EQ(plotted.GetPeakCount(), 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(plotted.peaks[static_cast<std::size_t>(k)].dPosition, expected[k], 1e-7) << k;
    EXPECT_NEAR(plotted.header.data.dLowMass, 20.0343736, 1e-7);
    EXPECT_NEAR(plotted.header.data.dHighMass, 157.0769668, 1e-7);
    EXPECT_EQ(plotted.header.data.dBasePeakIntensity, 50.0);
    EXPECT_NEAR(plotted.header.data.dBasePeakMass, 58.0292886, 1e-7);
    EXPECT_EQ(plotted.header.data.dTIC, 210.0);
    ASSERT_EQ(plotted.GetMassRangeCount(), 1);
    std::int32_t valid = 0;
    dialog.Control()->Call(&ZAR_PLOTLib::ISpec::get_DataValid, &valid);
    EXPECT_EQ(valid, 1);
    zartest::KeepPicture(dialog, QStringLiteral("sequence-calculator"));
}

TEST_F(SequenceCalcTest, EmptySequenceKeepsThePlotAndTheMassPerResidue) {
    ASSERT_TRUE(server_->ok());
    CSequenceCalcDlg dialog(nullptr);
    dialog.Create(nullptr);
    dialog.show();
    Choose(dialog, "PEPTIDE", false, false, true, true);
    dialog.OnUpdate();
    const QString average = dialog.AverageMassLabel()->text();
    const int peaks = dialog.PlottedSpectrum().GetPeakCount();
    EXPECT_EQ(peaks, 7 * 4);
    Choose(dialog, "", false, false, true, true);
    dialog.OnUpdate();
    EXPECT_TRUE(dialog.WeightLabel()->text().isEmpty());
    EXPECT_TRUE(dialog.LengthLabel()->text().isEmpty());
    EXPECT_EQ(dialog.AverageMassLabel()->text(), average);
    EXPECT_EQ(dialog.PlottedSpectrum().GetPeakCount(), peaks);
}

// The field keeps every character typed, up to its limit: a flanked peptide as the result
// tables write it keeps its flanking residues and dots, and each counts in the length.
TEST_F(SequenceCalcTest, TheSequenceKeepsEveryCharacterTyped) {
    ASSERT_TRUE(server_->ok());
    CSequenceCalcDlg dialog(nullptr);
    QLineEdit* edit = ShowForTyping(dialog);
    Choose(dialog, QString(), true, false, true, true);
    QTest::keyClicks(edit, QStringLiteral("K.LVNEVTEFAK.T"));
    EXPECT_EQ(edit->text(), QStringLiteral("K.LVNEVTEFAK.T"));
    dialog.OnUpdate();
    EXPECT_EQ(dialog.LengthLabel()->text(), "Length: 14");
    EXPECT_EQ(dialog.Spectrum().length, 14);
    EXPECT_EQ(dialog.PlottedSpectrum().GetPeakCount(), 14 * 4);
    // The dots weigh nothing: the weight is that of the twelve residues.
    EXPECT_NEAR(
        dialog.Spectrum().weight,
        BuildSequenceIonSpectrum(QStringLiteral("KLVNEVTEFAKT"), {true, false, true, true}).weight,
        1e-9);

    // Blanks, digits and marks are kept as typed, and so is a paste of them.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ga 1!k"));
    EXPECT_EQ(edit->text(), QStringLiteral("ga 1!k"));
    QApplication::clipboard()->setText(QStringLiteral("PEP TIDE"));
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("ga 1!kPEP TIDE"));
    dialog.OnUpdate();
    EXPECT_EQ(dialog.LengthLabel()->text(), "Length: 14");

    // The limit: 200 characters, the 201st is not taken.
    edit->clear();
    QTest::keyClicks(edit, QString(CSequenceCalcDlg::kMaxSequence + 1, QLatin1Char('G')));
    EXPECT_EQ(edit->text().size(), CSequenceCalcDlg::kMaxSequence);
    dialog.OnUpdate();
    EXPECT_EQ(dialog.LengthLabel()->text(), "Length: 200");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Letters without a mass add nothing to any sum but count in the length and make peaks.
TEST_F(SequenceCalcTest, LettersWithoutAMassCountInTheLengthOnly) {
    ASSERT_TRUE(server_->ok());
    CSequenceCalcDlg dialog(nullptr);
    QLineEdit* edit = ShowForTyping(dialog);
    Choose(dialog, QString(), true, false, true, false);
    QTest::keyClicks(edit, QStringLiteral("GJAU"));
    ASSERT_EQ(edit->text(), QStringLiteral("GJAU"));
    dialog.OnUpdate();
    EXPECT_EQ(dialog.LengthLabel()->text(), "Length: 4");
    EXPECT_EQ(dialog.WeightLabel()->text(), "Weight: 147.08") << "the weight of GA";
    // 129.0664022 / 4
    EXPECT_EQ(dialog.AverageMassLabel()->text(), "Average mass: 32.27");
    EXPECT_EQ(dialog.PlottedSpectrum().GetPeakCount(), 4 * 3) << "each letter makes its peaks";
}

// The ladder and its companion are drawn whatever the series; each box adds its own peaks.
TEST_F(SequenceCalcTest, EachSeriesBoxAddsItsPeaksToTheLadder) {
    ASSERT_TRUE(server_->ok());
    CSequenceCalcDlg dialog(nullptr);
    dialog.Create(nullptr);
    dialog.show();
    // GA, monoisotopic: the ladder 58.0292886 and 129.0664022 with their companions 1.0 below;
    // the B peaks one H above the ladder.
    const double ladder[] = {58.0292886, 57.0292886, 129.0664022, 128.0664022};
    const double bPeaks[] = {59.0371136, 130.0742272};
    const auto count = [&dialog](const auto& masses) {
        int found = 0;
        for (const double m : masses)
            for (const auto& p : dialog.PlottedSpectrum().peaks)
                if (std::abs(p.dPosition - m) < 1e-6) ++found;
        return found;
    };
    const struct {
        bool a, b, y;
        int peaks;
    } cases[] = {{false, true, true, 8}, {false, false, true, 6}, {true, false, false, 6},
                 {true, true, false, 8}, {true, true, true, 10},  {false, false, false, 4}};
    for (const auto& c : cases) {
        Choose(dialog, "GA", true, c.a, c.b, c.y);
        dialog.OnUpdate();
        EXPECT_EQ(dialog.PlottedSpectrum().GetPeakCount(), c.peaks) << c.a << c.b << c.y;
        EXPECT_EQ(count(ladder), 4) << c.a << c.b << c.y;
        EXPECT_EQ(count(bPeaks), c.b ? 2 : 0) << c.a << c.b << c.y;
        EXPECT_EQ(dialog.WeightLabel()->text(), "Weight: 147.08");
        std::int32_t valid = 0;
        dialog.Control()->Call(&ZAR_PLOTLib::ISpec::get_DataValid, &valid);
        EXPECT_EQ(valid, 1) << c.a << c.b << c.y;
    }
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(SequenceCalcTest, ToolsCommandKeepsOneCalculator) {
    ASSERT_TRUE(server_->ok());
    RegisterPepmapViews();
    CZarDoc doc;
    auto frame = std::make_unique<CMainFrame>(&doc);
    frame->show();
    doc.OnNewDocument();
    frame->UpdateCommandUI();
    QAction* calculator = frame->Action(ID_TOOLS_SEQUENCE_CALCULATOR);
    QAction* editor = frame->Action(ID_TOOLS_SEQUENCE_EDITOR);
    ASSERT_TRUE(calculator && editor);
    EXPECT_TRUE(calculator->isEnabled());
    EXPECT_TRUE(editor->isEnabled());
    calculator->trigger();
    auto* first = frame->findChild<CSequenceCalcDlg*>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    first->SequenceEdit()->setText("LVNELTEFAK");
    first->reject();  // Close hides it
    EXPECT_FALSE(first->isVisible());
    calculator->trigger();
    EXPECT_EQ(frame->findChildren<CSequenceCalcDlg*>().size(), 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->SequenceEdit()->text(), "LVNELTEFAK");
    frame.reset();
    UnregisterFrameCommand(ID_TOOLS_SEQUENCE_EDITOR);
    UnregisterFrameCommand(ID_TOOLS_SEQUENCE_CALCULATOR);
}

TEST(RegisterPepmapViews, ThePaneAndTheSequenceToolsAnswer) {
    RegisterPepmapViews();
    EXPECT_TRUE(IsViewClassRegistered("CPepmapView"));
    EXPECT_TRUE(HasFrameCommand(ID_TOOLS_SEQUENCE_EDITOR));
    EXPECT_TRUE(HasFrameCommand(ID_TOOLS_SEQUENCE_CALCULATOR));
    UnregisterFrameCommand(ID_TOOLS_SEQUENCE_EDITOR);
    UnregisterFrameCommand(ID_TOOLS_SEQUENCE_CALCULATOR);
}
