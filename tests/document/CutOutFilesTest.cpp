// A ".out" file is whole or damaged: a file the search program never finished (cut inside a
// line, or at a line end before the short line that closes its hits) stops the load by name, as
// a file cut in its header does; a whole line that reads short is read as the lines of the
// format are read.
#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/SorvexResults.h"
#include "tests/document/ResultsTestSupport.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

using namespace zar;

namespace zar {
inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '"' << texts.join(QStringLiteral("\" | \"")).toStdString() << '"';
}
}  // namespace zar

namespace {

QString Data(const QString& name) {
    return zartest::DataPath(QStringLiteral("document/") + name);
}

// The message of a file that ends inside its hits, and of one whose last line has no line end.
const QString kCutInHits = QStringLiteral(
    "The results file is cut short: it ends inside its hits, before the empty line that closes "
    "them");
const QString kCutInLine =
    QStringLiteral("The results file is cut short: its last line has no line end");

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The files of the search engine's and the peptide-mapping program's layout, as the programs
// write them, and the set that reads each kind.
struct Layout {
    const char* what;
    QString folder;  // the fixture folder its files come from
    QString file;    // the file that is cut
    std::function<std::unique_ptr<CSearchResults>()> makeSet;
    std::function<bool(CSearchResults&, const QString&)> load;
    // Reads one file of the set's folder into record 0 (none: the kind reads whole folders only).
    std::function<int(CSearchResults&, const QString&)> readOne;
    size_t fields = 0;  // the fields of a hit line
};

std::vector<Layout> Layouts() {
    const auto sorvex = [] { return std::make_unique<CSorvexResults>(); };
    const auto loadSorvex = [](CSearchResults& s, const QString& folder) {
        return static_cast<CSorvexResults&>(s).ReadResults(folder);
    };
    const auto readSorvex = [](CSearchResults& s, const QString& name) {
        int time = 0;
        return static_cast<CSorvexResults&>(s).ReadOutFile(name, 0, time);
    };
    return {
        {"revision 12", Data("sorvex"), "run.0102.0103.3.out", sorvex, loadSorvex, readSorvex, 11},
        {"revision 11", zartest::DataPath("resultviews/seven"), "run.0104.0104.2.out", sorvex,
         loadSorvex, readSorvex, 10},
        {"peptide mapping", Data("massmap"), "run.0400.0400.1.out",
         [] { return std::make_unique<CMassmapResults>(); },
         [](CSearchResults& s, const QString& folder) {
             return static_cast<CMassmapResults&>(s).ReadResults(folder);
         },
         [](CSearchResults& s, const QString& name) {
             int time = 0;
             return static_cast<CMassmapResults&>(s).ReadOutFile(name, 0, time);
         },
         7},
        {"multiple results",
         Data("sorvex"),
         "run.0102.0103.3.out",
         [] { return std::make_unique<CMultiConsensusResults>(); },
         [](CSearchResults& s, const QString& folder) {
             auto& multi = static_cast<CMultiConsensusResults&>(s);
             multi.GetResultList() = {{QString(), folder}};
             return multi.CalculateConsensusScores();
         },
         {}},
    };
}

// A copy of the layout's folder (its ".out" files) with `file` holding `bytes`; what the load
// made of it.
struct Loaded {
    std::unique_ptr<CSearchResults> set;
    QStringList told;
    int listed = 0;
};

Loaded LoadWith(const Layout& layout, const QString& folder, const QByteArray& bytes) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Its databases too: the files name them.
    for (const QString& name : QDir(layout.folder).entryList(QDir::Files))
        QFile::copy(layout.folder + "/" + name, folder + "/" + name);
    Write(folder + "/" + layout.file, bytes);
    Loaded loaded;
    loaded.set = layout.makeSet();
    loaded.set->SetRawFilePath("run.raw");
    EXPECT_TRUE(loaded.set->Initialize());
    layout.load(*loaded.set, folder);
    loaded.told = doctest::Told(*loaded.set);
    loaded.listed = static_cast<int>(QDir(folder).entryList({"*.out"}, QDir::Files).size());
    return loaded;
}

// The offsets of the hit section's lines in a file: [begin, end) of each, the line end left out.
std::vector<std::pair<qsizetype, qsizetype>> HitLines(const QByteArray& bytes) {
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    const qsizetype dashes = bytes.indexOf("\n ---");
    qsizetype at = bytes.indexOf('\n', dashes + 1) + 1;
    while (at > 0 && at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0 || end - at <= 5) break;
        lines.emplace_back(at, end);
        at = end + 1;
    }
    return lines;
}

class CutOutFilesTest : public ::testing::Test {
  protected:
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    void TearDown() override { EXPECT_TRUE(boxes.texts().isEmpty()); }
};

}  // namespace

// The fields of a line: [begin, end) of each run of non-blanks.
std::vector<std::pair<qsizetype, qsizetype>> Fields(const QByteArray& bytes, qsizetype from,
                                                    qsizetype to) {
    std::vector<std::pair<qsizetype, qsizetype>> fields;
    for (qsizetype i = from; i < to;) {
        while (i < to && bytes[i] == ' ') ++i;
        const qsizetype begin = i;
        while (i < to && bytes[i] != ' ') ++i;
        if (i > begin) fields.emplace_back(begin, i);
    }
    return fields;
}

// Cut inside every field of the first and of the last hit line, at its end and in the blanks
// after it: the reader refuses the file as cut, never reads the part of the line it holds.
TEST_F(CutOutFilesTest, AFileCutInsideAnyFieldOfAHitLineIsCut) {
    for (const Layout& layout : Layouts()) {
        if (!layout.readOne) continue;
        SCOPED_TRACE(layout.what);
        const QByteArray whole = Bytes(layout.folder + "/" + layout.file);
        const auto lines = HitLines(whole);
        ASSERT_GE(lines.size(), 2u);
        std::unique_ptr<CSearchResults> set = layout.makeSet();
        set->SetRawFilePath("run.raw");
        ASSERT_TRUE(set->Initialize());
        set->SetDirectory(dir.path());
        for (const QString& name : QDir(layout.folder).entryList(QDir::Files))
            QFile::copy(layout.folder + "/" + name, dir.filePath(name));
        ASSERT_EQ(layout.readOne(*set, layout.file), kOutRead);
        int cuts = 0;
        for (const auto& [begin, end] : {lines.front(), lines.back()}) {
            const auto fields = Fields(whole, begin, end);
            EXPECT_GE(fields.size(), layout.fields);
            for (const auto& [from, to] : fields) {
                for (const qsizetype at : {from + 1, to, to + 1}) {
                    if (at >= end || (at == from + 1 && at == to)) continue;
                    ASSERT_TRUE(Write(dir.filePath(layout.file), whole.left(at)));
                    ++cuts;
                    EXPECT_EQ(layout.readOne(*set, layout.file), kOutLastLineCut)
                        << whole.mid(begin, at - begin).toStdString();
                }
            }
        }
        EXPECT_GT(cuts, 2 * 2 * static_cast<int>(layout.fields));
        doctest::Told(*set);
    }
}

// Cut inside the first and inside the last hit line: the load stops at the file, names it and
// says it is cut; the files before it stay loaded, and no made-up hit of the cut line is among
// them.
TEST_F(CutOutFilesTest, AFileCutInsideAHitLineStopsTheLoadByName) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.what);
        const QByteArray whole = Bytes(layout.folder + "/" + layout.file);
        const auto lines = HitLines(whole);
        ASSERT_GE(lines.size(), 2u);
        const QString folder = dir.filePath("cut");
        const Loaded intact = LoadWith(layout, folder, whole);
        ASSERT_TRUE(intact.told.isEmpty()) << intact.told.join(QLatin1Char('|')).toStdString();
        const int before = static_cast<int>(
            QDir(layout.folder).entryList({"*.out"}, QDir::Files, QDir::Name).indexOf(layout.file));
        for (const auto& [begin, end] : {lines.front(), lines.back()}) {
            // In the middle of the line, and short of its last character.
            for (const qsizetype at : {(begin + end) / 2, end - 1}) {
                const Loaded cut = LoadWith(layout, folder, whole.left(at));
                EXPECT_EQ(cut.told, QStringList{kCutInLine + "\n" + layout.file})
                    << whole.mid(begin, at - begin).toStdString();
                EXPECT_EQ(cut.set->IncompleteAt(), folder + "/" + layout.file);
                EXPECT_EQ(cut.set->IncompleteReason(), kCutInLine);
                EXPECT_EQ(cut.set->FilesRead(), before);
                EXPECT_EQ(cut.set->FilesListed(), intact.listed);
                EXPECT_EQ(cut.set->GetHitCount(), before);
            }
        }
    }
}

// Cut at a line end inside the hits (right after the titles' line end, after each hit line's),
// with the file's lines ending in LF or in CR LF, or between the CR and the LF of a hit line: the
// load stops at the file by name, and keeps none of its hits. Every file the search programs
// write closes its hits with a short line, hits or none.
TEST_F(CutOutFilesTest, AFileThatEndsInsideItsHitsStopsTheLoad) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.what);
        const QByteArray lf = Bytes(layout.folder + "/" + layout.file);
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        const QString folder = dir.filePath("cut");
        const int before = static_cast<int>(
            QDir(layout.folder).entryList({"*.out"}, QDir::Files, QDir::Name).indexOf(layout.file));
        for (const QByteArray& whole : {lf, crlf}) {
            const bool crlfEnds = whole.contains('\r');
            SCOPED_TRACE(crlfEnds ? "CR LF" : "LF");
            ASSERT_TRUE(LoadWith(layout, folder, whole).told.isEmpty());
            // Each line end from the titles' to the last hit line's.
            const qsizetype titles = whole.indexOf("\n ---");
            std::vector<qsizetype> ends{whole.indexOf('\n', titles + 1) + 1};
            for (const auto& line : HitLines(whole)) ends.push_back(line.second + 1);
            ASSERT_GE(ends.size(), 3u);
            for (const qsizetype at : ends) {
                const QByteArray line = whole.mid(whole.lastIndexOf('\n', at - 2) + 1, 30);
                const Loaded cut = LoadWith(layout, folder, whole.left(at));
                EXPECT_EQ(cut.told, QStringList{kCutInHits + "\n" + layout.file}) << line.data();
                EXPECT_EQ(cut.set->IncompleteAt(), folder + "/" + layout.file);
                EXPECT_EQ(cut.set->IncompleteReason(), kCutInHits);
                EXPECT_EQ(cut.set->FilesRead(), before);
                EXPECT_EQ(cut.set->GetHitCount(), before);
                if (!crlfEnds) continue;
                // Between the CR and the LF: half a line end.
                const Loaded half = LoadWith(layout, folder, whole.left(at - 1));
                EXPECT_EQ(half.told, QStringList{kCutInLine + "\n" + layout.file}) << line.data();
                EXPECT_EQ(half.set->GetHitCount(), before);
            }
        }
        // Inside the dashes: a line without its end.
        const qsizetype afterDashes = HitLines(lf).front().first;
        const Loaded dashes = LoadWith(layout, folder, lf.left(afterDashes - 1));
        EXPECT_EQ(dashes.told, QStringList{kCutInLine + "\n" + layout.file});
    }
}

// The short line right after the titles of the hits (an empty line, or one of blanks) closes a
// spectrum without hits, whatever the header counts: the engine counts matched peptides it
// prints no line of. Such a file is read whole, as a spectrum without hits.
TEST_F(CutOutFilesTest, ASpectrumWithNoHitLineIsReadWholeWhateverItsHeaderCounts) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.what);
        const QByteArray whole = Bytes(layout.folder + "/" + layout.file);
        const QRegularExpression counted(QStringLiteral("# matched peptides = [1-9][0-9]*"));
        ASSERT_TRUE(QString::fromLatin1(whole).contains(counted));
        const QByteArray titles = whole.left(HitLines(whole).front().first);
        const auto counting = [&](const QByteArray& bytes, const char* count) {
            return QString::fromLatin1(bytes)
                .replace(counted, QStringLiteral("# matched peptides = ") + count)
                .toLatin1();
        };
        QByteArray crlf = titles + "\n";
        crlf.replace("\n", "\r\n");
        const struct {
            const char* what;
            QByteArray bytes;
        } cases[] = {
            {"an empty line", titles + "\n"},
            {"a line of blanks, then an empty one", titles + "  \n\n"},
            {"CR LF line ends", crlf},
            {"counting 2", counting(titles + "\n", "2")},
            {"counting none", counting(titles + "\n", "0")},
        };
        const QString folder = dir.filePath("none");
        for (const auto& c : cases) {
            const Loaded read = LoadWith(layout, folder, c.bytes);
            EXPECT_TRUE(read.told.isEmpty()) << c.what << ": " << read.told.join('|').toStdString();
            EXPECT_TRUE(read.set->IncompleteAt().isEmpty()) << c.what;
            if (!layout.readOne) continue;
            EXPECT_EQ(read.set->GetHitCount(), read.listed) << c.what;
            for (int i = 0; i < read.set->GetHitCount(); ++i) {
                const SearchHitRecord* hit = read.set->GetHit(i);
                if (!hit->path.endsWith(QString(layout.file).chopped(4))) continue;
                EXPECT_TRUE(hit->peptide.isEmpty()) << c.what;
                EXPECT_DOUBLE_EQ(hit->hitMass, hit->precursorMass) << c.what;
            }
        }
    }
}

// A folder of the search program's own files (tests/data/document/engine/README.txt: three
// spectra of a real run, as sorvex27 wrote them around Comet's scores) loads whole, every value
// read from its own line.
TEST_F(CutOutFilesTest, TheSearchProgramsOwnFilesLoadWhole) {
    CSorvexResults set;
    set.SetRawFilePath("BSA2.mzML");
    ASSERT_TRUE(set.Initialize());
    EXPECT_TRUE(set.ReadResults(Data("engine")));
    EXPECT_TRUE(doctest::Told(set).isEmpty()) << doctest::Told(set).join('|').toStdString();
    EXPECT_TRUE(set.IncompleteAt().isEmpty());
    ASSERT_EQ(set.GetHitCount(), 3);
    EXPECT_EQ(set.FilesRead(), 3);
    std::map<QString, const SearchHitRecord*> byFile;
    for (int i = 0; i < set.GetHitCount(); ++i)
        byFile[QFileInfo(set.GetHit(i)->path).fileName()] = set.GetHit(i);
    const struct {
        const char* file;
        const char* peptide;
        double precursorMass;
        double hitMass;
        double deltaCorrelation;
    } expected[] = {
        // The second hit is a dissimilar peptide: the delta Cn is its own.
        {"BSA2.1633.1633.2", "K.LVNELTEFAK.T", 1163.6365, 1163.6307, 0.2247},
        {"BSA2.0525.0525.3", "K.PALADRPAPRVR.L", 1318.4362, 1318.7702, -1.0},
        {"BSA2.0581.0581.2", "R.SRHASVAPEGNPYR.G", 1540.5540, 1540.7615, -1.0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        const SearchHitRecord* record = byFile[e.file];
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->peptide, e.peptide);
        EXPECT_NEAR(record->precursorMass, e.precursorMass, 1e-9);
        EXPECT_NEAR(record->hitMass, e.hitMass, 1e-9);
        if (e.deltaCorrelation >= 0) {
            EXPECT_DOUBLE_EQ(record->deltaCorrelation, e.deltaCorrelation);
        }
    }
}

// The files the search engine writes itself (Comet's .out files, tests/data/document/engine/comet)
// are not the search program's: a folder of them is refused at the first, by its program line.
TEST_F(CutOutFilesTest, TheSearchEnginesRawFilesAreRefusedByTheirProgramLine) {
    CSorvexResults set;
    set.SetRawFilePath("BSA2.mzML");
    ASSERT_TRUE(set.Initialize());
    set.ReadResults(Data("engine/comet"));
    EXPECT_EQ(set.FilesRead(), 0);
    const QStringList told = doctest::Told(set);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.front().startsWith("The output files weren't generated by TurboSORVEX"))
        << told.join('|').toStdString();
    EXPECT_TRUE(told.join('|').contains("BSA2.00525.00525.3.out")) << told.join('|').toStdString();
}

// A whole line that reads short is read as the format's lines are read: a revision-12 line
// without its protein-number column leaves its words shifted; a number that cannot be read
// leaves its value at 0. Neither stops the load.
TEST_F(CutOutFilesTest, AWholeLineThatReadsShortIsReadAsItGoes) {
    const QByteArray whole = Bytes(Data("sorvex/run.0102.0103.3.out"));
    const auto first = HitLines(whole).front();
    const QByteArray line = whole.mid(first.first, first.second - first.first);
    ASSERT_EQ(line,
              "  1.   1 /  1          3  2200.1200  0.0000  1.9000  600.0  20/40  "
              "sp|P00003|PROC_TEST      R.GGGGSSSKAAAAPPPR.G");
    const auto with = [&](const QByteArray& other) {
        QByteArray bytes = whole;
        bytes.replace(first.first, first.second - first.first, other);
        return bytes;
    };
    const Layout layout = Layouts().front();
    const QString folder = dir.filePath("short");
    struct Case {
        const char* what;
        QByteArray line;
        double hitMass;
        double xcorr;
        const char* peptide;
    } cases[] = {
        // Without the protein number the mass's whole part reads as the number, its decimals as
        // the mass.
        {"no protein-number column",
         "  1.   1 /  1  2200.1200  0.0000  1.9000  600.0  20/40  sp|P00003|PROC_TEST      "
         "R.GGGGSSSKAAAAPPPR.G",
         0.12, 1.9, "R.GGGGSSSKAAAAPPPR.G"},
        // The line is read up to the number, the rest left at 0 and empty.
        {"an XCorr that cannot be read",
         "  1.   1 /  1          3  2200.1200  0.0000  x.9000  600.0  20/40  "
         "sp|P00003|PROC_TEST      R.GGGGSSSKAAAAPPPR.G",
         2200.12, 0.0, ""},
    };
    for (const Case& c : cases) {
        const Loaded loaded = LoadWith(layout, folder, with(c.line));
        EXPECT_TRUE(loaded.told.isEmpty()) << c.what << ": " << loaded.told.join('|').toStdString();
        EXPECT_TRUE(loaded.set->IncompleteAt().isEmpty()) << c.what;
        EXPECT_EQ(loaded.set->GetHitCount(), loaded.listed) << c.what;
        const SearchHitRecord* hit = nullptr;
        for (int i = 0; i < loaded.set->GetHitCount(); ++i)
            if (loaded.set->GetHit(i)->path.endsWith("run.0102.0103.3"))
                hit = loaded.set->GetHit(i);
        ASSERT_NE(hit, nullptr) << c.what;
        EXPECT_DOUBLE_EQ(hit->hitMass, c.hitMass) << c.what;
        EXPECT_DOUBLE_EQ(hit->correlation, c.xcorr) << c.what;
        EXPECT_EQ(hit->peptide, QString::fromLatin1(c.peptide)) << c.what;
    }
}

// A name of the folder that ends in ".out" and stands for no file (a named pipe, a link to a
// file that is gone, a folder) is one of its files: the load stops there, names it, says what
// stands there, and counts it among the folder's files.
TEST_F(CutOutFilesTest, ANameThatIsNoFileStopsTheLoadByNameAndCounts) {
    const QString source = Data("sorvex");
    struct Case {
        const char* what;
        std::function<bool(const QString& path)> make;
        const char* says;
    } cases[] = {
        {"a named pipe",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "named pipe"},
        {"a link to a file that is gone",
         [](const QString& p) { return QFile::link(p + ".gone", p); }, ""},
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QStringList names = QDir(source).entryList({"*.out"}, QDir::Files, QDir::Name);
        for (const QString& name : QDir(source).entryList(QDir::Files))
            QFile::copy(source + "/" + name, folder.filePath(name));
        // Between the second and the third file.
        const QString odd = QStringLiteral("run.0101.0101.3.out");
        ASSERT_TRUE(c.make(folder.filePath(odd)));
        CSorvexResults set;
        set.SetRawFilePath("run.raw");
        ASSERT_TRUE(set.Initialize());
        EXPECT_TRUE(set.ReadResults(folder.path()));
        EXPECT_EQ(set.FilesListed(), names.size() + 1);
        EXPECT_EQ(set.FilesRead(), 2);
        EXPECT_EQ(set.IncompleteAt(), folder.filePath(odd));
        const QString reason = set.IncompleteReason();
        EXPECT_TRUE(reason.startsWith("Unable to open the '.out' files - " + odd + ": "))
            << reason.toStdString();
        EXPECT_TRUE(reason.contains(folder.filePath(odd))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QString::fromLatin1(c.says))) << reason.toStdString();
        EXPECT_EQ(doctest::Told(set), QStringList{reason});
    }
}

// A file whose last line alone has no line end, that line after the one that closes its hits (a
// protein's description): the file is whole before it, and is read whole, hits and all; the
// load counts it and names the first of its folder. Where the closing line itself is the last
// and has no end, it may be a hit line cut short: the file stops the load as cut.
TEST_F(CutOutFilesTest, AFileLackingOnlyItsLastLineEndAfterItsHitsIsReadWhole) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.what);
        const QByteArray lf = Bytes(layout.folder + "/" + layout.file);
        ASSERT_TRUE(lf.endsWith("\n\n"));
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        const QByteArray description = "  1.  gi|3|sp|P00003|PROC_TEST Protein C of a test";
        const QByteArray titles = lf.left(HitLines(lf).front().first);
        const QString folder = dir.filePath("open");
        const Loaded intact = LoadWith(layout, folder, lf);
        ASSERT_TRUE(intact.told.isEmpty());
        ASSERT_EQ(intact.set->FilesByFolder().size(), 1u);
        EXPECT_EQ(intact.set->FilesByFolder().front().lastLineOpen, 0);
        const struct {
            const char* what;
            QByteArray bytes;
            bool read;
        } cases[] = {
            {"a description without its end", lf + description, true},
            {"blanks without their end", lf + "   ", true},
            {"a description ending in half a CR LF", crlf + description + "\r", true},
            {"no hits, then a description", titles + "\n" + description, true},
            {"the closing line without its end", lf.chopped(1) + "  ", false},
            {"no hits, the closing line without its end", titles + "  ", false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const Loaded loaded = LoadWith(layout, folder, c.bytes);
            ASSERT_EQ(loaded.set->FilesByFolder().size(), 1u);
            const CSearchResults::FolderFiles& files = loaded.set->FilesByFolder().front();
            if (!c.read) {
                EXPECT_EQ(loaded.told, QStringList{kCutInLine + "\n" + layout.file});
                EXPECT_EQ(loaded.set->IncompleteAt(), folder + "/" + layout.file);
                EXPECT_EQ(files.lastLineOpen, 0);
                continue;
            }
            EXPECT_TRUE(loaded.told.isEmpty()) << loaded.told.join('|').toStdString();
            EXPECT_TRUE(loaded.set->IncompleteAt().isEmpty());
            EXPECT_EQ(loaded.set->FilesRead(), intact.set->FilesRead());
            EXPECT_EQ(files.lastLineOpen, 1);
            EXPECT_EQ(files.firstLastLineOpen, layout.file);
            if (c.bytes.startsWith(titles + "\n")) continue;
            // The hits are those of the whole file.
            ASSERT_EQ(loaded.set->GetHitCount(), intact.set->GetHitCount());
            for (int i = 0; i < intact.set->GetHitCount(); ++i) {
                EXPECT_EQ(loaded.set->GetHit(i)->peptide, intact.set->GetHit(i)->peptide) << i;
                EXPECT_DOUBLE_EQ(loaded.set->GetHit(i)->deltaCorrelation,
                                 intact.set->GetHit(i)->deltaCorrelation)
                    << i;
            }
            EXPECT_EQ(loaded.set->GetProteins().size(), intact.set->GetProteins().size());
        }
    }
}
