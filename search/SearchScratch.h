#pragma once
// The scratch folder of one search ("sorvex27-XXXXXX" in the folder it searches, for the
// engine's input and output). Whoever starts the search program makes it and hands it to the
// program (kSearchScratchVariable), which keeps it; its maker removes it once every process of
// the search has gone, through the descriptor it made it with (CMadeFolder): what the folder
// holds goes, the folder itself only while its name still leads to it. A folder whose maker was
// killed is removed from its record only while it is still the very folder that was made (its
// device, inode and birth): whatever has taken its name meanwhile is left alone, and nothing is
// followed out of it.

#include "platform/core/FileSave.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zar {

// Names the folder where the search program keeps its engine's input and output.
inline constexpr const char* kSearchScratchVariable = "ZAR_COMET_WORK_DIR";
// The name of a scratch folder, its "XXXXXX" made random.
inline constexpr const char* kSearchScratchPattern = "sorvex27-XXXXXX";

class CMadeFolder;

struct SearchScratch {
    QString path;
    FileIdentity identity;
    // The folder as its maker holds it, in the process that made it (copies share it); none in
    // a scratch read back from its record.
    std::shared_ptr<CMadeFolder> made;

    bool IsNull() const { return path.isEmpty(); }
    // As bytes that read back whatever the path holds (a newline too), and back.
    QByteArray ToRecord() const;
    static SearchScratch FromRecord(const QByteArray& record);
};

// Makes a new scratch folder in resultsFolder, for this user alone; null with the reason.
SearchScratch MakeSearchScratch(const QString& resultsFolder, QString* why);
// The same in the open folder `resultsFolder` (a search's held folder), shown as `path`.
SearchScratch MakeSearchScratch(int resultsFolder, const QString& path, QString* why);

// The folder the program was started in (a relative engine folder the user names is taken from
// it, whatever folder the program works in afterwards); the current folder until it is recorded.
void RecordProgramStartFolder(const QString& folder);
QString ProgramStartFolder();

// Removes the scratch folder and what it holds: through its maker's descriptor where this
// process made it, else while it is still the folder that was made; true when it is gone (or was
// never there), false with the reason. Work for a worker thread: the folder holds the run's
// spectra and the engine's results. One removal of a scratch at a time.
bool RemoveSearchScratch(const SearchScratch& scratch, QString* why);

// The record of a scratch folder that its maker keeps while the folder is its own: a file of
// the user's own temporary folder holding the folder's identity, locked (flock) by the maker.
// A maker that is killed leaves it; the folder it names is then removed by the next search into
// its results folder or at the next start of the program (RemoveLeftSearchScratches), once no
// search holds that folder's lock any more, and only while it is still the folder that was made.
class CScratchRecord {
  public:
    CScratchRecord() = default;
    // Lets go of the record's lock; the record itself stays, to be swept.
    ~CScratchRecord();
    CScratchRecord(const CScratchRecord&) = delete;
    CScratchRecord& operator=(const CScratchRecord&) = delete;

    // Records the folder, locked for this maker; false with the reason. The record is whole
    // and locked before it takes the name a sweep looks for.
    bool Keep(const SearchScratch& scratch, QString* why);
    // The folder is gone: so is its record.
    void Forget();
    bool IsKept() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    QString path_;
};

// Removes the scratch folders recorded by makers that are gone (their records' locks free) and
// whose results folder no search holds: with `folder`, those of that results folder only, whose
// lock the caller holds; else every one recorded, each results folder locked while its scratch
// folder goes. What is removed, and what is left for want of proof, is written to the log.
// Returns the number removed. Work for a worker thread.
int RemoveLeftSearchScratches(const QString& folder = QString());

}  // namespace zar
