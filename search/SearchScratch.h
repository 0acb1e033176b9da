#pragma once
// The scratch folder of one search ("sorvex27-XXXXXX" in the folder it searches, for the
// engine's input and output). Whoever starts the search program makes it and hands it to the
// program (kSearchScratchVariable), which keeps it; its maker removes it once every process of
// the search has gone, and only while it is still the very folder that was made (its device and
// inode): whatever has taken its name meanwhile is left alone, and nothing is followed out of it.

#include <QByteArray>
#include <QString>

namespace zar {

// Names the folder where the search program keeps its engine's input and output.
inline constexpr const char* kSearchScratchVariable = "ZAR_COMET_WORK_DIR";

struct SearchScratch {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;

    bool IsNull() const { return path.isEmpty(); }
    // As bytes that read back whatever the path holds (a newline too), and back.
    QByteArray ToRecord() const;
    static SearchScratch FromRecord(const QByteArray& record);
};

// Makes a new scratch folder in resultsFolder, for this user alone; null with the reason.
SearchScratch MakeSearchScratch(const QString& resultsFolder, QString* why);

// Removes the scratch folder and what it holds when it is still the folder that was made; true
// when it is gone (or was never there), false with the reason. Work for a worker thread: the
// folder holds the run's spectra and the engine's results.
bool RemoveSearchScratch(const SearchScratch& scratch, QString* why);

}  // namespace zar
