// The folder picker every Browse button opens: where it starts, a typed folder taken by one press
// of Choose, a folder of many files listed and completed by its folders alone, read on a worker;
// and the file pickers beside it, which name files by their names without reading them, set up
// as their callers ask.

#include "platform/gui/FolderPicker.h"
#include "platform/gui/Shell.h"

#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace zar;

namespace {

// Runs `act` on the picker (a file dialog or the folder picker) once it shows; gives up after
// some seconds.
template <class Picker>
void OnPickerOf(std::function<void(Picker*)> act, int triesLeft = 250) {
    QTimer::singleShot(20, [act = std::move(act), triesLeft]() mutable {
        if (auto* dialog = qobject_cast<Picker*>(QApplication::activeModalWidget())) {
            act(dialog);
            return;
        }
        if (triesLeft > 0) OnPickerOf<Picker>(std::move(act), triesLeft - 1);
    });
}
void OnPicker(std::function<void(QFileDialog*)> act) {
    OnPickerOf<QFileDialog>(std::move(act));
}
void OnFolderPicker(std::function<void(CFolderPickerDlg*)> act) {
    OnPickerOf<CFolderPickerDlg>(std::move(act));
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
    QString title;
    bool labelLeadsToThePath = false;
    OnFolderPicker([&](CFolderPickerDlg* dialog) {
        shown = dialog->CurrentFolder();
        title = dialog->windowTitle();
        // Alt+F reaches the path box: without its buddy the label showed "&Folder:" as written.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("&Folder:"))
                labelLeadsToThePath = qobject_cast<QLineEdit*>(label->buddy()) != nullptr;
        dialog->reject();
    });
    EXPECT_TRUE(ChooseFolder(nullptr, QStringLiteral("Database Directory"), dir.path()).isEmpty());
    EXPECT_EQ(shown, dir.path());
    EXPECT_EQ(title, QStringLiteral("Database Directory"));
    EXPECT_TRUE(labelLeadsToThePath);
}

// A folder picked in the list, or entered with a double click, is the one Choose takes.
TEST(FolderPickerTest, AFolderPickedInTheListIsChosen) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("runs/day1")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("results")));
    OnFolderPicker([&](CFolderPickerDlg* dialog) {
        ASSERT_TRUE(zartest::WaitFor([&] { return dialog->IsListed(); }));
        EXPECT_EQ(dialog->ListedFolders(), (QStringList{"results", "runs"}));
        QListView* list = dialog->FolderList();
        // Into runs, then day1 picked.
        emit list->activated(list->model()->index(1, 0));
        ASSERT_TRUE(zartest::WaitFor([&] { return dialog->IsListed(); }));
        EXPECT_EQ(dialog->CurrentFolder(), dir.filePath(QStringLiteral("runs")));
        list->setCurrentIndex(list->model()->index(0, 0));
        dialog->ChooseButton()->click();
    });
    EXPECT_EQ(ChooseFolder(nullptr, QStringLiteral("Results Directory"), dir.path()),
              dir.filePath(QStringLiteral("runs/day1")));
}

TEST(FolderPickerTest, ATypedFolderIsTakenByOnePressOfChoose) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("results/run7")));
    const QString typed = dir.filePath(QStringLiteral("results/run7"));
    bool stillOpen = false;
    OnFolderPicker([&](CFolderPickerDlg* dialog) {
        QLineEdit* edit = dialog->PathEdit();
        QApplication::setActiveWindow(dialog);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, typed);
        QApplication::processEvents();
        // The press reaches the dialog as the window system brings it, past any open popup.
        QAbstractButton* choose = dialog->ChooseButton();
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

// A results folder holds a .dta and a .out file per spectrum, 100,000 and more: the folder
// picker keeps of it its folders alone, read on a worker, in its list and in the completions of
// a typed path, where a list of every file held the window for a second and took 300 MB.
TEST(FolderPickerTest, AFolderOfManyFilesIsListedAndCompletedByItsFoldersAlone) {
    QTemporaryDir dir;
    const QString results = dir.filePath(QStringLiteral("results"));
    ASSERT_TRUE(QDir().mkpath(results + QStringLiteral("/run 10")));
    ASSERT_TRUE(QDir().mkpath(results + QStringLiteral("/run 9")));
    ASSERT_TRUE(QDir().mkpath(results + QStringLiteral("/.hidden")));
    for (int i = 0; i < 20000; ++i)
        QFile(results + QStringLiteral("/run.%1.%1.2.out").arg(i, 5, 10, QLatin1Char('0')))
            .open(QIODevice::WriteOnly);
    ASSERT_TRUE(
        QFile::link(results + QStringLiteral("/run 9"), results + QStringLiteral("/latest")));
    EXPECT_EQ(ListFolders(results), (QStringList{"latest", "run 9", "run 10"}))
        << "folders and links to folders, hidden ones left out, numbers in order";
    std::atomic<bool> cancelled{true};
    EXPECT_TRUE(ListFolders(results, &cancelled).isEmpty());

    OnFolderPicker([&](CFolderPickerDlg* dialog) {
        ASSERT_TRUE(zartest::WaitFor([&] { return dialog->IsListed(); }));
        EXPECT_EQ(dialog->ListedFolders(), (QStringList{"latest", "run 9", "run 10"}));
        // Typing its path: the completer offers its folders, none of its files.
        QLineEdit* edit = dialog->PathEdit();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, results + QStringLiteral("/r"));
        ASSERT_TRUE(zartest::WaitFor([&] { return !dialog->CompletionFolders().isEmpty(); }));
        EXPECT_EQ(dialog->CompletionFolders(),
                  (QStringList{results + "/latest", results + "/run 9", results + "/run 10"}));
        dialog->reject();
    });
    EXPECT_TRUE(
        ChooseFolder(nullptr, QStringLiteral("Select Results Directory"), results).isEmpty());
}

// What Choose finds no folder at: said, and the picker stays.
TEST(FolderPickerTest, ATypedPathThatIsNoFolderIsRefusedByName) {
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no-such-folder"));
    bool stayed = false;
    OnFolderPicker([&](CFolderPickerDlg* dialog) {
        dialog->PathEdit()->setText(missing);
        dialog->ChooseButton()->click();
        stayed = dialog->isVisible();
        dialog->reject();
    });
    EXPECT_TRUE(ChooseFolder(nullptr, QStringLiteral("Results Directory"), dir.path()).isEmpty());
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("\"%1\" is not a folder.").arg(missing));
}

// The file pickers name the type of each file from its name, for reading every file to learn its
// type held the window for half a minute. A .dta file that starts like a PDF document is no PDF
// document to them.
TEST(FolderPickerTest, FilesAreTypedByTheirNamesNotRead) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("run.0525.0525.3.dta")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
    file.close();
    const QString all = QStringLiteral("All Files (*)");
    const struct {
        const char* picker;
        std::function<QString()> show;
    } pickers[] = {
        {"open", [&] { return ChooseFileToOpen(nullptr, QString(), dir.path(), all); }},
        {"save", [&] { return ChooseFileToSave(nullptr, QString(), dir.path(), all); }},
    };
    for (const auto& p : pickers) {
        QString type;
        OnPicker([&type, &file](QFileDialog* dialog) {
            if (const QAbstractFileIconProvider* icons = dialog->iconProvider())
                type = icons->type(QFileInfo(file.fileName()));
            dialog->reject();
        });
        EXPECT_TRUE(p.show().isEmpty()) << p.picker;
        EXPECT_EQ(type, QStringLiteral("dta File")) << p.picker << ": " << type.toStdString();
    }
}

// The file pickers keep what each caller asks of the dialog: its title, where it starts and the
// file it proposes, its filters, whether it may change the folder, whether it asks before
// overwriting, and the suffix a typed name gets.
TEST(FolderPickerTest, FilePickersAreSetUpAsAsked) {
    QTemporaryDir dir;
    const QString fasta = dir.filePath(QStringLiteral("proteins.fasta"));
    ASSERT_TRUE(QFile(fasta).open(QIODevice::WriteOnly));
    const QString pep = dir.filePath(QStringLiteral("sequence.pep"));
    const QStringList databases{QStringLiteral("Database Files (*.fasta)"),
                                QStringLiteral("All Files (*)")};
    struct Seen {
        QString title;
        QString folder;
        QString proposed;
        QStringList filters;
        bool saves = false;
        bool existingOnly = false;
        bool readOnly = false;
        bool asksBeforeOverwriting = false;
        QString suffix;
        bool operator==(const Seen&) const = default;
    };
    const struct {
        const char* picker;
        std::function<QString()> show;
        QString typed;
        QString chosen;
        Seen expected;
    } cases[] = {
        {"open, read-only",
         [&] {
             return ChooseFileToOpen(nullptr, QStringLiteral("Browse for Database"), dir.path(),
                                     databases.join(QStringLiteral(";;")),
                                     FilePickerOption::ReadOnly);
         },
         fasta,
         fasta,
         {QStringLiteral("Browse for Database"), dir.path(), QString(), databases, false, true,
          true, true, QString()}},
        {"save, a suffix for a typed name",
         [&] {
             return ChooseFileToSave(nullptr, QStringLiteral("Save"),
                                     dir.filePath(QStringLiteral("sequence")),
                                     QStringLiteral("Sequence file (*.pep)"),
                                     FilePickerOption::None, QStringLiteral("pep"));
         },
         QStringLiteral("sequence"),
         pep,
         {QStringLiteral("Save"),
          dir.path(),
          dir.filePath(QStringLiteral("sequence.pep")),
          {QStringLiteral("Sequence file (*.pep)")},
          true,
          false,
          false,
          true,
          QStringLiteral("pep")}},
        {"save over a file without asking",
         [&] {
             return ChooseFileToSave(nullptr, QString(), fasta,
                                     databases.join(QStringLiteral(";;")),
                                     FilePickerOption::NoOverwriteQuestion);
         },
         fasta,
         fasta,
         {QString(), dir.path(), fasta, databases, true, false, false, false, QString()}},
    };
    for (const auto& c : cases) {
        Seen seen;
        OnPicker([&seen, &c](QFileDialog* dialog) {
            seen = {dialog->windowTitle(),
                    dialog->directory().absolutePath(),
                    dialog->selectedFiles().value(0),
                    dialog->nameFilters(),
                    dialog->acceptMode() == QFileDialog::AcceptSave,
                    dialog->fileMode() == QFileDialog::ExistingFile,
                    dialog->testOption(QFileDialog::ReadOnly),
                    !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                    dialog->defaultSuffix()};
            if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
            dialog->selectFile(c.typed);
            static_cast<QDialog*>(dialog)->accept();
        });
        const QString chosen = c.show();
        Seen expected = c.expected;
        if (!expected.saves) expected.proposed = seen.proposed;     // nothing proposed to open
        if (expected.title.isEmpty()) expected.title = seen.title;  // Qt's own
        EXPECT_TRUE(seen == expected)
            << c.picker << ": " << seen.title.toStdString() << " | " << seen.folder.toStdString()
            << " | " << seen.proposed.toStdString() << " | " << seen.filters.join('|').toStdString()
            << " | " << seen.saves << seen.existingOnly << seen.readOnly
            << seen.asksBeforeOverwriting << " | " << seen.suffix.toStdString();
        EXPECT_EQ(chosen, c.chosen) << c.picker;
    }
}
