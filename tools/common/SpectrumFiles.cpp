/*
 * Builds and reads the ".dta" spectrum files of a search folder: file names from scan numbers and
 * charge, the ".dta" text from a precursor and its peaks, the names held by a list file, and the
 * spectra themselves. LoadListedSpectra is the path a search takes: it checks every listed name
 * with SpectrumListNameFault, reads each file on a thread into its own slot, then keeps the
 * readable ones in list order and turns the rest into notes. Files are opened by their bare names,
 * relative to the current folder, so the caller must have made the results folder current first.
 */
#include "tools/common/SpectrumFiles.h"

#include "tools/common/SearchInputs.h"

#include "platform/core/Numbers.h"
#include "platform/core/ParallelFor.h"
#include "platform/core/TextFile.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <string>

namespace zar {

// %04d pads a scan below 1000 to four digits and leaves longer ones whole: base "run", scans 100
// and 12345, charge 2 give "run.0100.12345.2".
QString SpectrumFileBase(const QString& base, int firstScan, int lastScan, int charge) {
    return base + QCFormat(".%04d.%04d.%d", firstScan, lastScan, charge);
}

// When the two vectors differ in length, only the shorter count of peaks is written, so an m/z
// without an intensity, or the reverse, is dropped.
QByteArray DtaBytes(double mh, int charge, const std::vector<double>& mz,
                    const std::vector<double>& intensity) {
    // Intensities keep six significant digits: weak fragments of a normalised spectrum must not
    // round to 0.0, and strong ones need no more.
    const size_t count = std::min(mz.size(), intensity.size());
    // "%.4f %d\n" without a format read.
    char chargeText[16];
    // to_chars writes no terminator, so the length comes from the returned end pointer; 16 bytes
    // hold any int with its sign.
    const char* chargeEnd = std::to_chars(chargeText, chargeText + sizeof chargeText, charge).ptr;
    QByteArray text;
    // Reserved up front as an estimate of 32 bytes for the header line and 24 for each peak line.
    text.reserve(static_cast<qsizetype>(32 + count * 24));
    AppendFixed(text, mh, 4);
    text.append(' ').append(chargeText, chargeEnd - chargeText).append('\n');
    for (size_t i = 0; i < count; ++i) {
        AppendFixed(text, mz[i], 4);
        text.append(' ');
        AppendGeneral(text, intensity[i], 6);
        text.append('\n');
    }
    return text;
}

QString DtaText(double mh, int charge, const std::vector<double>& mz,
                const std::vector<double>& intensity) {
    return QString::fromLatin1(DtaBytes(mh, charge, mz, intensity));
}

QStringList SpectrumListNames(const QByteArray& bytes) {
    TextLineReader reader = TextLineReader::fromBytes(bytes);
    QStringList names;
    QString line;
    // Names keep the list's order and any duplicates; only lines that are empty after trimming are
    // dropped, so a file of blank lines gives an empty list.
    while (reader.readLine(line)) {
        const QString name = line.trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names;
}

bool ReadSpectrumList(const QString& path, QStringList& names, QString& error) {
    // The read is capped at kMostSpectrumListBytes; on any fault `names` is left untouched and
    // `error` gets the path as shown and the reason.
    const SearchInputRead read =
        ReadSearchInput(path, QString(), 'R', QString(), kMostSpectrumListBytes);
    if (read.fault != SearchInputRead::Fault::None) {
        error = QStringLiteral("Cannot read the list file %1: %2").arg(read.shown, read.why);
        return false;
    }
    names = SpectrumListNames(read.bytes);
    return true;
}

bool LoadListedSpectra(const QString& folder, const QStringList* listedNames,
                       std::vector<ListedSpectrum>& spectra, QStringList& unusable,
                       QString& error) {
    QStringList names;
    // Without a list, the current folder is scanned, not `folder`: here `folder` serves only for
    // the name check and its messages.
    if (!listedNames) {
        names =
            QDir(QStringLiteral(".")).entryList({QStringLiteral("*.dta")}, QDir::Files, QDir::Name);
    } else {
        for (const QString& name : *listedNames) {
            // Every name is checked before any file is read, so one bad name fails the search with
            // nothing read and `spectra` left as it was.
            if (const QString fault = SpectrumListNameFault(name, folder); !fault.isEmpty()) {
                error = QStringLiteral("The list names %1. Nothing was searched").arg(fault);
                return false;
            }
        }
        names = *listedNames;
    }
    // Reading a thousand small files is most of a search's start: several threads read them,
    // each spectrum into its own place, and they are taken in list order.
    std::vector<ListedSpectrum> read(static_cast<size_t>(names.size()));
    // An empty why[i] marks spectrum i as usable; each thread writes only its own slot of `read`
    // and `why`, so no lock is needed.
    std::vector<QString> why(read.size());
    ParallelFor(read.size(), [&](size_t i) {
        ListedSpectrum& listed = read[i];
        // Read through a const list: a shared list's operator[] would copy it on each thread.
        const QString& name = names.at(static_cast<qsizetype>(i));
        listed.name = name;
        listed.path = name;
        // ".dta" is cut in any letter case, so "A.DTA" gives "A.out"; a name without it keeps its
        // whole text, so "scan1" gives "scan1.out".
        const QString base =
            name.endsWith(QLatin1String(".dta"), Qt::CaseInsensitive) ? name.chopped(4) : name;
        listed.outPath = base + QStringLiteral(".out");
        switch (listed.spectrum.read(listed.path)) {
            case CDtaSpectrum::ReadResult::CannotOpen:
                why[i] = QStringLiteral("%1: cannot be opened").arg(name);
                return;
            case CDtaSpectrum::ReadResult::CannotRead:
                why[i] = QStringLiteral("%1: not a spectrum file").arg(name);
                return;
            case CDtaSpectrum::ReadResult::Ok:
                break;
        }
        // A file that reads but has no MH+ above zero, a charge below 1 or no peaks is unusable
        // too.
        if (listed.spectrum.precursor() <= 0.0 || listed.spectrum.charge() < 1 ||
            listed.spectrum.peaks().empty())
            why[i] = QStringLiteral("%1: no precursor, charge or peaks").arg(name);
    });
    // Only now is `spectra` replaced, in list order; reasons are appended to `unusable` without
    // clearing what it already holds.
    spectra.clear();
    spectra.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        if (why[i].isEmpty())
            spectra.push_back(std::move(read[i]));
        else
            unusable << why[i];
    }
    // Unreadable spectra do not make this fail: true with an empty `spectra` is possible, and the
    // caller decides what that means.
    return true;
}

}  // namespace zar
