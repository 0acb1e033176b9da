// The .out files made while Comet searches are written whole under their names, as a file
// written the ordinary way would be; a name already taken is replaced as before, one that cannot
// be is refused with why; and files made but never written leave nothing behind.

#include "tools/sorvex/OutFilesAhead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

std::vector<ListedSpectrum> AheadSpectra(const QString& folder, int count) {
    std::vector<ListedSpectrum> spectra(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        spectra[static_cast<size_t>(i)].outPath =
            QDir(folder).filePath(QStringLiteral("run.%1.%1.2.out").arg(i + 1, 4, 10, QChar('0')));
    return spectra;
}

QByteArray AheadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList AheadEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

}  // namespace

TEST(OutFilesAheadTest, FilesMadeAheadAreWrittenWholeUnderTheirNames) {
    QTemporaryDir folder;
    const std::vector<ListedSpectrum> spectra = AheadSpectra(folder.path(), 3);
    // An old .out of the second spectrum, and a folder where the third's would go.
    QFile old(spectra[1].outPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an old search's hits");
    old.close();
    ASSERT_TRUE(QDir().mkdir(spectra[2].outPath));

    COutFilesAhead files;
    files.start(spectra);
    files.stop();
    QString why;
    EXPECT_TRUE(files.write(0, spectra[0].outPath, "first\n", &why)) << why.toStdString();
    EXPECT_TRUE(files.write(1, spectra[1].outPath, "second\n", &why)) << why.toStdString();
    EXPECT_FALSE(files.write(2, spectra[2].outPath, "third\n", &why));
    EXPECT_TRUE(why.contains(spectra[2].outPath)) << why.toStdString();

    EXPECT_EQ(AheadBytes(spectra[0].outPath), "first\n");
    EXPECT_EQ(AheadBytes(spectra[1].outPath), "second\n");
    EXPECT_TRUE(QFileInfo(spectra[2].outPath).isDir());
    // Readable by others, as any file written the ordinary way.
    EXPECT_TRUE(QFileInfo(spectra[0].outPath).permissions() & QFile::ReadOther);
    EXPECT_EQ(AheadEntries(folder.path()),
              QStringList({"run.0001.0001.2.out", "run.0002.0002.2.out", "run.0003.0003.2.out"}));
}

// A run that ends before its files are written (a stop, Comet failing) leaves none of them, and
// a file for a spectrum beyond those made is written the ordinary way.
TEST(OutFilesAheadTest, FilesNeverWrittenLeaveNothing) {
    QTemporaryDir folder;
    const std::vector<ListedSpectrum> spectra = AheadSpectra(folder.path(), 50);
    {
        COutFilesAhead files;
        files.start(spectra);
    }
    EXPECT_EQ(AheadEntries(folder.path()), QStringList());

    COutFilesAhead files;
    files.start(AheadSpectra(folder.path(), 1));
    files.stop();
    QString why;
    EXPECT_TRUE(files.write(7, spectra[7].outPath, "eighth\n", &why)) << why.toStdString();
    EXPECT_EQ(AheadBytes(spectra[7].outPath), "eighth\n");
}
