// Comet's hits read while Comet writes them: the same hits as the whole file's, read once Comet
// has ended, whatever was read of it before and whatever became of the file meanwhile.

#include "tools/sorvex/CometResults.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace zar;

namespace {

const QByteArray kAheadHeader =
    "CometVersion 2019.01 rev. 5\tcomet\n"
    "scan\tnum\tcharge\texp_neutral_mass\tcalc_neutral_mass\txcorr\tdelta_cn\tsp_score\t"
    "ions_matched\tions_total\tplain_peptide\tprev_aa\tnext_aa\tprotein\tprotein_count\t"
    "modifications\n";

// Hit lines of scans [first, last], three ranks each, written best last; `odd` puts in what a
// reader must take as it comes: CRLF ends, blank lines, Latin-1 and UTF-8 text, lines that begin
// with the bytes of a byte-order mark.
QByteArray AheadHitLines(int first, int last, bool odd) {
    QByteArray text;
    for (int scan = first; scan <= last; ++scan) {
        for (int rank : {3, 2, 1}) {
            const QByteArray end = odd && scan % 3 == 0 ? "\r\n" : "\n";
            if (odd && scan % 13 == 0 && rank == 2) text += "\xEF\xBB\xBF";
            if (odd && scan % 17 == 0 && rank == 3) text += "\xFF\xFE";
            const QByteArray protein = odd && scan % 5 == 0   ? QByteArray("pr\xc3\xb6tein")
                                       : odd && scan % 7 == 0 ? QByteArray("pr\xf6tein")
                                                              : QByteArray("protein");
            text += QByteArray::number(scan) + '\t' + QByteArray::number(rank) + "\t2\t905.5\t" +
                    QByteArray::number(900 + rank) + "\t0." + QByteArray::number(rank) +
                    "\t0.1\t40.0\t4\t14\tPEPTIDE\tK\tR\t" + protein + ",tr|" +
                    QByteArray::number(scan) + "\t2\t" + (rank == 1 ? "4_V_15.994900" : "-") + end;
            if (odd && scan % 11 == 0) text += "\r\n";
        }
    }
    return text;
}

// Every hit as text, to compare two readings whole.
QStringList AheadHitsText(const CCometResults& results) {
    QStringList lines{results.version()};
    for (const auto& [key, hits] : results.all())
        for (const CometHit& h : hits)
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                         .arg(key.first)
                         .arg(key.second)
                         .arg(h.rank)
                         .arg(h.calculatedMass)
                         .arg(h.xcorr)
                         .arg(h.peptide, h.proteins.join(QLatin1Char(',')),
                              h.modifications.join(QLatin1Char(',')))
                         .arg(h.proteinCount);
    return lines;
}

bool AppendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

class CometResultsAheadTest : public ::testing::Test {
  protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // The hits of the file at `at` read whole, and how it was read.
    QStringList readWhole(const QString& at, bool& ok, QString& error) const {
        CCometResults results;
        ok = results.read(at, error);
        return AheadHitsText(results);
    }

    QTemporaryDir dir_;
};

// The file is written a piece at a time while it is followed, as Comet writes it; what the
// thread read before Comet ended and what is left read afterwards give the hits of the whole.
TEST_F(CometResultsAheadTest, HitsReadAheadAreTheWholeFilesHits) {
    struct Case {
        const char* name;
        bool odd;
        bool cutAtEnd;  // the last line without its end
    };
    const Case cases[] = {
        {"plain.txt", false, false}, {"odd.txt", true, false}, {"cut.txt", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = path(c.name);
        CCometResultsAhead ahead;
        ahead.start(at);
        ASSERT_TRUE(AppendToFile(at, kAheadHeader));
        // A piece that ends inside a line, then the rest of it.
        const QByteArray first = AheadHitLines(1, 1500, c.odd);
        ASSERT_TRUE(AppendToFile(at, first.left(first.size() - 7)));
        ASSERT_TRUE(AppendToFile(at, first.right(7)));
        // Some hit lines were read before the rest is written.
        ASSERT_TRUE(zartest::WaitFor([&] { return ahead.bytesReadAhead() > 0; }));
        QByteArray rest = AheadHitLines(1501, 3000, c.odd);
        if (c.cutAtEnd) rest += "3001\t1\t2\t905.5";
        ASSERT_TRUE(AppendToFile(at, rest));

        CCometResults results;
        QString error;
        ASSERT_TRUE(results.read(ahead, at, error)) << error.toStdString();
        bool ok = false;
        QString wholeError;
        const QStringList whole = readWhole(at, ok, wholeError);
        ASSERT_TRUE(ok);
        EXPECT_EQ(results.scanCount(), 3000);
        EXPECT_EQ(AheadHitsText(results), whole);
    }
}

// What was read ahead counts only for the very file at the path once Comet has ended: a file put
// in its place, a file never made, a file that lacks a column or begins with a byte-order mark
// give what reading it whole gives, failures worded alike.
TEST_F(CometResultsAheadTest, AnotherFileAtThePathIsReadWhole) {
    struct Case {
        const char* name;
        std::function<bool(const QString&, CCometResultsAhead&)> write;
    };
    const Case cases[] = {
        {"replaced",
         [](const QString& at, CCometResultsAhead& ahead) {
             if (!AppendToFile(at, kAheadHeader + AheadHitLines(1, 2000, false))) return false;
             if (!zartest::WaitFor([&] { return ahead.bytesReadAhead() > 0; })) return false;
             const QString other = at + QStringLiteral(".other");
             return AppendToFile(other, kAheadHeader + AheadHitLines(500, 900, true)) &&
                    QFile::remove(at) && QFile::rename(other, at);
         }},
        {"never made", [](const QString&, CCometResultsAhead&) { return true; }},
        {"no charge column",
         [](const QString& at, CCometResultsAhead&) {
             return AppendToFile(at, "CometVersion\nscan\tnum\n" + AheadHitLines(1, 900, false));
         }},
        {"byte-order mark",
         [](const QString& at, CCometResultsAhead&) {
             return AppendToFile(at, "\xEF\xBB\xBF" + kAheadHeader + AheadHitLines(1, 900, true));
         }},
        {"header only",
         [](const QString& at, CCometResultsAhead&) { return AppendToFile(at, kAheadHeader); }}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = path("results") + QString::number(++n) + QStringLiteral(".txt");
        CCometResultsAhead ahead;
        ahead.start(at);
        ASSERT_TRUE(c.write(at, ahead));
        CCometResults results;
        QString error;
        const bool read = results.read(ahead, at, error, QStringLiteral("shown.txt"));
        CCometResults alone;
        QString aloneError;
        const bool aloneRead = alone.read(at, aloneError, QStringLiteral("shown.txt"));
        EXPECT_EQ(read, aloneRead);
        EXPECT_EQ(error, aloneError);
        EXPECT_EQ(AheadHitsText(results), AheadHitsText(alone));
    }
}

// Given up before Comet made its file, and started again on another: nothing of the first stays.
TEST_F(CometResultsAheadTest, StoppedBeforeTheFileIsMadeLeavesNothingBehind) {
    CCometResultsAhead ahead;
    ahead.start(path("late.txt"));
    ahead.stop();
    const QString at = path("second.txt");
    ASSERT_TRUE(AppendToFile(at, kAheadHeader + AheadHitLines(1, 50, false)));
    ahead.start(at);
    CCometResults results;
    QString error;
    ASSERT_TRUE(results.read(ahead, at, error)) << error.toStdString();
    EXPECT_EQ(results.scanCount(), 50);
    EXPECT_EQ(results.hits(7, 2).size(), 3u);
}

}  // namespace
