// Search results: ".out" files (both loaders and the search-information view) and ".dta"
// spectra with their fragment-ion table.

#include "tests/fuzz/FuzzSupport.h"

#include "databases/DtaIons.h"
#include "databases/DtaSpectrum.h"
#include "databases/SearchInfoReader.h"
#include "document/MassmapResults.h"
#include "document/SorvexResults.h"

#include <algorithm>

namespace zarfuzz {

namespace {

// The two result sets with their readers of bytes within reach, made once: every input starts
// with Initialize(), which leaves nothing of the input before.
class SearchEngineResults : public zar::CSorvexResults {
  public:
    // FinishResults always runs, also after a failed read; hitCount_ is 1 only when ReadOutBytes
    // reports kOutRead. Its result is what FuzzOutFile uses to decide whether the display parse
    // runs.
    bool Read(const QByteArray& bytes, const QString& name) {
        hitCount_ = 0;
        int searchTime = 0;
        if (ReadOutBytes(bytes, name, 0, searchTime) == zar::kOutRead) hitCount_ = 1;
        return FinishResults();
    }
};

// Mirrors SearchEngineResults for the peptide-mapping loader. After the read it rebuilds hit
// positions, sorts the records by the current sortKey_ and the proteins, then unmaps the FASTA
// database. This runs whether or not the read succeeded.
class PeptideMappingResults : public zar::CMassmapResults {
  public:
    void Read(const QByteArray& bytes, const QString& name) {
        hitCount_ = 0;
        int searchTime = 0;
        if (ReadMassmapOutBytes(bytes, directory_, name, 0, searchTime) == zar::kOutRead)
            hitCount_ = 1;
        RebuildHitPositions();
        SortHitRecords(sortKey_);
        SortProteins(proteins_, false);
        UnmapFastaDatabase();
    }
};

}  // namespace

int FuzzOutFile(const std::uint8_t* data, std::size_t size) {
    InitializeFuzzing();
    const QByteArray bytes = InputBytes(data, size);
    const QString name = QStringLiteral("run.0100.0101.2.out");
    const QString raw = QStringLiteral("/nonexistent/run.raw");
    // Databases that an input names are looked for in an empty folder.
    static const QString folder = EmptyFolder(QStringLiteral("out"));
    // One loader of each kind lives for the whole process. The directory and raw-file path are set
    // again for every input before Initialize() runs.
    static SearchEngineResults searchEngine;
    static PeptideMappingResults peptideMapping;
    searchEngine.SetDirectory(folder);
    peptideMapping.SetDirectory(folder);
    searchEngine.SetRawFilePath(raw);
    // The display parse sees only bytes that the loader read and finished successfully.
    if (searchEngine.Initialize() && searchEngine.Read(bytes, name))
        searchEngine.ParseOutBytesForDisplay(bytes);
    peptideMapping.SetRawFilePath(raw);
    if (peptideMapping.Initialize()) peptideMapping.Read(bytes, name);
    // The same bytes also go through the search-information reader under both header layouts,
    // whichever loader accepted them.
    for (const auto layout :
         {zar::OutHeaderLayout::SearchEngine, zar::OutHeaderLayout::PeptideMapping}) {
        zar::SearchInfoText info;
        zar::ReadSearchInfoBytes(bytes, layout, info);
    }
    return 0;
}

namespace {

void UseSpectrum(zar::CDtaSpectrum& spectrum) {
    // A spectrum that fails to prepare gets no ion table. The clamp keeps the charge in 1..3, so
    // an input charge of 0 gives 1 and an input charge of 7 gives 3.
    if (!spectrum.prepare(zar::kBinWidthMonoisotopic)) return;
    const zar::SequenceMassTable masses = zar::SequenceMassTable::For(true);
    zar::CalculateDtaIons(
        QStringLiteral("K.PEPT*IDEKACDM#R.S"), std::clamp(spectrum.charge(), 1, 3),
        zar::kIonSeriesA | zar::kIonSeriesB | zar::kIonSeriesY, masses, {}, spectrum);
}

}  // namespace

int FuzzDtaFile(const std::uint8_t* data, std::size_t size) {
    InitializeFuzzing();
    zar::CDtaSpectrum spectrum;
    // Only a spectrum read with ReadResult::Ok is prepared and used.
    if (spectrum.readBytes(InputBytes(data, size)) == zar::CDtaSpectrum::ReadResult::Ok)
        UseSpectrum(spectrum);
    return 0;
}

int FuzzDtaFileOnDisk(const std::uint8_t* data, std::size_t size) {
    InitializeFuzzing();
    const QString path = WriteInput(QStringLiteral("spectrum.dta"), data, size);
    zar::CDtaSpectrum spectrum;
    // This is the same path as FuzzDtaFile, but the bytes come through the reader's file-opening
    // code.
    if (spectrum.read(path) == zar::CDtaSpectrum::ReadResult::Ok) UseSpectrum(spectrum);
    return 0;
}

}  // namespace zarfuzz
