// The folder picker every Browse button opens: where it starts, a typed folder taken by one press
// of Choose, and a folder of many files shown without reading them.

#include "gui/Shell.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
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

// A results folder holds a .dta and a .out file per spectrum, 100,000 and more: the picker
// names the type of each file from its name, for reading every file to learn its type held the
// window for half a minute. A .dta file that starts like a PDF document is no PDF document to it.
TEST(FolderPickerTest, FilesAreTypedByTheirNamesNotRead) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("run.0525.0525.3.dta")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
    file.close();
    QString type;
    OnPicker([&type, &file](QFileDialog* dialog) {
        if (const QAbstractFileIconProvider* icons = dialog->iconProvider())
            type = icons->type(QFileInfo(file.fileName()));
        dialog->reject();
    });
    ChooseFolder(nullptr, QStringLiteral("Select Results Directory"), dir.path());
    EXPECT_FALSE(type.isEmpty());
    EXPECT_FALSE(type.contains(QStringLiteral("PDF"), Qt::CaseInsensitive)) << type.toStdString();
}
