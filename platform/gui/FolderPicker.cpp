/*
 * A folder-choosing dialog. A path box sits above a list of the current folder's subfolders, with
 * Up and New Folder buttons and Choose and Cancel. Each listing goes through ListFolders on a
 * CWindowWorker, and the worker's ended signal hands the names back. One worker fills the list for
 * current_. A second lists the folder of the text typed so far, and those paths feed the path
 * box's inline completer. Choose resolves the box's text against current_ and closes only on an
 * existing folder.
 */
#include "platform/gui/FolderPicker.h"

#include "platform/core/MessageBox.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace zar {

namespace {

// Names in the order people count: runs of digits compare as numbers ("run 9" before "run 10"),
// the rest without regard to case.
bool CountedBefore(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // When both sides stand at a digit, the whole runs compare as numbers: "run 9" against
        // "run 10" gives runs of length 1 and 2, so "run 9" comes first.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Leading zeros aside, the longer run is the larger number.
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a[si] == QLatin1Char('0')) ++si;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0')) ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj;
            for (qsizetype k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k];
            i = ei;
            j = ej;
            continue;
        }
        // Other characters compare after case folding, so "Alpha" and "alpha" tie here.
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // A name that runs out first sorts first. Names that tie in every step (such as "A" and "a",
    // or "07" and "7") fall back to QString's exact order, which gives the sort a strict order.
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
}

}  // namespace

QStringList ListFolders(const QString& folder, const std::atomic<bool>* cancel) {
    QStringList names;
    const QByteArray path = QFile::encodeName(folder);
    // A folder that cannot be opened (missing, or not readable) yields an empty list.
    DIR* dir = ::opendir(path.constData());
    if (!dir) return names;
    int seen = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // The cancel flag is only read once every 4096 entries, so a huge folder stops at most
        // that many entries late.
        if (++seen % 4096 == 0 && cancel && cancel->load()) break;
        if (entry->d_name[0] == '.') continue;  // ".", ".." and hidden folders
        bool folderEntry = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link, or a file system that does not say: asked of that entry alone.
            struct stat st {};
            const QByteArray full = path + '/' + entry->d_name;
            // stat follows links, so a link to a folder is listed. A broken link fails stat and is
            // left out.
            folderEntry = ::stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (folderEntry) names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    // A cancelled listing returns nothing, even when the loop had already finished.
    if (cancel && cancel->load()) return {};
    std::sort(names.begin(), names.end(), CountedBefore);
    return names;
}

namespace {

QString JoinFolder(const QString& folder, const QString& name) {
    // cleanPath collapses doubled slashes and "..", so "/" joined with "data" gives "/data" and
    // not "//data".
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

}  // namespace

CFolderPickerDlg::CFolderPickerDlg(QWidget* parent, const QString& title, const QString& start)
    : QDialog(parent) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("FolderPicker"));
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("folderEdit"));
    auto* up = new QPushButton(QStringLiteral("&Up"), this);
    auto* make = new QPushButton(QStringLiteral("&New Folder..."), this);
    list_ = new QListView(this);
    folders_ = new QStringListModel(this);
    list_->setModel(folders_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setUniformItemSizes(true);
    completions_ = new QStringListModel(this);
    completer_ = new QCompleter(completions_, this);
    // The path box completes a typed path in place: a list of completions would take the next
    // click for closing itself, so that Choose had to be pressed twice.
    completer_->setCompletionMode(QCompleter::InlineCompletion);
    completer_->setCaseSensitivity(Qt::CaseSensitive);
    path_->setCompleter(completer_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    choose_ = buttons->addButton(QStringLiteral("&Choose"), QDialogButtonBox::AcceptRole);
    choose_->setDefault(true);

    auto* row = new QHBoxLayout;
    // The label's mnemonic shows, and takes the focus to the path box, only with its buddy.
    auto* label = new QLabel(QStringLiteral("&Folder:"), this);
    label->setBuddy(path_);
    row->addWidget(label);
    row->addWidget(path_, 1);
    row->addWidget(up);
    row->addWidget(make);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    resize(560, 420);

    connect(buttons, &QDialogButtonBox::accepted, this, &CFolderPickerDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFolderPickerDlg::reject);
    connect(up, &QPushButton::clicked, this, [this] {
        // absolutePath of the root is the root itself, so Up at "/" does nothing.
        const QString above = QFileInfo(current_).absolutePath();
        if (above != current_) SetCurrentFolder(above);
    });
    connect(make, &QPushButton::clicked, this, &CFolderPickerDlg::makeFolder);
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
        SetCurrentFolder(JoinFolder(current_, index.data().toString()));
    });
    // Moving through the list shows each subfolder's full path in the box, so Choose takes it
    // without opening it.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid()) path_->setText(JoinFolder(current_, index.data().toString()));
            });
    connect(path_, &QLineEdit::textEdited, this, &CFolderPickerDlg::completeFor);
    SetCurrentFolder(start);
    path_->setFocus();
}

CFolderPickerDlg::~CFolderPickerDlg() = default;

void CFolderPickerDlg::listLater(std::unique_ptr<CWindowWorker>& worker, const QString& folder,
                                 std::function<void(const QStringList&)> done) {
    // A listing still running for another folder is let go.
    worker = std::make_unique<CWindowWorker>();
    // The names are shared between the task that fills them and the ended handler that reads them,
    // so they live as long as either holds them.
    auto names = std::make_shared<QStringList>();
    connect(worker.get(), &CWindowWorker::ended, this,
            [names, done = std::move(done)] { done(*names); });
    worker->Start(
        [names, folder](WorkerTask& task) { *names = ListFolders(folder, &task.CancelFlag()); });
}

void CFolderPickerDlg::SetCurrentFolder(const QString& folder) {
    // A relative path is resolved against the process's current directory. The list stays empty
    // and listed_ false until this folder's names arrive.
    current_ = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    path_->setText(current_);
    folders_->setStringList({});
    listed_ = false;
    // Starting a new listing replaces listing_, so names from an earlier folder are not delivered
    // here.
    listLater(listing_, current_, [this](const QStringList& names) {
        folders_->setStringList(names);
        listed_ = true;
    });
}

void CFolderPickerDlg::completeFor(const QString& typed) {
    // Only text holding a slash gets completions, from the folder before the last slash. Typing
    // "/home/us" lists "/home", and further letters of "us" start no new listing.
    const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return;
    // A slash at position 0 means the root.
    const QString folder = slash == 0 ? QStringLiteral("/") : typed.left(slash);
    if (folder == completing_) return;
    completing_ = folder;
    completions_->setStringList({});
    listLater(completionWorker_, folder, [this, folder](const QStringList& names) {
        QStringList paths;
        paths.reserve(names.size());
        for (const QString& name : names) paths.append(JoinFolder(folder, name));
        completions_->setStringList(paths);
    });
}

QStringList CFolderPickerDlg::ListedFolders() const {
    return folders_->stringList();
}

QStringList CFolderPickerDlg::CompletionFolders() const {
    return completions_->stringList();
}

QString CFolderPickerDlg::ChosenFolder() const {
    const QString typed = path_->text().trimmed();
    if (typed.isEmpty()) return current_;
    // A relative entry is taken within current_, not the process's directory. For example, "sub"
    // in "/data" gives "/data/sub".
    return QDir::cleanPath(QDir(current_).absoluteFilePath(typed));
}

void CFolderPickerDlg::accept() {
    const QString chosen = ChosenFolder();
    // Choose on anything but an existing folder warns and keeps the dialog open.
    if (!QFileInfo(chosen).isDir()) {
        ZarMessageBox(QStringLiteral("\"%1\" is not a folder.").arg(chosen),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}

void CFolderPickerDlg::makeFolder() {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("New Folder"), QStringLiteral("Name:"),
                              QLineEdit::Normal, QString(), &ok)
            .trimmed();
    if (!ok || name.isEmpty()) return;
    const QString made = JoinFolder(current_, name);
    // A failed mkdir is accepted when the folder exists already, so naming an existing folder just
    // selects it.
    if (!QDir(current_).mkdir(name) && !QFileInfo(made).isDir()) {
        ZarMessageBox(QStringLiteral("The folder \"%1\" cannot be made.").arg(made),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Listing current_ again shows the new folder. The box then names it, so Choose takes it at
    // once.
    SetCurrentFolder(current_);
    path_->setText(made);
}

}  // namespace zar
