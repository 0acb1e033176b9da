#pragma once
// The folder picker: the folders of one folder, a path box that completes typed folder names,
// Up, New Folder, Choose and Cancel. A folder's entries are read on a worker and only its
// folders kept, so that a results folder of hundreds of thousands of files neither holds the
// window nor fills the memory with its files: the window lists and completes folders alone.

#include "platform/messages/WindowWorker.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QCompleter;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

namespace zar {

// The folders in `folder` (names, hidden ones left out), in the order people count; read with
// the entries' types as the folder gives them, so that its files are never looked at one by one.
// Empty when it cannot be read or `cancel` was set.
QStringList ListFolders(const QString& folder, const std::atomic<bool>* cancel = nullptr);

class CFolderPickerDlg : public QDialog {
    Q_OBJECT
  public:
    CFolderPickerDlg(QWidget* parent, const QString& title, const QString& start);
    ~CFolderPickerDlg() override;

    // The folder whose folders are listed.
    QString CurrentFolder() const { return current_; }
    void SetCurrentFolder(const QString& folder);
    // What Choose takes: the folder the path box names (typed, or picked in the list), else the
    // folder listed.
    QString ChosenFolder() const;

    QLineEdit* PathEdit() const { return path_; }
    QListView* FolderList() const { return list_; }
    QPushButton* ChooseButton() const { return choose_; }
    QCompleter* Completer() const { return completer_; }
    // For checks: whether the current folder's listing has come, and what the list and the
    // completer hold.
    bool IsListed() const { return listed_; }
    QStringList ListedFolders() const;
    QStringList CompletionFolders() const;

  public slots:
    void accept() override;  // Choose

  private:
    // Lists `folder` on a worker, then calls done with its folders on the window's thread; a
    // listing asked for later replaces one still running.
    void listLater(std::unique_ptr<CWindowWorker>& worker, const QString& folder,
                   std::function<void(const QStringList&)> done);
    void completeFor(const QString& typed);
    void makeFolder();

    QString current_;
    QLineEdit* path_;
    QListView* list_;
    QStringListModel* folders_;
    QStringListModel* completions_;
    QCompleter* completer_;
    QPushButton* choose_;
    bool listed_ = false;
    QString completing_;  // the folder the completer lists
    std::unique_ptr<CWindowWorker> listing_;
    std::unique_ptr<CWindowWorker> completionWorker_;
};

}  // namespace zar
