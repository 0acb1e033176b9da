// The folder picker every Browse button opens: where it starts, and a typed folder taken by one
// press of Choose.

#include "gui/Shell.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace zar;

namespace {

// Runs `act` on the picker once it shows; gives up (rejecting it) after some seconds.
void OnPicker(std::function<void(QFileDialog*)> act, int triesLeft = 250) {
    QTimer::singleShot(20, [act = std::move(act), triesLeft]() mutable {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            act(dialog);
            return;
        }
        if (triesLeft > 0) OnPicker(std::move(act), triesLeft - 1);
    });
}

}  // namespace

TEST(FolderPickerTest, ItStartsAtTheNearestFolderThatExists) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("runs/day1")));
    const QString runs = dir.filePath(QStringLiteral("runs"));
    const struct {
        QString start;
        QString expected;
    } cases[] = {
        {dir.filePath(QStringLiteral("runs/day1")), dir.filePath(QStringLiteral("runs/day1"))},
        {runs + QStringLiteral("/day2/results"), runs},  // not made yet: the folder above it
        {runs + QStringLiteral("/"), runs},
        {QString(), QDir::homePath()},
        {QStringLiteral("   "), QDir::homePath()},
        {QStringLiteral("/"), QDir::homePath()},  // nothing of the user's at the root
        {QStringLiteral("/no-such-top/folder"), QDir::homePath()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderPickerStart(c.start), c.expected) << c.start.toStdString();
}

TEST(FolderPickerTest, TheDialogOpensAtTheStartAndCancelGivesNothing) {
    QTemporaryDir dir;
    QString shown;
    OnPicker([&shown](QFileDialog* dialog) {
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    EXPECT_TRUE(ChooseFolder(nullptr, QStringLiteral("Database Directory"), dir.path()).isEmpty());
    EXPECT_EQ(shown, dir.path());
}

TEST(FolderPickerTest, ATypedFolderIsTakenByOnePressOfChoose) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("results/run7")));
    const QString typed = dir.filePath(QStringLiteral("results/run7"));
    bool stillOpen = false;
    OnPicker([&](QFileDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!edit || !buttons) {
            ADD_FAILURE() << "not the dialog of widgets";
            dialog->reject();
            return;
        }
        QApplication::setActiveWindow(dialog);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, typed);
        QApplication::processEvents();
        // The press reaches the dialog as the window system brings it, past any open popup.
        QAbstractButton* choose = buttons->buttons().front();
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) choose = b;
        const QPoint at = choose->mapTo(dialog, choose->rect().center());
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        stillOpen = dialog->isVisible();
        if (stillOpen) dialog->reject();
    });
    const QString chosen = ChooseFolder(nullptr, QStringLiteral("Results Directory"), dir.path());
    EXPECT_FALSE(stillOpen) << "Choose had to be pressed again";
    EXPECT_EQ(QDir(chosen).absolutePath(), typed);
}
