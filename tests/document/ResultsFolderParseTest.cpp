// A results folder loads the same whether its files are parsed on the loading thread or on
// several threads ahead of it: the same hit records, proteins, parameters and messages, in the
// same order, for folders of awkward files too.

#include "document/DtaListRows.h"
#include "document/MultiConsensusResults.h"
#include "document/OutFileFormat.h"
#include "document/SorvexResults.h"
#include "document/ZarMessages.h"

#include "tests/document/ResultsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace zar;

namespace {

// Every fixture path in this file goes through here, so all fixtures are found under the test
// data's document folder by way of zartest::DataPath.
QString Fixture(const QString& name) {
    return zartest::DataPath(QStringLiteral("document/") + name);
}

// Gives an empty string when the file cannot be opened rather than failing, so an edit applied
// through CopyFixtures would then write an empty file; the bytes are decoded as UTF-8, which keeps
// the non-ASCII fixtures intact.
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

// Seventeen significant digits write any double so that it reads back exactly, so two different
// values never print the same and two loads compare equal as text only when every number agrees to
// the last bit.
QString Number(double value) {
    return QString::number(value, 'g', 17);
}

// Everything a load leaves in a set, as text.
class DumpedSet : public CSorvexResults {
  public:
    // Writes the hit count, each hit in stored order, each protein followed by its protein numbers
    // and its consensus rows rank by rank, then the search parameters. Each is one line with
    // fields joined by '|', so a difference in any value or in the order of hits or proteins shows
    // up as a different text.
    QString Dump() const {
        QStringList out;
        out << QStringLiteral("count %1").arg(hitCount_);
        // Hits are written by position, so the same records in another order count as a different
        // load.
        for (size_t i = 0; i < hits_.size(); ++i) out << Record(hits_[i]);
        for (const auto& protein : proteins_) {
            const CProteinRecord& p = *protein;
            out << QStringList{p.reference,
                               Number(p.score),
                               Number(p.deltaCorrelation),
                               Number(p.summedCombinedScore),
                               Number(p.preliminaryScore),
                               Number(p.correlation),
                               QString::number(p.giNumber),
                               QString::number(p.rank),
                               QString::number(p.valid),
                               p.peptides.join(',')}
                       .join('|');
            // The protein numbers go on their own line, joined by commas, right after the
            // protein's fields.
            QStringList numbers;
            for (int n : p.proteinNumbers) numbers << QString::number(n);
            out << numbers.join(',');
            // keptByRank and hitNumbersByRank are read at the same rank r and index k as
            // rowsByRank, so the dump treats the three as parallel arrays, one entry per consensus
            // row.
            for (int r = 0; r < kConsensusRanks; ++r) {
                for (size_t k = 0; k < p.rowsByRank[r].size(); ++k) {
                    const CConsensusRow& row = p.rowsByRank[r][k];
                    out << QStringList{row.peptide,
                                       Number(row.deltaCorrelation),
                                       Number(row.hitMass),
                                       Number(row.preliminaryScore),
                                       Number(row.combinedScore),
                                       Number(row.correlation),
                                       QString::number(row.proteinNumber),
                                       QString::number(row.charge),
                                       QString::number(row.furtherReferences),
                                       QString::number(row.hitNumber.value()),
                                       QString::number(row.ionsMatched),
                                       QString::number(row.ionsTotal),
                                       QString::number(row.rank),
                                       QString::number(row.firstScan),
                                       QString::number(row.lastScan),
                                       QString::number(p.keptByRank[r][k]),
                                       QString::number(p.hitNumbersByRank[r][k].value())}
                               .join('|');
                }
            }
        }
        // These are the parameters the load left in the set, written once after all the proteins.
        const SearchParameters& p = params_;
        QStringList masses;
        for (double mass : p.residueMasses) masses << Number(mass);
        out << masses.join(',');
        // The two differential symbols are written as a single two-character field next to their
        // masses.
        out << QStringList{Number(p.hydrogen),
                           Number(p.hydroxyl),
                           Number(p.differentialMasses[0]),
                           Number(p.differentialMasses[1]),
                           QString(p.differentialSymbols[0]) + p.differentialSymbols[1],
                           Number(p.fragmentTolerance),
                           Number(p.precursorTolerance),
                           Number(p.cTermPeptide),
                           Number(p.nTermPeptide),
                           Number(p.cTermProtein),
                           Number(p.nTermProtein),
                           QString::number(p.numberOfProteins),
                           QString::number(p.revision),
                           QString::number(p.proteinMassesWanted),
                           QString::number(p.nucleotide),
                           QString::number(p.ionSeries[0]),
                           QString::number(p.ionSeries[1]),
                           QString::number(p.ionSeries[2]),
                           QString::number(p.monoisotopicPrecursor),
                           QString::number(p.monoisotopicFragments),
                           p.databaseFile,
                           p.databaseName,
                           p.secondDatabaseName,
                           p.ionSeriesText,
                           p.modificationText}
                   .join('|');
        return out.join('\n');
    }

  private:
    // Lists every field of a hit record in a fixed order; a field added to SearchHitRecord but not
    // listed here goes uncompared between loads.
    static QString Record(const SearchHitRecord& r) {
        return QStringList{r.path,
                           Number(r.hitMass),
                           Number(r.precursorMass),
                           Number(r.deltaCorrelation),
                           Number(r.proteinMass),
                           Number(r.preliminaryScore),
                           Number(r.combinedScore),
                           Number(r.correlation),
                           QString::number(r.proteinNumber),
                           QString::number(r.recordIndex),
                           QString::number(r.furtherReferences),
                           QString::number(r.ionsMatched),
                           QString::number(r.ionsTotal),
                           QString::number(r.preliminaryRank),
                           QString::number(r.correlationRank),
                           QString::number(r.ionSeriesFlags),
                           QString::number(r.shown),
                           QString::number(r.monoisotopicPrecursor),
                           r.databaseFile,
                           r.fileInformation,
                           r.reference,
                           r.secondDatabase,
                           r.peptide}
            .join('|');
    }
};

// One load of folder with `threads` parse threads: the set, what it returned and everything it
// said on the way.
QString LoadAndDescribe(const QString& folder, const QString& rawPath, int threads,
                        zartest::MessageBoxCapture& boxes) {
    // Drops message boxes captured by earlier loads, so each description holds only what this load
    // showed.
    boxes.clear();
    doctest::MessageCollector collector;
    DumpedSet set;
    set.SetRawFilePath(rawPath);
    // A count of 0 is the load that ExpectSameLoads takes as the loading thread working alone, the
    // one the other counts are measured against.
    set.SetParseThreads(threads);
    set.SetNotifyTarget(&collector);
    QStringList statuses;
    // Status texts are kept in the order they arrive, so a difference in status order also makes
    // the loads differ.
    set.SetStatusCallback([&](const QString& s) { statuses << s; });
    // A set that does not initialize gives a fixed text without "count", which fails
    // ExpectSameLoads' check on its reference load.
    if (!set.Initialize()) return QStringLiteral("not initialized");
    const bool read = set.ReadResults(folder);
    // Entries are handed over only after ReadResults returns, and only then are they read below.
    collector.deliver();
    // The Dta list's rows one by one: where the batches end depends on the clock.
    QStringList messages;
    for (const auto& e : collector.entries) {
        // Row batches are skipped here because their boundaries depend on timing; their rows are
        // added one by one further down, in a form that does not depend on how they were split.
        if (e.message == kMsgDtaRows) continue;
        messages
            << QStringLiteral("%1 %2 %3 %4").arg(e.message).arg(e.wParam).arg(e.lParam).arg(e.text);
    }
    for (const auto& row : collector.dtaRows())
        messages << QStringLiteral("row %1 %2 %3").arg(row.row).arg(row.name).arg(row.seconds);
    // Gives five lines: the return value, what the set told the user together with the captured
    // boxes, the messages, the statuses, and the dump. Any change in one of them makes the whole
    // text differ.
    return QStringList{QStringLiteral("returned %1").arg(read),
                       (doctest::Told(set) + boxes.texts()).join('|'), messages.join('|'),
                       statuses.join('|'), set.Dump()}
        .join('\n');
}

// The files of the fixture folder with their texts changed by edit, under their own names.
void CopyFixtures(const QString& to, const std::function<QString(QString)>& edit) {
    // Copies the sorvex fixture folder: .out files go through edit, and every other file is copied
    // byte for byte.
    const QDir from(Fixture(QStringLiteral("sorvex")));
    for (const QString& name : from.entryList(QDir::Files)) {
        if (name.endsWith(QLatin1String(".out"))) {
            // An ASSERT inside this void function returns from CopyFixtures only; the calling test
            // then goes on with whatever was copied so far.
            ASSERT_TRUE(doctest::WriteFile(to + '/' + name, edit(ReadText(from.filePath(name)))));
        } else {
            ASSERT_TRUE(QFile::copy(from.filePath(name), to + '/' + name));
        }
    }
}

// The identity edit, used where the fixture folder is wanted exactly as it is.
QString Unchanged(QString text) {
    return text;
}

// The copy takes the name given in `as`, so its run, scan and charge are the ones that name
// carries, not those of the fixture's own name.
void CopySingle(const QString& fixture, const QString& to, const QString& as) {
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("single/")) + fixture, to + '/' + as));
}

// A file of the search engine's with three hit lines naming gi references, short and long forms
// of each, and description lines of them after the hits: proteins of one gi number under
// several texts, renamed to the longest, among many files (their rows are filed on several
// threads, by protein).
QString GiOutText(const QString& name, int file) {
    // The first header line names the run as "run" plus everything in name from its first dot on;
    // for "run.00001.00001.2.out" that is the name itself.
    QString text =
        QStringLiteral(
            "\n %1\n TurboSORVEX v.27 (rev. 11), (C) 1998-2006\n x\n x\n"
            " 12/10/2026, 01:30 PM, 2 sec. on node01\n"
            " (M+H)+ mass = 1000.5000 ~ 1.5000 (+2), fragment tol = 0.50, MONO/MONO\n x\n"
            " # amino acids = 300, # proteins = 3, test.fasta\n"
            " ion series nABYabcdVWXYZ: 0 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0\n"
            " display top 10/5\n (M* +15.9949)\n\n  #   Rank/Sp\n ---  ----\n")
            .arg(QStringLiteral("run") + name.mid(name.indexOf(QLatin1Char('.'))));
    // Three hit lines per file.
    for (int hit = 0; hit < 3; ++hit) {
        // The gi number cycles through 1 to 23, so many files share each one. For example, file 5,
        // hit 1 gives 1 + (35 + 3) % 23 = 16, with forms "gi|16|", "gi|16|ref|NP_16|" and
        // "gi|16|ref|NP_16.0|".
        const int gi = 1 + (file * 7 + hit * 3) % 23;
        // The gi number alone, with its accession, or with more: the forms grow longer.
        const QString forms[] = {QStringLiteral("gi|%1|").arg(gi),
                                 QStringLiteral("gi|%1|ref|NP_%1|").arg(gi),
                                 QStringLiteral("gi|%1|ref|NP_%1.%2|").arg(gi).arg(file % 5)};
        // In every fourth file the third hit names a plain sp reference instead. Otherwise the
        // form is picked by (file + hit) % 3: file 5, hit 1 takes form 0, "gi|16|".
        const QString reference = hit == 2 && file % 4 == 0
                                      ? QStringLiteral("sp|Q%1|PLAIN").arg(file % 9)
                                      : forms[(file + hit) % 3];
        // The hit number is repeated into the rank fields. The delta is 0.1 per hit, and the
        // correlation falls by 0.1 per hit and 0.001 per file % 11: file 5, hit 1 gives 0.1000 and
        // 2.0 − 0.1 − 0.005 = 1.8950.
        text += QStringLiteral("  %1.   %1 /  %1  1000.5100  %2  %3  200.0   6/10  %4      %5\n")
                    .arg(hit + 1)
                    .arg(0.1 * hit, 0, 'f', 4)
                    .arg(2.0 - 0.1 * hit - 0.001 * (file % 11), 0, 'f', 4)
                    .arg(reference, QStringLiteral("K.PEPTIDE%1K.R").arg((file + hit) % 6));
    }
    // A blank line ends the hit lines before the description lines begin.
    text += QStringLiteral("\n");
    // Descriptions, some longer than any hit line's text of their gi number.
    const int gi = 1 + file % 23;
    // Files whose index is a multiple of 3 get the longer "many" text, so the longest text of a gi
    // number depends on which files describe it.
    text += QStringLiteral("  1.  gi|%1|ref|NP_%1| protein %1 of the test, described %2 times\n")
                .arg(gi)
                .arg(file % 3 == 0 ? QStringLiteral("many") : QStringLiteral("two"));
    // Every tenth file also describes a plain reference. File 20 names Q2 in its third hit, while
    // file 10 describes Q1, which none of its own hits name.
    if (file % 10 == 0)
        text += QStringLiteral("  2.  sp|Q%1|PLAIN a plain reference\n").arg(file % 9);
    return text;
}

// File i is named with five-digit padding, so i = 0 gives run.00001.00001.2.out. The function
// stops at the first failed write and leaves the files already written in place.
bool WriteGiFolder(const QString& folder, int count, int first = 0) {
    for (int i = first; i < first + count; ++i) {
        const QString name = QStringLiteral("run.%1.%1.2.out").arg(i + 1, 5, 10, QLatin1Char('0'));
        if (!doctest::WriteFile(folder + QLatin1Char('/') + name, GiOutText(name, i))) return false;
    }
    return true;
}

// Each test gets its own configuration folder and a capture of message boxes, both kept for as
// long as the test runs.
class ResultsFolderParseTest : public ::testing::Test {
  protected:
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;

    // The load with several parse threads and with one gives what the loading thread alone
    // gives.
    void ExpectSameLoads(const QString& folder, const QString& rawPath = "run.raw") {
        // The single-thread load is the reference. It must at least have reached the dump, which
        // the "count" line shows.
        const QString alone = LoadAndDescribe(folder, rawPath, 0, boxes);
        EXPECT_NE(alone.indexOf("count"), -1);
        // With 1 and 4 parse threads, the return value, messages, statuses and dump must all match
        // the reference exactly.
        for (int threads : {1, 4}) {
            const QString parallel = LoadAndDescribe(folder, rawPath, threads, boxes);
            EXPECT_EQ(parallel, alone) << "with " << threads << " parse threads";
        }
    }
};

}  // namespace

// Each case builds a fresh temporary folder and compares its loads; SCOPED_TRACE puts the case's
// name on every failure inside it.
TEST_F(ResultsFolderParseTest, AwkwardFoldersLoadTheSameOnAnyNumberOfThreads) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> make;
        const char* raw;
    };
    // Turns an edit into a folder maker that copies the fixtures through that edit.
    const auto edited = [](std::function<QString(QString)> edit) {
        return [edit](const QString& f) { CopyFixtures(f, edit); };
    };
    // The fixture folder and one file of single/ under the name `as`.
    const auto with = [](const char* single, const char* as) {
        // Captures pointers to string literals, which stay valid for the whole program.
        return [single, as](const QString& f) {
            CopyFixtures(f, Unchanged);
            CopySingle(single, f, as);
        };
    };
    // Adds a second database to the header line after test.fasta, and strips the reference from
    // hit lines with that one reference and peptide, so those hits carry only their peptide.
    const auto lookUp = [](const char* secondDatabase) {
        return [secondDatabase](QString t) {
            t.replace("test.fasta\n", QStringLiteral("test.fasta, %1\n").arg(secondDatabase));
            // replace changes t in place and returns a reference to it; the lambda returns the
            // edited text by value.
            return t.replace("sp|P00001|PROA_TEST      K.PEPTIDEK.R", "K.PEPTIDEK.R");
        };
    };
    // The third field of each case is the raw file path handed to SetRawFilePath for both loads.
    const Case cases[] = {
        {"fixtures", edited(Unchanged), "run.raw"},
        {"CRLF line ends", edited([](QString t) { return t.replace('\n', "\r\n"); }), "run.raw"},
        {"no final newline", edited([](QString t) {
             while (t.endsWith('\n')) t.chop(1);
             // Removes every trailing newline, not only the last one.
             return t;
         }),
         "run.raw"},
        {"a file cut after a hit line's line end stops the load",
         [](const QString& f) {
             CopyFixtures(f, Unchanged);
             const QString name = f + "/run.0102.0103.3.out";
             const QString text = ReadText(name);
             // Keeps the text through the hit line ending in "R.GGGGSSSKAAAAPPPR.G" plus its
             // newline: those 20 characters and '\n' make the 21 added to where the match starts.
             ASSERT_TRUE(
                 doctest::WriteFile(name, text.left(text.indexOf("R.GGGGSSSKAAAAPPPR.G\n") + 21)));
         },
         "run.raw"},
        {"the search program's own files of a real run",
         [](const QString& f) {
             // Only the *.out files of a real run are copied; this case uses its own raw path.
             const QDir from(Fixture(QStringLiteral("engine")));
             for (const QString& name : from.entryList({"*.out"}, QDir::Files))
                 ASSERT_TRUE(QFile::copy(from.filePath(name), f + '/' + name));
         },
         "BSA2.mzML"},
        {"references looked up by protein number", edited(lookUp("indexed.hdr")), "run.raw"},
        {"a missing second database", edited(lookUp("missing.hdr")), "run.raw"},
        {"short, over-long, gi and nucleotide files",
         [](const QString& f) {
             // These four single-file fixtures make up the whole folder, without the fixture
             // folder.
             CopySingle("gi.out", f, "run.0304.0304.2.out");
             CopySingle("long.out", f, "run.0303.0303.2.out");
             CopySingle("short.out", f, "run.0302.0302.2.out");
             CopySingle("nucleotide.out", f, "run.0305.0305.2.out");
         },
         "run.raw"},
        {"an empty file stops the load", with("empty.out", "run.0101.0101.3.out"), "run.raw"},
        {"a damaged file stops the load by name",
         [](const QString& f) {
             CopyFixtures(f, Unchanged);
             // The middle byte of the UTF-8 text is set to NUL, and the file is then rewritten
             // whole.
             QByteArray bytes = ReadText(f + "/run.0101.0101.2.out").toUtf8();
             bytes[bytes.size() / 2] = '\0';
             QFile damaged(f + "/run.0101.0101.2.out");
             ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // write returns the number of bytes written, so a short write fails the case here.
             ASSERT_EQ(damaged.write(bytes), bytes.size());
         },
         "run.raw"},
        {"one scan under several charges and names, files without hits between",
         [](const QString& f) {
             // Adds the same scan again, under charges 3 and 1, under a name with a blank in it,
             // and with the charge written as "02".
             CopyFixtures(f, Unchanged);
             // The scan of run.0101.0101.2 again at other charges, under a name with a blank
             // and one with another zero, and the same file without its hits among them.
             const QString text = ReadText(Fixture("sorvex/run.0101.0101.2.out"));
             for (const char* name : {"run.0101.0101.3.out", "run.0101.0101.1.out",
                                      "run. 0101.0101.2.out", "run.0101.0101.02.out"})
                 ASSERT_TRUE(doctest::WriteFile(f + '/' + name, text));
             // hits points just past the newline before the dashed line. If no dashed line is
             // found, indexOf gives -1, the sum is 0, and the check below fails.
             const qsizetype hits = text.indexOf("\n ---") + 1;
             ASSERT_GT(hits, 0);
             // Keeps the header through the dashed line and adds a blank line, which gives a file
             // with the full header and no hit lines.
             const QString noHits = text.left(text.indexOf('\n', hits) + 1) + "\n";
             // The hitless text is written as charge 4 of the same scan and as a neighbouring
             // scan, so that files without hits sit among those with hits.
             for (const char* name : {"run.0101.0101.4.out", "run.0101.0102.2.out"})
                 ASSERT_TRUE(doctest::WriteFile(f + '/' + name, noHits));
         },
         "run.raw"},
        {"a wrong program line stops the load", with("wrongprogram.out", "run.0102.0102.1.out"),
         "run.raw"},
        {"another raw file stops the load", with("otherraw.out", "run.0100.0100.5.out"), "run.raw"},
        {"a file that cannot be read stops the load",
         [](const QString& f) {
             CopyFixtures(f, Unchanged);
             // Too large to be a result file: the reader refuses it without reading it.
             QFile huge(f + "/run.0101.0101.5.out");
             ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
             // Growing the file with resize makes it one byte over kMaxOutFileBytes without
             // writing any content.
             ASSERT_TRUE(huge.resize(kMaxOutFileBytes + 1));
         },
         "run.raw"},
        {"gi references under several texts over many files",
         [](const QString& f) { ASSERT_TRUE(WriteGiFolder(f, 400)); }, "run.raw"},
        {"non-ASCII names and references",
         [](const QString& f) {
             // Five files under a non-ASCII run name; i % 2 alternates two references and i % 3
             // cycles three peptides, with correlation 2.0 + 0.1 i.
             for (int i = 0; i < 5; ++i) {
                 const QString name =
                     QStringLiteral("Lauf_ä.%1.%1.2.out").arg(i + 1, 4, 10, QLatin1Char('0'));
                 ASSERT_TRUE(doctest::WriteFile(
                     f + '/' + name,
                     doctest::SorvexOutText(name, QStringLiteral("sp|P%1|PRÖT_ß").arg(i % 2),
                                            QStringLiteral("K.PEPTÏDE%1K.R").arg(i % 3),
                                            2.0 + i * 0.1, QStringLiteral("Lauf_ä"))));
             }
         },
         "/data/Lauf_ä.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary folder, removed when the loop iteration ends.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // An ASSERT failing inside make returns from the lambda only, so the loads still run on
        // whatever was made, with the failure recorded.
        c.make(dir.path());
        ExpectSameLoads(dir.path(), c.raw);
    }
}

TEST_F(ResultsFolderParseTest, FilesLongerThanTheFirstReadLoadWhole) {
    // Blank lines after the descriptions change nothing of a file: padded to the first read's
    // size (64 KiB) and beyond it, the files load as they did.
    QTemporaryDir dir;
    // Six gi files are loaded once, single-threaded, before any padding, as the reference.
    ASSERT_TRUE(WriteGiFolder(dir.path(), 6));
    const QString before = LoadAndDescribe(dir.path(), "run.raw", 0, boxes);
    ASSERT_NE(before.indexOf("count"), -1);
    // Sorting by name makes names[1] to names[4] the second to fifth files; the first and sixth
    // keep their size.
    const QStringList names = QDir(dir.path()).entryList({"*.out"}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 6);
    // Sizes one below, at, one above and well past the first read's 64 KiB.
    const qint64 sizes[] = {64 * 1024 - 1, 64 * 1024, 64 * 1024 + 1, 200 * 1024};
    for (int k = 0; k < 4; ++k) {
        QFile file(dir.filePath(names[k + 1]));
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Append mode starts at the current size, and the check ensures the padding length below
        // is positive.
        ASSERT_LT(file.size(), sizes[k]);
        // Appends exactly the missing number of newlines; write returns the count written, and any
        // nonzero count passes as true.
        ASSERT_TRUE(file.write(QByteArray(sizes[k] - file.size(), '\n')));
        file.close();
        ASSERT_EQ(file.size(), sizes[k]);
    }
    // The padded folder must describe exactly as the unpadded one did, on every thread count.
    for (int threads : {0, 1, 4})
        EXPECT_EQ(LoadAndDescribe(dir.path(), "run.raw", threads, boxes), before)
            << "with " << threads << " parse threads";
}

TEST_F(ResultsFolderParseTest, ManyFilesKeepTheirOrder) {
    // More files than are read ahead at once, and proteins shared among them.
    QTemporaryDir dir;
    // 700 generated files.
    ASSERT_TRUE(doctest::WriteSorvexFolder(dir.path(), 700));
    ExpectSameLoads(dir.path());
    // A second 4-thread load, separate from ExpectSameLoads, that looks records up by their index.
    DumpedSet set;
    set.SetRawFilePath("run.raw");
    set.SetParseThreads(4);
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(dir.path()));
    ASSERT_EQ(set.GetHitCount(), 700);
    // Record i is file i wherever the sort has moved it.
    for (int i = 0; i < 700; ++i) {
        // Record index i must lead back to file i + 1's name, padded to five digits: i = 0 gives
        // run.00001.00001.2.
        const SearchHitRecord* record = set.FindHit(HitNumber::OfRecordIndex(i));
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->path.endsWith(
            QStringLiteral("run.%1.%1.2").arg(i + 1, 5, 10, QLatin1Char('0'))))
            << record->path.toStdString();
    }
}

TEST_F(ResultsFolderParseTest, TheDtaListComesInBatchesThatHoldEveryRowOnce) {
    // More files than one batch holds: full batches, then the rest.
    constexpr int kFiles = 2300;
    QTemporaryDir dir;
    ASSERT_TRUE(doctest::WriteSorvexFolder(dir.path(), kFiles));
    doctest::MessageCollector collector;
    CSorvexResults set;
    set.SetRawFilePath("run.raw");
    set.SetParseThreads(2);
    set.SetNotifyTarget(&collector);
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(dir.path()));
    collector.deliver();
    // Neither per-file name nor search-time messages are sent; the list arrives only as row
    // batches.
    EXPECT_EQ(collector.count(kMsgDtaFileName), 0);
    EXPECT_EQ(collector.count(kMsgDtaSearchTime), 0);
    // The exact split varies with timing, so only its bounds are checked: at least two batches,
    // none empty and none over 2000 rows.
    const int batches = collector.count(kMsgDtaRows);
    EXPECT_GE(batches, 2);
    for (const auto& e : collector.entries) {
        if (e.message != kMsgDtaRows) continue;
        EXPECT_FALSE(e.rows.rows.empty());
        EXPECT_LE(e.rows.rows.size(), 2000u);
    }
    // Each row once, in the folder's order, the last partial batch included, its texts as the
    // list shows them.
    const auto rows = collector.dtaRows();
    ASSERT_EQ(static_cast<int>(rows.size()), kFiles);
    const QStringList files = QDir(dir.path()).entryList({"*.out"}, QDir::Files, QDir::Name);
    for (int i = 0; i < kFiles; ++i) {
        // Rows are numbered from 1 in name order, so row i + 1 is the i-th .out file sorted by
        // name.
        ASSERT_EQ(rows[static_cast<std::size_t>(i)].row, i + 1);
        ASSERT_EQ(rows[static_cast<std::size_t>(i)].name, files[i]);
    }
    // The final entry must be a row batch, so the last partial batch is sent after every other
    // message.
    ASSERT_EQ(collector.entries.back().message, kMsgDtaRows);
    const DtaListRows& last = collector.entries.back().rows;
    ASSERT_FALSE(last.rows.empty());
    // DtaOutputName and DtaScanText give the texts the list shows for a file name; the last row
    // must carry those of the last file.
    EXPECT_EQ(last.rows.back().outputName, DtaOutputName(files.back()));
    EXPECT_EQ(last.rows.back().scanText, DtaScanText(files.back()));
}

TEST_F(ResultsFolderParseTest, MultipleConsensusFoldersLoadTheSameOnAnyNumberOfThreads) {
    QTemporaryDir first, second;
    ASSERT_TRUE(doctest::WriteSorvexFolder(first.path(), 40));
    CopyFixtures(second.path(), Unchanged);
    // Reads both folders into one set and lists each folder's return value, the hit count, each
    // hit's main fields and each protein's summary; 0 threads is the reference.
    const auto load = [&](int threads) {
        CMultiConsensusResults set;
        set.SetParseThreads(threads);
        if (!set.Initialize()) return QStringList{"not initialized"};
        QStringList out;
        out << QString::number(set.ReadOutFiles(first.path()));
        out << QString::number(set.ReadOutFiles(second.path()));
        out << QString::number(set.GetHitCount());
        for (int i = 0; i < set.GetHitCount(); ++i) {
            const SearchHitRecord* r = set.GetHit(i);
            out << QStringList{r->path,
                               r->reference,
                               r->peptide,
                               Number(r->correlation),
                               Number(r->deltaCorrelation),
                               QString::number(r->recordIndex)}
                       .join('|');
        }
        for (const auto& p : set.GetProteins())
            out << p->reference + '|' + QString::number(p->rowCount()) + '|' +
                       p->peptides.join(',') + '|' + Number(p->score);
        return out;
    };
    const QStringList alone = load(0);
    // The two folders together give 44 hits.
    EXPECT_EQ(alone[2], "44");
    EXPECT_EQ(load(4), alone);
}

TEST_F(ResultsFolderParseTest, GiProteinsOfEarlierFoldersTakeLaterTextsOnAnyNumberOfThreads) {
    // The second folder's rows and descriptions find the proteins the first made, and lengthen
    // their references, whichever thread files them.
    QTemporaryDir first, second;
    // The second folder starts at index 150, so its names follow the first folder's and its gi
    // numbers continue the same cycle.
    ASSERT_TRUE(WriteGiFolder(first.path(), 150));
    ASSERT_TRUE(WriteGiFolder(second.path(), 150, 150));
    const auto load = [&](int threads) {
        CMultiConsensusResults set;
        set.SetParseThreads(threads);
        if (!set.Initialize()) return QStringList{"not initialized"};
        QStringList out;
        out << QString::number(set.ReadOutFiles(first.path()));
        out << QString::number(set.ReadOutFiles(second.path()));
        // For each protein: its reference, gi number, score, correlation, peptides, and its hit
        // numbers rank by rank.
        for (const auto& p : set.GetProteins()) {
            QStringList hits;
            for (int r = 0; r < kConsensusRanks; ++r)
                for (const HitNumber& h : p->hitNumbersByRank[r])
                    hits << QString::number(h.value());
            out << QStringList{p->reference,          QString::number(p->giNumber),
                               Number(p->score),      Number(p->correlation),
                               p->peptides.join(','), hits.join(',')}
                       .join('|');
        }
        return out;
    };
    const QStringList alone = load(0);
    // Two of the lines are return values, so more than 20 lines means at least 19 proteins were
    // compared.
    ASSERT_GT(alone.size(), 20);
    EXPECT_EQ(load(1), alone);
    EXPECT_EQ(load(4), alone);
}

TEST_F(ResultsFolderParseTest, ACancelledParallelLoadStopsCleanly) {
    QTemporaryDir dir;
    ASSERT_TRUE(doctest::WriteSorvexFolder(dir.path(), 600));
    // Cancels at the 1st, 50th and 300th status ending in ".out", early and mid-load.
    for (int cancelAt : {1, 50, 300}) {
        SCOPED_TRACE(cancelAt);
        doctest::MessageCollector collector;
        CSorvexResults set;
        set.SetRawFilePath("run.raw");
        set.SetParseThreads(4);
        set.SetNotifyTarget(&collector);
        // Counted atomically because the callback runs on the worker thread, not the test thread.
        std::atomic<int> files{0};
        set.SetStatusCallback([&](const QString& s) {
            // Cancel is called from inside the status callback. The checks below expect exactly
            // cancelAt hits and rows, so nothing from files past that point may be kept.
            if (s.endsWith(".out") && ++files == cancelAt) set.Cancel();
        });
        ASSERT_TRUE(set.Initialize());
        bool result = true;
        // On a thread of its own, as the program loads.
        std::thread worker([&] { result = set.ReadResults(dir.path()); });
        worker.join();
        EXPECT_FALSE(result);
        EXPECT_EQ(set.GetHitCount(), cancelAt);
        collector.deliver();
        EXPECT_EQ(static_cast<int>(collector.dtaRows().size()), cancelAt);
        // The set loads again afterwards, whole.
        ASSERT_TRUE(set.Initialize());
        EXPECT_TRUE(set.ReadResults(dir.path()));
        EXPECT_EQ(set.GetHitCount(), 600);
    }
}
