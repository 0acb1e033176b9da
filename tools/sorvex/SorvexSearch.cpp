#include "tools/sorvex/SorvexSearch.h"

#include "tools/sorvex/CometPairing.h"
#include "tools/sorvex/CometParams.h"
#include "tools/sorvex/CometProgress.h"
#include "tools/sorvex/CometResults.h"
#include "tools/sorvex/CometRunner.h"
#include "tools/sorvex/NamedWorkFolder.h"
#include "tools/sorvex/OutFilesAhead.h"
#include "tools/sorvex/SettingsBeyondComet.h"

#include "tools/common/DatabaseTally.h"
#include "tools/common/OutFileText.h"
#include "tools/common/SearchSetup.h"
#include "tools/common/StopSignal.h"
#include "tools/common/ToolReporter.h"

#include "databases/FastaReader.h"
#include "platform/core/MadeFolder.h"
#include "platform/core/Numbers.h"
#include "platform/core/ParallelFor.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"
#include "search/FolderLock.h"
#include "search/ProgramNotes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <utility>

namespace zar {

namespace {

constexpr double kProton = 1.00727646688;
constexpr const char* kProgramName = "sorvex27";
constexpr const char* kSpectraFile = "spectra.mgf";
constexpr const char* kCometParamsFile = "comet.params";
constexpr const char* kCometOutputBase = "comet";
// Comet's text file of hits, named after the output base.
constexpr const char* kCometTextFile = "comet.txt";
// The revision whose hit lines carry no protein number.
constexpr const char* kProgramLine = "TurboSORVEX v.27 (rev. 11), scores by Comet %1";

// The MGF of the spectra: entry i (from 1) is titled so that Comet numbers it scan i. Built as
// bytes: a run has a few hundred thousand peaks, and a text formatted per peak took longer than
// Comet's reading of it. Blocks of spectra are formatted at once, one per thread, and written one
// after the other (WriteBlocks), never joined: a copy of the whole text took longer than its
// formatting.
std::vector<QByteArray> MgfBlocks(const std::vector<ListedSpectrum>& spectra) {
    constexpr size_t kBlock = 64;
    std::vector<QByteArray> blocks((spectra.size() + kBlock - 1) / kBlock);
    ParallelFor(blocks.size(), [&](size_t b) {
        const size_t first = b * kBlock;
        const size_t last = std::min(spectra.size(), first + kBlock);
        size_t peaks = 0;
        for (size_t i = first; i < last; ++i) peaks += spectra[i].spectrum.peaks().size();
        QByteArray& out = blocks[b];
        out.reserve(static_cast<qsizetype>(peaks * 24 + (last - first) * 96));
        for (size_t i = first; i < last; ++i) {
            const CDtaSpectrum& s = spectra[i].spectrum;
            const int scan = static_cast<int>(i) + 1;
            const double mz = (s.precursor() - kProton) / s.charge() + kProton;
            out.append(CFormat("BEGIN IONS\nTITLE=spectrum.%d.%d.%d\nCHARGE=%d+\nPEPMASS=%.6f\n",
                               scan, scan, s.charge(), s.charge(), mz)
                           .c_str());
            for (const DtaPeak& p : s.peaks()) {
                AppendFixed(out, p.mz, 4);
                out.append(' ');
                AppendFixed(out, p.intensity, 2);
                out.append('\n');
            }
            out.append("END IONS\n");
        }
    });
    return blocks;
}

// Writes the blocks one after the other as the file at path, made anew; false with why.
bool WriteBlocks(const QString& path, const std::vector<QByteArray>& blocks, QString* error) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool done = fd >= 0;
    for (auto block = blocks.begin(); done && block != blocks.end(); ++block) {
        for (qsizetype at = 0; done && at < block->size();) {
            const ssize_t n =
                ::write(fd, block->constData() + at, static_cast<size_t>(block->size() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = ENOSPC;
            done = n > 0;
            if (done) at += n;
        }
    }
    if (!done && error)
        *error = QStringLiteral("Unable to write %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (fd >= 0 && ::close(fd) != 0 && done) {
        done = false;
        if (error)
            *error = QStringLiteral("Unable to write %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return done;
}

// Our peptide text: "K.PEPM*TIDE.R", the differential modifications marked by their symbols.
QString PeptideText(const CometHit& hit, const SearchParamsFile& p) {
    std::vector<QChar> marks(static_cast<size_t>(hit.peptide.size()));
    for (const QString& item : hit.modifications) {
        // "4_V_15.994900": position from 1, V(ariable) or S(tatic), mass.
        const QStringList parts = item.split(QLatin1Char('_'));
        if (parts.size() < 3 || parts[1] != QLatin1String("V")) continue;
        bool ok = false;
        const int position = parts[0].toInt(&ok);
        if (!ok || position < 1 || position > hit.peptide.size()) continue;
        const double mass = LeadingDouble(parts[2]);
        const QChar residue = hit.peptide[position - 1];
        for (const SearchDifferentialMod& d : p.differential) {
            if (d.residues.contains(residue) && std::fabs(d.mass - mass) < 0.001) {
                marks[static_cast<size_t>(position - 1)] = d.symbol;
                break;
            }
        }
    }
    QString text = hit.previousResidue + QLatin1Char('.');
    for (qsizetype i = 0; i < hit.peptide.size(); ++i) {
        text += hit.peptide[i];
        if (!marks[static_cast<size_t>(i)].isNull()) text += marks[static_cast<size_t>(i)];
    }
    return text + QLatin1Char('.') + hit.nextResidue;
}

std::vector<OutFileHit> OutHits(const std::vector<CometHit>& comet, const SearchParamsFile& p) {
    std::vector<OutFileHit> hits;
    const double top = comet.empty() ? 0.0 : comet.front().xcorr;
    for (const CometHit& c : comet) {
        OutFileHit hit;
        hit.reference = c.proteins.isEmpty() ? QStringLiteral("-") : c.proteins.front();
        const int proteins = std::max(c.proteinCount, static_cast<int>(c.proteins.size()));
        hit.furtherReferences = std::max(proteins - 1, 0);
        if (p.printDuplicateReferences) hit.otherReferences = c.proteins.mid(1);
        hit.peptide = PeptideText(c, p);
        hit.mh = c.calculatedMass + kProton;
        // Our lines give each hit's distance from the top hit.
        hit.deltaCn = top > 0.0 && hits.size() > 0 ? (top - c.xcorr) / top : 0.0;
        hit.xcorr = c.xcorr;
        hit.rank = c.rank;
        hit.sp = c.sp;
        hit.ionsMatched = c.ionsMatched;
        hit.ionsTotal = c.ionsTotal;
        hits.push_back(hit);
    }
    // Preliminary ranks: by Sp among the hits shown.
    std::vector<size_t> order(hits.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return hits[a].sp > hits[b].sp; });
    for (size_t r = 0; r < order.size(); ++r) hits[order[r]].spRank = static_cast<int>(r) + 1;
    return hits;
}

// Comet's parameters with its list of the spectra it searched asked for: its SQT file names each
// spectrum it searched, with hits or without; the text file of hits names only those with hits.
QString WithSearchedList(QString text) {
    static const QRegularExpression line(QStringLiteral("^output_sqtfile[ \t]*=[ \t]*\\d+"),
                                         QRegularExpression::MultilineOption);
    text.replace(line, QStringLiteral("output_sqtfile = 1"));
    return text;
}

// Comet's folder of the run, made by the run and reached through what made it: sorvex27 reads
// and writes its files at `reach`, Comet works in it through its descriptor, and the user is
// told its name.
struct CometFolder {
    int descriptor = -1;
    QString reach;
    QString shown;

    QString file(const char* name) const { return reach + QLatin1Char('/') + QLatin1String(name); }
    QString shownFile(const char* name) const {
        return QDir::toNativeSeparators(shown + QLatin1Char('/') + QLatin1String(name));
    }
    // A text of a reader or writer, with the folder named as the user knows it.
    QString told(QString text) const {
        return text.replace(reach + QLatin1Char('/'),
                            QDir::toNativeSeparators(shown + QLatin1Char('/')));
    }
    // A file as Comet is given it: a file of the folder by its name in it, any other whole.
    QString forComet(const QString& path) const {
        const QString inside = reach + QLatin1Char('/');
        return path.startsWith(inside) ? path.mid(inside.size())
                                       : QFileInfo(path).absoluteFilePath();
    }
};

// Comet's folder and its parameter template, asked for on a thread once the settings are found
// good, while the spectra are read; Comet missing or the folder not made is said after the
// spectra are read, as it was before they were. The folder is the run's own, made by it and held
// by its descriptor: without a folder named for Comet's files it is a scratch folder in the
// results folder (the folder the run works in, reached through its descriptor), where the user
// looks, which goes with the run however it ends short of SIGKILL. A named folder (relative to
// the folder sorvex27 was started in) may hold anything (the user's own files, another
// search's): it is reached folder by folder through the rule for links, and what of it does not
// exist yet is made only then (CNamedWorkFolder); the run makes a folder of its own inside it,
// keeps it when the search is done and removes it when the search fails, with the folders made
// for it while they are empty, and touches nothing else there. Whatever Comet's output is read
// from that folder is this run's. What became of the folder is said once the run's end is known.
class CCometTemplate {
  public:
    // An empty named folder asks for a scratch folder.
    CCometTemplate(CCometRunner& comet, QString namedFolder)
        : comet_(comet), named_(std::move(namedFolder)) {}
    ~CCometTemplate() {
        if (asking_.joinable()) asking_.join();
        folder_.Remove(nullptr);
        namedFolder_.RemoveMade(nullptr);
    }
    CCometTemplate(const CCometTemplate&) = delete;
    CCometTemplate& operator=(const CCometTemplate&) = delete;

    void start(const QString& resultsFolder) {
        if (!comet_.locate(error_)) {
            code_ = kToolNoEngine;
            return;
        }
        QString why;
        if (named_.isEmpty()) {
            const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (here < 0) why = QString::fromLocal8Bit(std::strerror(errno));
            const bool made =
                here >= 0 &&
                folder_.Make(here, resultsFolder, QString::fromLatin1(kSearchScratchPattern), &why);
            if (here >= 0) ::close(here);
            if (!made) {
                code_ = kToolFailed;
                error_ = QStringLiteral("Cannot make a scratch folder in %1: %2")
                             .arg(QDir::toNativeSeparators(resultsFolder), why);
                return;
            }
        } else {
            const bool opened = namedFolder_.Open(named_, &why);
            if (!opened || !folder_.Make(namedFolder_.Descriptor(), namedFolder_.Path(),
                                         QString::fromLatin1(kCometRunFolderPattern), &why)) {
                code_ = kToolFailed;
                error_ = QStringLiteral("Cannot make a folder for Comet's files in %1: %2")
                             .arg(QDir::toNativeSeparators(namedFolder_.Path()), why);
                QString left;
                if (opened && !namedFolder_.RemoveMade(&left))
                    error_ += QStringLiteral("; ") + left;
                return;
            }
        }
        work_ = CometFolder{folder_.Descriptor(), folder_.Reach(), folder_.Path()};
        asking_ = std::thread([this] {
            written_ = comet_.templateText(work_.descriptor, work_.reach, text_, error_);
        });
    }
    // kToolOk, or what kept the template from being asked for.
    int startFailure(QString& error) const {
        error = error_;
        return code_;
    }
    // Waits for the template; false with why.
    bool wait(QString& error) {
        if (asking_.joinable()) asking_.join();
        error = error_;
        return written_;
    }
    const CometFolder& work() const { return work_; }
    const QString& text() const { return text_; }
    // Whether the folder is kept when the search is done (made in a named folder).
    bool kept() const { return !named_.isEmpty() && folder_.IsHeld(); }

    // The run has ended: a scratch folder goes, and so does the folder of a run that failed,
    // with the folders made for it while they are empty; a named folder's own folder of a search
    // done stays. Said only now: where Comet's files are kept, or what went with the run.
    void finish(const SearchRunResult& result, const SearchRunEvents& events) {
        if (asking_.joinable()) asking_.join();
        if (kept() && result.outFiles > 0) {
            tell(events, QStringLiteral("Comet's input and output are kept in %1")
                             .arg(QDir::toNativeSeparators(folder_.Path())));
            folder_ = CMadeFolder();
            return;
        }
        const bool told = kept();
        const QString shown = QDir::toNativeSeparators(folder_.Path());
        const QString outermost = QDir::toNativeSeparators(namedFolder_.OutermostMade());
        QString why;
        const bool removed = folder_.Remove(&why);
        QString left;
        const bool madeRemoved = namedFolder_.RemoveMade(&left);
        if (!removed)
            tell(events, why);
        else if (told && madeRemoved && !outermost.isEmpty())
            tell(events, QStringLiteral("%1 was removed with the search that failed, and so was "
                                        "%2, made for it")
                             .arg(shown, outermost));
        else if (told)
            tell(events, QStringLiteral("%1 was removed with the search that failed").arg(shown));
        if (!madeRemoved) tell(events, left);
    }

  private:
    static void tell(const SearchRunEvents& events, const QString& line) {
        if (events.note) events.note(ProgramNoteLine(kProgramName, line));
    }

    CCometRunner& comet_;
    QString named_;
    CNamedWorkFolder namedFolder_;
    CMadeFolder folder_;
    CometFolder work_;
    int code_ = kToolOk;
    QString error_;
    QString text_;
    bool written_ = false;
    std::thread asking_;
};

// Comet's input in its folder, and the proteins it searches.
struct CometInput {
    QString params;
    QString spectra;
    QString database;
    ProteinsSearched proteins;
};

// Writes Comet's parameters (ours over its template) and the spectra, and finds the database it
// searches; kToolOk, or a failure's code with why.
int WriteCometInput(const CometFolder& work, const QString& templateText,
                    const SearchParamsFile& params, const CSettingsBeyondComet& own,
                    const std::vector<QByteArray>& mgfBlocks, CometInput& input, QString& error) {
    input.params = work.file(kCometParamsFile);
    input.spectra = work.file(kSpectraFile);
    if (const int code = own.database(work.reach, input.database, input.proteins, error)) {
        error = work.told(error);
        return code;
    }
    if (!WriteTextFileUnsynced(
            input.params, WithSearchedList(CometParamsText(templateText, params, own.runShape())),
            &error) ||
        !WriteBlocks(input.spectra, mgfBlocks, &error)) {
        error = QStringLiteral("Cannot write Comet's input in %1: %2")
                    .arg(QDir::toNativeSeparators(work.shown), work.told(error));
        return kToolFailed;
    }
    return kToolOk;
}

// The database's size for the headers, and the description line of each reference: the
// references named are known only after the search, so the first header of every reference is
// kept, and the .out files look their references up there.
struct DatabaseRead {
    DatabaseTally tally;
    QHash<QString, QString> headers;
    QString error;
    bool tallied = false;
};

// Comet's search, the database read meanwhile; false with why the search failed.
bool SearchReadingDatabase(const CCometRunner& comet, const CometFolder& work,
                           const CometInput& input, const QString& fasta, CCometProgress& progress,
                           DatabaseRead& read, QString& error) {
    std::thread tallying([&] {
        read.tallied = TallyDatabase(fasta, read.tally, read.error, [&](const QByteArray& raw) {
            QString header = FastaHeaderText(raw);
            QString reference = FastaReference(header);
            if (!read.headers.contains(reference))
                read.headers.insert(std::move(reference), std::move(header));
        });
    });
    const bool searched = comet.search(
        work.descriptor, work.forComet(input.params), work.forComet(input.database),
        work.forComet(input.spectra), QString::fromLatin1(kCometOutputBase),
        [&progress](const QByteArray& bytes) { progress.output(bytes); }, error);
    progress.cometEnded();
    tallying.join();
    return searched;
}

// Comet's list of the spectra it searched (by scan and charge, with the (M+H)+ and the number of
// peptides found) and its hits; kToolOk, or kToolNoEngine with why. Comet writes no results at
// all when it searched no spectrum, and a scratch folder removed under it leaves none either:
// either way no spectrum was searched, which is no success.
int ReadCometOutput(const CometFolder& work, const std::vector<ListedSpectrum>& spectra,
                    std::map<std::pair<int, int>, CometSearched>& searchedByComet,
                    CCometResultsAhead& ahead, CCometResults& comets, QString& error) {
    const QByteArray listed = QByteArray(kCometOutputBase) + ".sqt";
    if (!ReadCometSearchedSpectra(work.file(listed.constData()), work.shownFile(listed.constData()),
                                  searchedByComet, error)) {
        error = QStringLiteral("%1: none of the %2 spectra was searched, from %3 on")
                    .arg(error)
                    .arg(static_cast<int>(spectra.size()))
                    .arg(SpectrumText(spectra, 1));
        return kToolNoEngine;
    }
    const QString output = work.file(kCometTextFile);
    if (!searchedByComet.empty()) {
        // Cut (a full disk, a folder removed under it): the hits after the cut are missing.
        const int cut = CometResultsCutAt(output);
        if (cut > 0)
            error = QStringLiteral("Comet's results %1 end inside a line")
                        .arg(work.shownFile(kCometTextFile));
        if (cut > 0 || !comets.read(ahead, output, error, work.shownFile(kCometTextFile))) {
            const int first = cut > 0 ? cut : searchedByComet.begin()->first.first;
            error = QStringLiteral(
                        "%1: the peptides of %2 and of the spectra after it are "
                        "missing; no .out file was written")
                        .arg(error, SpectrumText(spectra, first));
            return kToolNoEngine;
        }
    }
    return kToolOk;
}

// What every .out file of the run says alike; its database size is that of the proteins
// searched.
OutFileHeader SorvexOutHeader(const SearchSetup& setup, const DatabaseTally& whole,
                              const ProteinsSearched& proteins, const CCometRunner& comet,
                              const QString& date) {
    DatabaseTally tally = whole;
    if (!proteins.filters.isEmpty()) {
        tally.proteins = proteins.searched;
        tally.residues = proteins.residues;
    }
    OutFileHeader header = SearchOutHeader(setup, tally);
    header.program = QString::fromLatin1(kProgramLine).arg(comet.version());
    header.date = date;
    header.fragmentTolerance = CometFragmentBin(setup.params);
    header.modifications = SearchModificationsLine(setup.params, true);
    return header;
}

// What a user who runs sorvex27 by hand in a folder without its parameter file is to do.
QString WithoutParamsText(const QString& error) {
    return QStringLiteral(
               "%1. sorvex27 searches with the settings of that file: save them into this folder "
               "from the program (Actions > TurboSORVEX Search, then Save), or name a parameter "
               "file with -P<file>")
        .arg(error);
}

// The search; the run's folder for Comet's files is left to the caller.
SearchRunResult Search(const SearchRunOptions& o, const SearchRunEvents& events, CFolderLock& lock,
                       CCometRunner& comet, CCometTemplate& cometTemplate) {
    SearchSetup setup;
    QString error;
    if (const int code = PrepareSearch(o, ParamFileType::Sorvex, lock, setup, error,
                                       [&] { cometTemplate.start(setup.folder); })) {
        QString ignored;
        cometTemplate.wait(ignored);
        if (code == kToolNoParams && o.paramsPath.isEmpty() &&
            !QFileInfo::exists(QString::fromLatin1(kSorvexParamsName)))
            error = WithoutParamsText(error);
        return SearchFailure(code, error, setup.notes);
    }
    const SearchParamsFile& params = setup.params;
    const QString& fasta = setup.fasta;
    const std::vector<ListedSpectrum>& spectra = setup.spectra;
    SearchRunResult result;
    result.notes = setup.notes;
    if (const int code = cometTemplate.startFailure(error)) return SearchFailure(code, error);
    const auto tell = [&events](const QString& line) {
        if (!line.isEmpty() && events.note) events.note(ProgramNoteLine(kProgramName, line));
    };
    // What Comet cannot do of the ion series, and what it is given beside the file's values,
    // is said before it searches.
    tell(CometIonSeriesNote(params));

    const std::vector<QByteArray> mgfBlocks = MgfBlocks(spectra);
    if (!cometTemplate.wait(error)) return SearchFailure(kToolNoEngine, error);
    const CometFolder& work = cometTemplate.work();
    const CSettingsBeyondComet own(setup);
    tell(own.runNote());
    CometInput input;
    if (const int code =
            WriteCometInput(work, cometTemplate.text(), params, own, mgfBlocks, input, error))
        return SearchFailure(code, error);
    if (!input.proteins.filters.isEmpty())
        tell(ProteinsSearchedText(input.proteins.filters, input.proteins.searched,
                                  input.proteins.total, fasta));

    const int files = static_cast<int>(spectra.size());
    CCometProgress progress(files, own.runShape().spectrumBatch, events);
    const QString date = SearchDateText();
    DatabaseRead database;
    COutFilesAhead outFiles;
    outFiles.start(spectra);
    CCometResultsAhead resultsAhead;
    resultsAhead.start(work.file(kCometTextFile));
    const bool searched =
        SearchReadingDatabase(comet, work, input, fasta, progress, database, error);
    outFiles.stop();
    if (!searched) return SearchFailure(StopRequested() ? kToolStopped : kToolNoEngine, error);
    // A database that holds what is no protein further down than the sheets look is no
    // database, whatever Comet made of it.
    if (!database.tallied) return SearchFailure(kToolNoDatabase, database.error);
    const QHash<QString, QString>& headers = database.headers;

    std::map<std::pair<int, int>, CometSearched> searchedByComet;
    CCometResults comets;
    if (const int code =
            ReadCometOutput(work, spectra, searchedByComet, resultsAhead, comets, error))
        return SearchFailure(code, error);
    std::vector<bool> wasSearched;
    if (!PairCometOutput(spectra, params, own.runShape(), searchedByComet, comets, wasSearched,
                         result.notes, error))
        return SearchFailure(kToolNoEngine, error);

    const OutFileHeader header =
        SorvexOutHeader(setup, database.tally, input.proteins, comet, date);

    // The .out files are made and written on several threads, handed out a block of files at a
    // time; a block is reported done as it starts, as each file was. The first file that is not
    // written (or a stop) ends the run there: the files after it are left, as they would have
    // been alone, those before it are all written.
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<std::optional<QString>> failures(static_cast<size_t>(files));
    std::atomic<size_t> firstFailure{kNone};
    const auto failAt = [&](size_t k, const QString& why) {
        failures[k] = why;
        size_t first = firstFailure.load();
        while (k < first && !firstFailure.compare_exchange_weak(first, k)) {
        }
    };
    ParallelForOptions blocks;
    blocks.block = kSorvexOutBlock;
    blocks.opening = [&](size_t, size_t last) {
        if (firstFailure.load() == kNone) progress.finishUpTo(static_cast<int>(last));
    };
    ParallelFor(
        static_cast<size_t>(files),
        [&](size_t k) {
            if (k > firstFailure.load()) return;
            if (StopRequested()) {
                failAt(k, QString());  // stopped: no reason
                return;
            }
            // A spectrum Comet did not search gets no .out file: it is named instead.
            if (!wasSearched[k]) return;
            const int i = static_cast<int>(k) + 1;
            const ListedSpectrum& listed = spectra[k];
            const CDtaSpectrum& s = listed.spectrum;
            const std::vector<CometHit> kept = own.kept(comets.hits(i, s.charge()), s);
            const std::vector<OutFileHit> hits = OutHits(kept, params);
            OutFileHeader h = header;
            h.fileName = QFileInfo(listed.outPath).fileName();
            h.line4 = QStringLiteral("spectrum %1 of %2: %3").arg(i).arg(files).arg(listed.name);
            h.line5 = QStringLiteral("database %1").arg(QDir::toNativeSeparators(fasta));
            h.precursorMH = s.precursor();
            h.charge = s.charge();
            h.totalIntensity = TotalIntensity(s);
            h.matchedPeptides = static_cast<int>(hits.size());
            h.lowestSp =
                hits.empty()
                    ? 0.0
                    : std::min_element(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
                          return a.sp < b.sp;
                      })->sp;
            h.seconds = progress.fileSeconds(i);
            // Written from the .dta files again at will: no wait for the disk per file.
            QString why;
            if (!outFiles.write(
                    k, listed.outPath,
                    SearchOutText(h, hits,
                                  DescriptionLines(hits, headers, params.descriptionLines) +
                                      own.fragmentLines(kept))
                        .toUtf8(),
                    &why))
                failAt(k, why);
        },
        blocks);
    if (const size_t k = firstFailure.load(); k != kNone) {
        if (failures[k]->isEmpty()) return SearchFailure(kToolStopped, QStringLiteral("stopped"));
        return SearchFailure(
            kToolFailed,
            QStringLiteral("Cannot write %1: %2")
                .arg(QDir::toNativeSeparators(JoinPath(setup.folder, spectra[k].outPath)),
                     *failures[k]));
    }
    result.outFiles = static_cast<int>(std::count(wasSearched.begin(), wasSearched.end(), true));
    if (const QString unreachable = own.unreachableNote(); !unreachable.isEmpty())
        result.summary = ProgramNoteLine(kProgramName, unreachable);
    return WithUnsearchedSpectra(std::move(result), setup.named);
}

}  // namespace

SearchRunResult RunSorvexSearch(const SearchRunOptions& o, const SearchRunEvents& events) {
    CFolderLock lock;
    CCometRunner comet;
    CCometTemplate cometTemplate(comet, o.workFolder);
    SearchRunResult result = Search(o, events, lock, comet, cometTemplate);
    cometTemplate.finish(result, events);
    return result;
}

}  // namespace zar
