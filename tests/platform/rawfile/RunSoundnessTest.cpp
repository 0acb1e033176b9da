// A run file is read whole or refused, the same way on every open, however many readers read
// it; runs other programs write open as those programs read them; a refusal names the file and
// the true reason.
//
// Fixtures (tests/data/rawfile), written by the project's writer (RunFileWriter.h): indexed.mzML
// and indexed.mzXML, eleven spectra with scans 100, 102, ... 120 (MS1 every third, five peaks
// each); by hand from them: index_wrong.mzML (the index offsets of every spectrum but the first
// 37 bytes too far), index_short.mzML (scan 108 left out of the index), parent_mzml.mzXML (a
// parent file named "odd.mzML", as converters from mzML write it, the index moved with it),
// indexed.mzML.gz (gzip); one_peak.mzML, one scan (7) of one peak.

#include "platform/rawfile/RunFileWriter.h"
#include "platform/rawfile/RunOpenFailure.h"
#include "platform/rawfile/VRawfile.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zar;

namespace {

QString RunFixture(const char* name) {
    return zartest::DataPath(QStringLiteral("rawfile/") + name);
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(bytes) == bytes.size() && out.flush();
}

// Every scan of an open run with its peaks, one line each.
QStringList ScanLines(VRawfile& raw) {
    QStringList lines{QStringLiteral("%1 spectra").arg(raw.numSpectra())};
    for (int scan : raw.scanNumbers()) {
        RawScanHeader header;
        std::vector<CVXDataPeak> peaks;
        if (!raw.spectrum(scan, peaks, &header)) {
            lines << QStringLiteral("scan %1 unreadable").arg(scan);
            continue;
        }
        QString line = QStringLiteral("scan %1 ms%2 at %3:")
                           .arg(scan)
                           .arg(header.msLevel)
                           .arg(header.retentionTime);
        for (const CVXDataPeak& peak : peaks)
            line += QStringLiteral(" %1/%2").arg(peak.dPosition).arg(peak.dIntensity);
        lines << line;
    }
    return lines;
}

// A run long enough to be read in parts: MS2 spectra only, so that a peak list holds them all,
// of many peaks each, as a real run's are.
constexpr int kSpectra = 300;

RunSpectrum LongRunSpectrum(int index) {
    RunSpectrum s;
    s.scanNumber = 1 + index;
    s.msLevel = 2;
    s.retentionTime = 5.0 + index * 0.02;
    s.precursors = {{400.0 + index * 1.5, 2, "cid", 35.0}};
    for (int k = 0; k < 60 + index % 40; ++k) {
        s.mz.push_back(110.0 + k * 13.25 + index * 0.001);
        s.intensity.push_back(50.0 + (index * 31 + k * 17) % 997);
    }
    return s;
}

class RunSoundness : public ::testing::Test {
  protected:
    QString written(const char* name) {
        const QString path = folder.filePath(QLatin1String(name));
        QString error;
        EXPECT_TRUE(WriteRunFile(path, kSpectra, LongRunSpectrum, error)) << error.toStdString();
        return path;
    }
    // The same run without its index, as many converters write mzML.
    QString withoutIndex(const QString& indexed, const char* name) {
        const QByteArray whole = Bytes(indexed);
        const qsizetype start = whole.indexOf("<mzML");
        const qsizetype stop = whole.indexOf("</mzML>") + 7;
        const QString path = folder.filePath(QLatin1String(name));
        EXPECT_TRUE(Write(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" +
                                    whole.mid(start, stop - start) + '\n'));
        return path;
    }

    QTemporaryDir folder;
};

// Opens `path` with `readers` readers; the lines of ScanLines(), or the error.
QStringList Opened(const QString& path, std::size_t readers) {
    RawOpenOptions options;
    options.readers = readers;
    VRawfile raw;
    if (!raw.open(path, options)) return {QStringLiteral("refused: ") + raw.lastError()};
    return ScanLines(raw);
}

}  // namespace

// A run cut anywhere is refused, by name and as cut short, on every open, by one reader and by
// eight: never read as far as the cut, never refused for a spectrum it holds whole.
TEST_F(RunSoundness, ACutRunIsRefusedOnEveryOpen) {
    const QString mzml = written("run.mzML");
    const QString runs[] = {mzml, withoutIndex(mzml, "bare.mzML"), written("run.mzXML"),
                            written("run.mgf")};
    for (const QString& run : runs) {
        const QByteArray whole = Bytes(run);
        const bool peakList = run.endsWith(QLatin1String(".mgf"));
        const bool mzxml = run.endsWith(QLatin1String(".mzXML"));
        const QByteArray spectrumTag = peakList ? "BEGIN IONS" : mzxml ? "<scan " : "<spectrum ";
        const QByteArray closing = peakList ? "END IONS" : mzxml ? "</scan>" : "</spectrum>";
        const qsizetype lastSpectrum = whole.lastIndexOf(spectrumTag);
        const qsizetype lastEnd = whole.lastIndexOf(closing) + closing.size();
        const struct {
            const char* where;
            qsizetype at;
        } cuts[] = {
            {"inside the first spectrum", whole.indexOf(spectrumTag) + 40},
            {"in the middle", whole.size() / 2},
            {"inside the last spectrum", lastSpectrum + (lastEnd - lastSpectrum) / 3},
            {"in the last spectrum's peaks", lastSpectrum + (lastEnd - lastSpectrum) * 3 / 4},
            {"inside the last spectrum's end", whole.lastIndexOf(closing) + 5},
            {"after the last spectrum's start", lastSpectrum + spectrumTag.size() + 1},
            {"after the last spectrum", lastEnd},
            {"before the end", whole.size() - 20},
            {"at the last byte", whole.size() - 2},
        };
        for (const auto& cut : cuts) {
            // A peak list whose last entry is whole is no cut that can be told.
            if (peakList && cut.at == lastEnd) continue;
            const QString path =
                QFileInfo(run).dir().filePath(QStringLiteral("cut-") + QFileInfo(run).fileName());
            ASSERT_TRUE(Write(path, whole.left(cut.at))) << cut.where;
            for (const std::size_t readers : {std::size_t{1}, std::size_t{8}}) {
                for (int open = 0; open < (readers == 1 ? 1 : 3); ++open) {
                    const QStringList got = Opened(path, readers);
                    ASSERT_EQ(got.size(), 1)
                        << qPrintable(run) << " cut " << cut.where << ", " << readers
                        << " readers: read " << qPrintable(got.first());
                    EXPECT_TRUE(got.first().startsWith("refused: The file \"" + path + "\""))
                        << qPrintable(got.first());
                    EXPECT_TRUE(got.first().contains(QLatin1String("it is cut short")))
                        << qPrintable(run) << " cut " << cut.where << ", " << readers
                        << " readers: " << qPrintable(got.first());
                }
            }
        }
    }
}

// 4 KiB of zero bytes inside a run (a crash, a bad sector), over the end of one spectrum and the
// start of the next: refused by name, a peak list as an XML run is, never read with the peaks of
// both joined into one spectrum and the next left out.
TEST_F(RunSoundness, ZeroBytesInsideARunAreRefused) {
    const QString mzml = written("run.mzML");
    for (const QString& run : {mzml, written("run.mzXML"), written("run.mgf")}) {
        QByteArray bytes = Bytes(run);
        const bool peakList = run.endsWith(QLatin1String(".mgf"));
        const QByteArray closing = peakList                                ? "END IONS"
                                   : run.endsWith(QLatin1String(".mzXML")) ? "</scan>"
                                                                           : "</spectrum>";
        const qsizetype boundary = bytes.indexOf(closing, bytes.size() / 2);
        ASSERT_GT(boundary, 0);
        bytes.replace(boundary - 2048, 4096, QByteArray(4096, '\0'));
        const QString path = folder.filePath(QStringLiteral("zeros-") + QFileInfo(run).fileName());
        ASSERT_TRUE(Write(path, bytes));
        for (const std::size_t readers : {std::size_t{1}, std::size_t{8}}) {
            const QStringList got = Opened(path, readers);
            ASSERT_EQ(got.size(), 1) << qPrintable(path) << ": read " << qPrintable(got.first());
            EXPECT_TRUE(got.first().startsWith("refused: The file \"" + path + "\""))
                << qPrintable(got.first());
        }
        VRawfile raw;
        EXPECT_FALSE(raw.openBytes(bytes, QFileInfo(run).fileName())) << qPrintable(run);
        if (!peakList) continue;
        const QString told = Opened(path, 1).first();
        EXPECT_TRUE(
            told.contains(QStringLiteral("it is damaged: it holds zero bytes (from byte %1, "
                                         "in entry 150), which no peak list holds.")
                              .arg(boundary - 2048)))
            << qPrintable(told);
        EXPECT_TRUE(raw.lastError().contains(
            QStringLiteral("it holds zero bytes (from byte %1").arg(boundary - 2048)))
            << qPrintable(raw.lastError());
    }
}

// A run the reader refuses is told by the reader's reason after the fixed first line, with no
// guess at another cause ("a newer revision") after it: a peak list holding zero bytes, inside
// or only, a file that is not there. Without a reason the fixed words stand.
TEST_F(RunSoundness, ARefusedRunIsToldByItsReasonAlone) {
    QByteArray zerosInside = Bytes(written("run.mgf"));
    const qsizetype begin = zerosInside.indexOf("BEGIN IONS", zerosInside.size() / 2);
    ASSERT_GT(begin, 0);
    zerosInside.replace(begin - 100, 200, QByteArray(200, '\0'));
    const struct {
        const char* name;
        QByteArray bytes;
        bool exists;
    } cases[] = {
        {"zeros-inside.mgf", zerosInside, true},
        {"zeros-only.mgf", QByteArray(4096, '\0'), true},
        {"missing.mgf", QByteArray(), false},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QLatin1String(c.name));
        if (c.exists) ASSERT_TRUE(Write(path, c.bytes)) << c.name;
        VRawfile raw;
        ASSERT_FALSE(raw.open(path)) << c.name;
        const QString why = raw.lastError();
        ASSERT_FALSE(why.isEmpty()) << c.name;
        const QString told = RunOpenFailedText(why);
        EXPECT_EQ(told, QStringLiteral("Error - failed to open raw file.\n") + why) << c.name;
        EXPECT_FALSE(told.contains(QStringLiteral("newer revision"))) << qPrintable(told);
        EXPECT_TRUE(told.contains(path)) << qPrintable(told);
    }
    EXPECT_EQ(RunOpenFailedText(QString()),
              QStringLiteral("Error - failed to open raw file.\nThe raw file may be a newer "
                             "revision or damaged."));
}

// Zero bytes at the start of a peak list or over one of its BEGIN IONS lines: refused in the
// program's words, naming where they are, never with the library's words for another fault.
TEST_F(RunSoundness, ZeroBytesAnywhereInAPeakListAreRefusedInTheProgramsWords) {
    const QByteArray bytes = Bytes(written("run.mgf"));
    const qsizetype begin = bytes.indexOf("BEGIN IONS", bytes.size() / 2);
    ASSERT_GT(begin, 0);
    const qsizetype entry = bytes.left(begin).count("BEGIN IONS");
    const struct {
        const char* what;
        qsizetype at;
        qsizetype length;
        QString where;
    } cases[] = {
        {"at its start", 0, 64, QStringLiteral("byte 0)")},
        {"over a BEGIN IONS line", begin - 1, 12,
         QStringLiteral("byte %1, in entry %2)").arg(begin - 1).arg(entry)},
        {"in its last byte", bytes.size() - 1, 1, QString()},
    };
    for (const auto& c : cases) {
        QByteArray damaged = bytes;
        damaged.replace(c.at, c.length, QByteArray(c.length, '\0'));
        const QString path = folder.filePath(QStringLiteral("zeros.mgf"));
        ASSERT_TRUE(Write(path, damaged));
        const QString told = Opened(path, 1).first();
        EXPECT_TRUE(told.contains(QStringLiteral("it is damaged: it holds zero bytes (from ")))
            << c.what << ": " << qPrintable(told);
        EXPECT_TRUE(told.contains(c.where)) << c.what << ": " << qPrintable(told);
        EXPECT_FALSE(told.contains(QStringLiteral("END IONS tag"))) << c.what;
        VRawfile raw;
        EXPECT_FALSE(raw.openBytes(damaged, QStringLiteral("zeros.mgf")));
        EXPECT_TRUE(raw.lastError().contains(QStringLiteral("it holds zero bytes")))
            << c.what << ": " << qPrintable(raw.lastError());
    }
}

// An intact run reads the same on every open, by one reader and by eight.
TEST_F(RunSoundness, AnIntactRunReadsTheSameOnEveryOpen) {
    const QString mzml = written("run.mzML");
    for (const QString& run :
         {mzml, withoutIndex(mzml, "bare.mzML"), written("run.mzXML"), written("run.mgf")}) {
        const QStringList once = Opened(run, 1);
        ASSERT_EQ(once.size(), kSpectra + 1) << qPrintable(once.first());
        for (int open = 0; open < 20; ++open)
            ASSERT_EQ(Opened(run, 8), once) << qPrintable(run) << ", open " << open;
    }
}

// Runs that other programs write open as those programs read them: the spectra the file holds,
// with a note where its index was wrong.
TEST(RunSoundnessFixtures, RunsOtherProgramsWriteOpenAsTheyReadThem) {
    VRawfile reference;
    ASSERT_TRUE(reference.open(RunFixture("indexed.mzML"))) << reference.lastError().toStdString();
    const QStringList expected = ScanLines(reference);
    ASSERT_EQ(expected.size(), 12);
    EXPECT_TRUE(reference.openNote().isEmpty());
    const struct {
        const char* file;
        const char* note;  // words of the open's note; empty: none
    } cases[] = {
        {"indexed.mzXML", ""},
        {"parent_mzml.mzXML", ""},
        {"indexed.mzML.gz", ""},
        {"index_wrong.mzML", "its index does not point at spectrum 2 of its body"},
        {"index_short.mzML", "its index lists 10 spectra, its body holds 11"},
    };
    for (const auto& c : cases) {
        for (const std::size_t readers : {std::size_t{1}, std::size_t{8}}) {
            RawOpenOptions options;
            options.readers = readers;
            VRawfile raw;
            ASSERT_TRUE(raw.open(RunFixture(c.file), options))
                << c.file << ": " << raw.lastError().toStdString();
            EXPECT_EQ(ScanLines(raw), expected) << c.file;
            if (*c.note == '\0') {
                EXPECT_TRUE(raw.openNote().isEmpty())
                    << c.file << ": " << raw.openNote().toStdString();
            } else {
                EXPECT_EQ(raw.openNote(),
                          QStringLiteral("The index of \"%1\" does not match its spectra (%2): "
                                         "they were read where the file holds them.")
                              .arg(RunFixture(c.file), QLatin1String(c.note)))
                    << raw.openNote().toStdString();
            }
        }
        // The bytes of the file read as the file is.
        VRawfile fromBytes;
        if (!QString(c.file).endsWith(QLatin1String(".gz"))) {
            ASSERT_TRUE(fromBytes.openBytes(Bytes(RunFixture(c.file)), QLatin1String(c.file)))
                << c.file << ": " << fromBytes.lastError().toStdString();
            EXPECT_EQ(ScanLines(fromBytes), expected) << c.file;
        }
    }
}

// The long runs read in parts with a wrong or short index: read by their body in parts too.
TEST_F(RunSoundness, ALongRunWithAWrongIndexIsReadByItsBody) {
    const QString run = written("run.mzML");
    const QStringList expected = Opened(run, 1);
    QByteArray shortIndex = Bytes(run);
    const qsizetype entry = shortIndex.indexOf("<offset idRef=\"scan=150\">");
    shortIndex.remove(entry, shortIndex.indexOf('\n', entry) + 1 - entry);
    // The index's own place follows.
    const qsizetype list = shortIndex.indexOf("<indexList ");
    const qsizetype offsetAt = shortIndex.indexOf("<indexListOffset>") + 17;
    shortIndex.replace(offsetAt, shortIndex.indexOf('<', offsetAt) - offsetAt,
                       QByteArray::number(list));
    const QString path = folder.filePath(QStringLiteral("short.mzML"));
    ASSERT_TRUE(Write(path, shortIndex));
    for (const std::size_t readers : {std::size_t{1}, std::size_t{8}}) {
        RawOpenOptions options;
        options.readers = readers;
        VRawfile raw;
        ASSERT_TRUE(raw.open(path, options)) << raw.lastError().toStdString();
        EXPECT_EQ(ScanLines(raw), expected);
        EXPECT_TRUE(raw.openNote().contains(
            QLatin1String("its index lists 299 spectra, its body holds 300")))
            << raw.openNote().toStdString();
    }
}

// A name that gives no run is refused with what stands there, naming it.
TEST(RunSoundnessFixtures, ARefusalNamesTheFileAndTheTrueReason) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("run.mzML"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString loop = dir.filePath(QStringLiteral("loop.mzML"));
    ASSERT_TRUE(QFile::link(loop, loop));
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/r\xe9sultat.mzML";
    ASSERT_TRUE(QFile::copy(RunFixture("indexed.mzML"), dir.filePath(QStringLiteral("copy"))));
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(QStringLiteral("copy"))).constData(),
                       latin1.constData()),
              0);
    const QString notUtf8 = QFile::decodeName(latin1);
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {fifo, "\"" + fifo + "\" is a named pipe (FIFO), not a file."},
        {loop, "\"" + loop + "\" is a symbolic link that leads round in a loop, to no file."},
        {notUtf8, "The name of the file \"" + notUtf8 +
                      "\" is not UTF-8 text (\uFFFD stands where it is not), and a name given "
                      "as text cannot reach it: rename the file."},
        {dir.path(), "\"" + dir.path() + "\" is a folder, not a file."},
        {dir.filePath(QStringLiteral("missing.mzML")),
         "The file \"" + dir.filePath(QStringLiteral("missing.mzML")) + "\" does not exist."},
    };
    for (const auto& c : cases) {
        VRawfile raw;
        EXPECT_FALSE(raw.open(c.path));
        EXPECT_EQ(raw.lastError(), c.error);
    }
    ::unlink(latin1.constData());
}

// The real runs, and a peak list the project's writer makes of one: read alike by one reader and
// by eight, and refused as cut short wherever they are cut.
TEST_F(RunSoundness, RealRunsAreReadWholeOrRefused) {
    const QString bsa2 = zartest::RealDataPath(QStringLiteral("BSA2.mzML"));
    const QString bsa3 = zartest::RealDataPath(QStringLiteral("BSA3.mzML"));
    if (bsa2.isEmpty() || bsa3.isEmpty()) GTEST_SKIP() << "the real runs are not at hand";
    const QString mgf = folder.filePath(QStringLiteral("BSA2.mgf"));
    {
        VRawfile in;
        ASSERT_TRUE(in.open(bsa2)) << in.lastError().toStdString();
        const std::vector<int>& scans = in.scanNumbers();
        QString error;
        ASSERT_TRUE(WriteRunFile(
            mgf, static_cast<int>(scans.size()),
            [&](int i) {
                std::vector<CVXDataPeak> peaks;
                RawScanHeader h;
                EXPECT_TRUE(in.spectrum(scans[static_cast<std::size_t>(i)], peaks, &h))
                    << in.lastError().toStdString();
                RunSpectrum s;
                s.scanNumber = h.scanNumber;
                s.msLevel = h.msLevel;
                s.retentionTime = h.retentionTime;
                if (h.msLevel > 1)
                    s.precursors = {{h.precursorMass, h.precursorCharge, "cid", 35.0}};
                for (const CVXDataPeak& p : peaks) {
                    s.mz.push_back(p.dPosition);
                    s.intensity.push_back(p.dIntensity);
                }
                return s;
            },
            error))
            << error.toStdString();
    }
    for (const QString& run : {bsa2, bsa3, mgf}) {
        const QStringList once = Opened(run, 1);
        ASSERT_GT(once.size(), 100) << qPrintable(once.first());
        EXPECT_EQ(Opened(run, 8), once) << qPrintable(run);
        const QByteArray whole = Bytes(run);
        const QString cut = folder.filePath(QStringLiteral("cut-") + QFileInfo(run).fileName());
        for (const qsizetype at : {whole.size() / 2, whole.size() - 100}) {
            ASSERT_TRUE(Write(cut, whole.left(at)));
            for (const std::size_t readers : {std::size_t{1}, std::size_t{8}}) {
                const QStringList got = Opened(cut, readers);
                ASSERT_EQ(got.size(), 1) << qPrintable(run) << " cut at " << at;
                EXPECT_TRUE(got.first().contains(QLatin1String("it is cut short")))
                    << qPrintable(got.first());
            }
        }
    }
}
