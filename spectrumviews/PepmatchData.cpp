/*
 * Holds the state of a peptide match against a raw file: a shared or owned reader, the current
 * scan and the file's scan range, an optional result grid, the ion list of the last match with its
 * colour sets, and a window to notify. OpenRawFile must succeed before matchCurrentScan can do
 * anything. CalculateSequenceIons only writes theoretical masses to the grid, while
 * PerformPepmatch builds or extends the ion list, moves each ion onto the strongest nearby peak of
 * the current scan and writes the result. Masses are shown with 13 significant digits.
 */
#include "spectrumviews/PepmatchData.h"

#include "spectrumviews/RawFileMessages.h"

#include "document/ZarMessages.h"
#include "platform/core/Numbers.h"
#include "platform/messages/Messages.h"
#include "platform/rawfile/VRawfile.h"

#include <algorithm>

namespace zar {

namespace {

const char* const kNoSequenceText = "Please enter a sequence";

QString NumberText(double value) {
    return QCFormat("%.13g", value);
}

QString ResidueText(QChar residue) {
    return QStringLiteral(" ") + residue + QStringLiteral(" ");
}

}  // namespace

// A negative count becomes 0; the list is one flat array of residueCount times
// kFragmentSeriesCount ions.
CPepmatchIonList::CPepmatchIonList(int residueCount)
    : ions_(static_cast<size_t>(std::max(residueCount, 0)) * kFragmentSeriesCount),
      residueCount_(std::max(residueCount, 0)) {}

IonSlotMask PepmatchOptions::slotMask() const {
    // Options order -> series slot.
    static constexpr int kSlotOf[kFragmentSeriesCount] = {
        kIonA,         kIonAStar,     kIonAo, kIonB, kIonBStar, kIonBo,    kIonC,  kIonD,
        kIonHInternal, kIonPInternal, kIonW,  kIonX, kIonY,     kIonYStar, kIonYo, kIonZStar};
    IonSlotMask mask{};
    // kSlotOf[k] is the slot of option k, e.g. option 7 sets the kIonD slot; the mask is indexed
    // by slot, not by option.
    for (int k = 0; k < kFragmentSeriesCount; ++k)
        mask[static_cast<size_t>(kSlotOf[k])] = series[static_cast<size_t>(k)] != 0;
    return mask;
}

CPepmatchData::CPepmatchData() = default;
CPepmatchData::~CPepmatchData() = default;

Status CPepmatchData::OpenRawFile(const QString& path, VRawfile* shared) {
    // Reader and scan range are reset first, so a failed open leaves no reader behind.
    reader_ = nullptr;
    firstScan_ = lastScan_ = 0;
    // A shared reader already open on the same path is used instead of opening the file again, and
    // is not owned here.
    if (shared && shared->isOpen() && shared->fileName() == path) {
        reader_ = shared;
    } else {
        if (!ownReader_) ownReader_ = std::make_unique<VRawfile>();
        // The owned reader is created once and reopened only when it is not already open on this
        // path.
        if (!(ownReader_->isOpen() && ownReader_->fileName() == path) && !ownReader_->open(path))
            return Status::Failed(QString::fromLatin1(kRawFileOpenFailedText));
        reader_ = ownReader_.get();
    }
    // If setCurrentController(0, 1) fails or the file has no spectra, the reader is dropped and
    // the file is reported as having no MS data.
    if (!reader_->setCurrentController(0, 1) || reader_->numSpectra() <= 0) {
        reader_ = nullptr;
        return Status::Failed(QString::fromLatin1(kRawFileNoMSDataText));
    }
    firstScan_ = reader_->firstScan();
    lastScan_ = reader_->lastScan();
    return Status::Done();
}

bool CPepmatchData::SetScanFromRetentionTime(double retentionTime) {
    int scan = 0;
    // On failure the current scan is left as it was.
    if (!reader_ || !reader_->retentionTimeToScan(retentionTime, scan)) return false;
    currentScan_ = scan;
    return true;
}

bool CPepmatchData::prepareGrid(const QString& sequence, const FragmentIonTable& table) {
    // Without a grid nothing is written, and false tells CalculateSequenceIons to stop there.
    if (!grid_) return false;
    const int rows = grid_->rowCount();
    const int columns = grid_->columnCount();
    // Clears the data area from cell (1,1), then writes the residue and [M+H]+ columns only where
    // the grid has those columns; a sequence longer than the grid is cut to its rows.
    if (rows >= 1 && columns >= 1) grid_->clearCells(1, 1, rows, columns);
    const int n = std::min(table.residueCount, rows);
    for (int i = 1; i <= n; ++i) {
        if (columns >= kIonGridResidueColumn)
            grid_->setTextCell(i, kIonGridResidueColumn, ResidueText(sequence[i - 1]));
        if (columns >= kIonGridMHColumn)
            grid_->setNumberCell(i, kIonGridMHColumn,
                                 NumberText(table.mh[static_cast<size_t>(i - 1)]), false, 0);
    }
    return true;
}

Status CPepmatchData::CalculateSequenceIons(const QString& sequence, const PepmatchOptions& options,
                                            const ResidueMassShifts& shifts,
                                            const TerminalMassShifts& terminals) {
    if (sequence.isEmpty()) return Status::Failed(QString::fromLatin1(kNoSequenceText));
    // Shifts and terminal modifications enter the masses here; PerformPepmatch builds its model
    // from the mass type alone.
    const FragmentMassModel model(options.monoisotopic != 0, shifts, terminals);
    const FragmentIonTable table = ComputeFragmentIons(sequence, model, options.slotMask());
    // A missing grid is not an error: the masses are computed but not shown.
    if (!prepareGrid(sequence, table)) return Status::Done();
    const int rows = std::min(table.residueCount, grid_->rowCount());
    const int columns = grid_->columnCount();
    for (int i = 1; i <= rows; ++i) {
        for (int slot = 0; slot < kFragmentSeriesCount; ++slot) {
            const double mass = table.ion(i, slot);
            const int column = kIonGridFirstIonColumn + slot;
            // Zero marks a slot that is not produced or not wanted, so its cell stays blank.
            if (mass != 0.0 && column <= columns)
                grid_->setNumberCell(i, column, NumberText(mass), false, 0);
        }
    }
    return Status::Done();
}

void CPepmatchData::fillIon(PepmatchIon& ion, double mass, int slot, int residue1,
                            int internalStart, int colorSet) {
    // Intensity stays 0 until matchCurrentScan finds a peak; the label is prefix and number cut to
    // kMaxIonLabelLength, e.g. prefix "B" and number 3 give "B3".
    ion.mass = mass;
    ion.intensity = 0.0;
    ion.colorSet = colorSet;
    ion.present = 1;
    const int number = IonLabelNumber(slot, residue1, ionList_->residueCount(), internalStart);
    ion.label = QCFormat("%s%d", IonLabelPrefix(slot), number).left(kMaxIonLabelLength);
    ++ionList_->labelledIonCount_;
}

Status CPepmatchData::PerformPepmatch(const QString& sequence, const PepmatchOptions& options) {
    if (sequence.isEmpty()) return Status::Failed(QString::fromLatin1(kNoSequenceText));
    const FragmentMassModel model(options.monoisotopic != 0);
    const FragmentIonTable table = ComputeFragmentIons(sequence, model, options.slotMask());
    const int n = table.residueCount;
    // The grid is cleared and its residue and [M+H]+ columns rewritten even when appending.
    prepareGrid(sequence, table);

    // Appending onto another peptide's ions would label the spectrum with a mixture: only the
    // same sequence appends, and the colour sets stop at the last slot.
    int colorSet = 0;
    // Appending needs the same length and sequence; otherwise a new list replaces the old one and
    // starts again at colour set 0. Each append takes the next set until kMaxColorSets - 1, which
    // is then reused.
    if (options.append && ionList_ && ionList_->residueCount() == n &&
        ionList_->sequence() == sequence) {
        colorSet = std::min(colorSetCount_, kMaxColorSets - 1);
        colorSetCount_ = std::min(colorSetCount_ + 1, kMaxColorSets);
    } else {
        ionList_ = std::make_unique<CPepmatchIonList>(n);
        colorSetCount_ = 1;
    }
    // The set just chosen takes this run's label colour; ions from earlier runs keep theirs.
    labelColors_[static_cast<size_t>(colorSet)] = options.labelColor;

    for (int i = 1; i <= n; ++i) {
        for (int slot = 0; slot < kIonHInternal; ++slot) {
            const double mass = table.ion(i, slot);
            PepmatchIon& ion = ionList_->ion(i, slot);
            // An ion already filled keeps its mass, label and colour set, so an append only adds
            // ions of series newly wanted.
            if (mass != 0.0 && ion.mass == 0.0) fillIon(ion, mass, slot, i, 0, colorSet);
        }
    }
    const int internalSlots[2] = {kIonHInternal, kIonPInternal};
    const int starts[2] = {table.hPosition, table.pPosition};
    for (int which = 0; which < 2; ++which) {
        // The table already holds 0 for an internal series that was not wanted, so the zero test
        // below skips it.
        if (starts[which] == 0) continue;
        const int slot = internalSlots[which];
        for (int i = starts[which]; i <= n; ++i) {
            const double mass = table.ion(i, slot);
            PepmatchIon& ion = ionList_->ion(i, slot);
            if (mass != 0.0 && ion.mass == 0.0)
                fillIon(ion, mass, slot, i, starts[which], colorSet);
        }
    }

    // The threshold option is a percentage, e.g. 5 becomes 0.05 of the base peak; it must be set
    // before matchCurrentScan reads it.
    ionList_->relativeThreshold_ = options.threshold * 0.01;
    matchCurrentScan();

    if (grid_) {
        const int rows = std::min(n, grid_->rowCount());
        const int columns = grid_->columnCount();
        for (int i = 1; i <= rows; ++i) {
            for (int slot = 0; slot < kFragmentSeriesCount; ++slot) {
                const PepmatchIon& ion = ionList_->ion(i, slot);
                const int column = kIonGridFirstIonColumn + slot;
                // Only present ions are written, with true passed for those matched to a peak and
                // the colour of their colour set.
                if (!ion.present || column > columns) continue;
                grid_->setNumberCell(i, column, NumberText(ion.mass), ion.intensity > 0.0,
                                     labelColors_[static_cast<size_t>(ion.colorSet)]);
            }
        }
    }

    // The sequence is stored last, so the next append compares against this run.
    ionList_->sequence_ = sequence;
    if (notifyTarget_) PostMessage(notifyTarget_, kMsgPepmatchDone, 0, 0);
    return Status::Done();
}

void CPepmatchData::matchCurrentScan() {
    // Without a reader, or with the current scan outside the file's range, the ions keep their
    // theoretical masses.
    if (!reader_ || currentScan_ < firstScan_ || currentScan_ > lastScan_) return;
    std::vector<CVXDataPeak> peaks;
    RawScanHeader header;
    if (!reader_->spectrum(currentScan_, peaks, &header) || peaks.empty()) return;
    // The header's base peak sets the threshold; the peaks' own maximum stands in when the
    // header has none.
    double basePeak = header.basePeakIntensity;
    if (basePeak <= 0.0) {
        for (const CVXDataPeak& p : peaks) basePeak = std::max(basePeak, p.dIntensity);
    }
    const double threshold = basePeak * ionList_->relativeThreshold_;

    for (PepmatchIon& ion : ionList_->ions_) {
        if (!ion.present) continue;
        const double low = ion.mass - kPepmatchHalfWindow;
        const double high = ion.mass + kPepmatchHalfWindow;
        // lower_bound needs the peaks sorted by position; it finds the first at or above mass
        // minus the half window, and the loop keeps the strongest peak up to mass plus the half
        // window, the first one on a tie.
        auto it =
            std::lower_bound(peaks.begin(), peaks.end(), low,
                             [](const CVXDataPeak& p, double mz) { return p.dPosition < mz; });
        const CVXDataPeak* kept = nullptr;
        for (; it != peaks.end() && it->dPosition <= high; ++it) {
            if (!kept || it->dIntensity > kept->dIntensity) kept = &*it;
        }
        // A peak below the threshold leaves the ion at its theoretical mass with intensity 0; a
        // match replaces the mass with the peak's position, so a later append re-matches around
        // that position.
        if (kept && kept->dIntensity >= threshold) {
            ion.mass = kept->dPosition;
            ion.intensity = kept->dIntensity;
        }
    }
}

}  // namespace zar
