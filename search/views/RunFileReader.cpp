#include "search/views/RunFileReader.h"

#include "document/hub/ZarDoc.h"
#include "platform/rawfile/VRawfile.h"

#include <QFileInfo>

namespace zar {

VRawfile* RunFileReader(const QString& path, std::unique_ptr<VRawfile>& own) {
    if (path.isEmpty()) return nullptr;
    if (CZarDoc* doc = CZarDoc::GetDoc()) {
        VRawfile* reader = doc->GetRawFile();
        if (reader && reader->isOpen() && QFileInfo(reader->fileName()) == QFileInfo(path))
            return reader;
    }
    if (!own) own = std::make_unique<VRawfile>();
    if (own->isOpen() && QFileInfo(own->fileName()) == QFileInfo(path)) return own.get();
    return own->open(path) ? own.get() : nullptr;
}

std::optional<RunSpan> ReadRunSpan(VRawfile& reader) {
    if (!reader.isOpen() || reader.numSpectra() <= 0) return std::nullopt;
    return RunSpan{reader.lowMass(), reader.highMass(), reader.firstScan(), reader.lastScan()};
}

}  // namespace zar
