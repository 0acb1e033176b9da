#pragma once
// The files of one search folder: ".dta" spectra named base.first.last.charge.dta, and the list
// file that names the ones to search.

#include "databases/DtaSpectrum.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zar {

// "base.first.last.charge", the scans with four digits at least ("run.0100.0100.2").
QString SpectrumFileBase(const QString& base, int firstScan, int lastScan, int charge);

// A ".dta" text: "MH+ charge", then one "m/z intensity" line per peak.
QByteArray DtaBytes(double mh, int charge, const std::vector<double>& mz,
                    const std::vector<double>& intensity);
QString DtaText(double mh, int charge, const std::vector<double>& mz,
                const std::vector<double>& intensity);

// The most a list file may hold (a million names and more).
inline constexpr qint64 kMostSpectrumListBytes = qint64{256} << 20;

// The names of a list file's bytes, one a line (UTF-16 with a byte-order mark, UTF-8 or
// Latin-1); blank lines are skipped and blanks around a name dropped.
QStringList SpectrumListNames(const QByteArray& bytes);
// The names of the list file at `path`, which the user named (read through any link). False
// with a text when the file cannot be read.
bool ReadSpectrumList(const QString& path, QStringList& names, QString& error);

// One spectrum a search program works on, in the folder it works in (its current folder): the
// files are reached by their names there, never again by the folder's path, so that a folder
// put at that path meanwhile never receives anything.
struct ListedSpectrum {
    QString name;     // as listed: "run.0100.0100.2.dta"
    QString path;     // the file: its name in the working folder
    QString outPath;  // its ".out" file, beside it
    CDtaSpectrum spectrum;
};

// The spectra of a search in the working folder (shown as `folder`): the names `listedNames` (the
// list's, in its order), or with no list every ".dta" file of the folder in name order. A list
// names its files by their names alone: a name with a folder (or "..") fails the whole search
// with the name, before anything is read. A name that cannot be read as a spectrum (no file, no
// MH+ and charge, no peaks) is put into `unusable` with the reason.
bool LoadListedSpectra(const QString& folder, const QStringList* listedNames,
                       std::vector<ListedSpectrum>& spectra, QStringList& unusable, QString& error);

}  // namespace zar
