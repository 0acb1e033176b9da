#pragma once
// The removal of a folder's old result files (".dta", ".out") before a run writes its own. It is
// work for a worker: in that folder only, through the descriptor of the folder the run holds (a
// folder renamed or replaced meanwhile is not followed), in one sweep by the names read from that
// descriptor, file by file, so that a Cancel stops it between two files and leaves the rest where
// they were; what was removed and what is left is told. Only regular files go (and a link, as the
// link it is, never what it leads to): a folder, a pipe, a socket or a device at such a name is no
// file of the program's and stays.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace zar {

class CWindowWorker;

struct ResultFileRemoval {
    int found = 0;  // files whose names matched
    int removed = 0;
    QStringList failed;  // names that could not be removed
    bool cancelled = false;
    QString error;  // the folder could not be read at all

    int Left() const { return found - removed; }
};

// Removes the files of the open folder `folder` (a descriptor the caller keeps) whose names end
// with one of the suffixes (".dta"), in any case. cancel is looked at between two files;
// progress(done, found) is told as the work goes.
ResultFileRemoval RemoveResultFiles(int folder, const QStringList& suffixes,
                                    const std::atomic<bool>* cancel,
                                    const std::function<void(int done, int found)>& progress = {});
// The same in the folder at `folder`, opened here.
ResultFileRemoval RemoveResultFiles(const QString& folder, const QStringList& suffixes,
                                    const std::atomic<bool>* cancel,
                                    const std::function<void(int done, int found)>& progress = {});

// How many files of the folder such a removal would take (0 when the folder cannot be read).
int CountResultFiles(int folder, const QStringList& suffixes);
int CountResultFiles(const QString& folder, const QStringList& suffixes);

// What a run leaves in its folder, shown as `path`: "<path> now holds 3 .dta files (all new) and
// no .out files."; fresh: how many of the .dta files the run made (-1: not said).
QString FolderHoldsText(const QString& path, int dta, int fresh, int out);

// What the progress window shows while files go: "Removing old result files: 200 of 6000".
QString RemovalProgressText(int done, int found);
// What the user is told about files that could not be removed (the first ten named).
QString RemovalFailureText(const QString& folder, const QStringList& failed);
// What the user is told when a Cancel stopped the removal: how many went and how many are
// still in the folder. what: the step that was cancelled ("Start Search").
QString RemovalStoppedText(const QString& what, const QString& folder,
                           const ResultFileRemoval& removal);

// The removal behind a window: the work runs on a worker, its progress is told as it goes, its
// end on the window's thread.
class CResultFileRemover : public QObject {
    Q_OBJECT
  public:
    // folder: a descriptor of the folder, the work's own for as long as it runs.
    using Work = std::function<ResultFileRemoval(
        int folder, const QStringList& suffixes, const std::atomic<bool>* cancel,
        const std::function<void(int done, int found)>& progress)>;

    explicit CResultFileRemover(QObject* parent = nullptr);
    // A removal still running is cancelled and let go.
    ~CResultFileRemover() override;

    // How the files are removed (RemoveResultFiles); tests stop it partway.
    void SetWork(Work work) { work_ = std::move(work); }
    // Removes in the open folder `folder` (the caller's descriptor, copied for the work), shown
    // as `path`.
    void Start(int folder, const QString& path, const QStringList& suffixes);
    void Cancel();
    bool IsRunning() const { return running_; }
    QString Folder() const { return folder_; }

  signals:
    // What the window shows: the text when not empty, the percent when not negative.
    void Progress(const QString& text, int percent);
    void Ended(const zar::ResultFileRemoval& removal);

  private:
    Work work_;
    QPointer<CWindowWorker> worker_;
    QString folder_;
    bool running_ = false;
};

}  // namespace zar
