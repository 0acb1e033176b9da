/*
 * Finds a raw-file reader for a run. It uses the document's reader when that reader already has
 * the same file open, else a reader the caller owns, which is reused or opened. On top of this, it
 * checks a run for MS data and reads its mass and scan span.
 */
#include "search/views/RunFileReader.h"

#include "document/hub/ZarDoc.h"
#include "platform/core/MessageBox.h"
#include "platform/rawfile/VRawfile.h"
#include "spectrumviews/RawFileMessages.h"

#include <QFileInfo>

namespace zar {

VRawfile* RunFileReader(const QString& path, std::unique_ptr<VRawfile>& own) {
    if (path.isEmpty()) return nullptr;
    if (CZarDoc* doc = CZarDoc::GetDoc()) {
        VRawfile* reader = doc->GetRawFile();
        // QFileInfo equality compares the files' paths rather than the raw strings, so different
        // spellings of one path can still match.
        if (reader && reader->isOpen() && QFileInfo(reader->fileName()) == QFileInfo(path))
            return reader;
    }
    // The caller's reader is created on first need and kept for later calls. The file is reopened
    // only when that reader holds a different one.
    if (!own) own = std::make_unique<VRawfile>();
    if (own->isOpen() && QFileInfo(own->fileName()) == QFileInfo(path)) return own.get();
    return own->open(path) ? own.get() : nullptr;
}

VRawfile* OpenRunForMsData(QString& path, std::unique_ptr<VRawfile>& own) {
    VRawfile* reader = RunFileReader(path, own);
    if (!reader) {
        path.clear();
        // own can still be null here when path was empty, and the failure text then gets no error
        // detail.
        ZarMessageBox(RawFileOpenFailedText(own ? own->lastError() : QString()), MB_OK);
        return nullptr;
    }
    // A run whose MS controller cannot be selected is reported as holding no MS data, and its path
    // is cleared.
    if (!reader->setCurrentController(0, 1)) {
        path.clear();
        ZarMessageBox(QString::fromLatin1(kRawFileNoMSDataText), MB_OK);
        return nullptr;
    }
    return reader;
}

std::optional<RunSpan> ReadRunSpan(VRawfile& reader) {
    // Without spectra there is no span, and the caller keeps the RunSpan fallbacks.
    if (!reader.isOpen() || reader.numSpectra() <= 0) return std::nullopt;
    return RunSpan{reader.lowMass(), reader.highMass(), reader.firstScan(), reader.lastScan()};
}

}  // namespace zar
