// Every kind of save works on a disk that keeps no hard links, makes no unnamed files or takes no
// flags on a rename (a FAT or exFAT memory stick, some network disks): through a seam that makes
// those calls fail as they fail there, and on a real FAT and exFAT image where one can be mounted.
// The promises hold as on any disk: a name taken meanwhile is left and the next one taken, only
// the file agreed to is replaced, nothing is left beside the file.

#include "platform/core/FileSave.h"
#include "platform/core/TextFile.h"

#include "tests/support/FatDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace zar;

namespace {

// The names in the folder, sorted, as one line.
std::string FatFilesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names.join(QLatin1Char(' ')).toStdString();
}

// Saves `bytes` to `target`; `meanwhile` runs between the write and the placing.
Status FatSave(const SaveTarget& target, const QByteArray& bytes, QString* placed,
               const std::function<void()>& meanwhile = {}) {
    CFileSave save;
    if (Status begun = save.Begin(target); !begun.ok()) return begun;
    if (::write(save.Descriptor(), bytes.constData(), bytes.size()) != bytes.size())
        return Status::Failed(QStringLiteral("not written"));
    if (meanwhile) meanwhile();
    return save.Place(placed);
}

// Every kind of save of the platform's, in `folder` (empty at first): a new name, a name taken
// meanwhile, the file the user agreed to replace, the program's own file written again, a
// library's scratch file, a name of a folder held open, a text written whole. Each lands whole,
// and nothing else is left in the folder.
void SaveEveryKindIn(const QString& folder) {
    const auto at = [&](const char* name) { return folder + QLatin1Char('/') + name; };
    QString placed;
    Status saved = FatSave({at("BSA2Summary.xlsx"), {}, {}}, "workbook", &placed);
    ASSERT_TRUE(saved.ok()) << saved.text.toStdString();
    EXPECT_EQ(placed, at("BSA2Summary.xlsx"));

    saved = FatSave({at("report.pdf"), {}, {}}, "ours", &placed,
                    [&] { zartest::WriteBytes(at("report.pdf"), "another program's"); });
    ASSERT_TRUE(saved.ok()) << saved.text.toStdString();
    EXPECT_EQ(placed, at("report_2.pdf"));
    EXPECT_EQ(zartest::ReadBytes(at("report.pdf")), "another program's");
    EXPECT_EQ(zartest::ReadBytes(at("report_2.pdf")), "ours");

    saved = FatSave({at("report.pdf"), IdentityOf(at("report.pdf")), {}}, "agreed", &placed);
    ASSERT_TRUE(saved.ok()) << saved.text.toStdString();
    EXPECT_EQ(placed, at("report.pdf"));
    EXPECT_EQ(zartest::ReadBytes(at("report.pdf")), "agreed");

    for (const char* list : {"first list", "second list"}) {
        saved = FatSave({at("SorvexList"), {}, {}, true}, list, &placed);
        ASSERT_TRUE(saved.ok()) << saved.text.toStdString();
        EXPECT_EQ(zartest::ReadBytes(at("SorvexList")), list);
    }

    {
        CFileSave save;
        ASSERT_TRUE(save.Begin({at("printout.pdf"), {}, {}}).ok());
        QString scratch;
        ASSERT_TRUE(save.MakeScratch(&scratch).ok());
        zartest::WriteBytes(scratch, "%PDF pages");
        ASSERT_TRUE(save.Place(&placed).ok());
        EXPECT_EQ(zartest::ReadBytes(at("printout.pdf")), "%PDF pages");
    }

    const int held = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    for (const char* params : {"[SORVEX] 1", "[SORVEX] 2"}) {
        SaveTarget inHeld{QStringLiteral("sorvex.params"), {}, {}, true};
        inHeld.folder = held;
        inHeld.folderPath = folder;
        AtomicTextWriter writer(inHeld);
        ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
        writer.write(QString::fromLatin1(params));
        ASSERT_TRUE(writer.commit()) << writer.errorString().toStdString();
    }
    ::close(held);
    EXPECT_EQ(zartest::ReadBytes(at("sorvex.params")), "[SORVEX] 2");

    QString error;
    ASSERT_TRUE(WriteTextFileAtomically(at("HKEY_CURRENT_USER.json"), "{}", &error))
        << error.toStdString();
    ASSERT_TRUE(WriteTextFileAtomically(at("HKEY_CURRENT_USER.json"), "{\"a\":1}", &error))
        << error.toStdString();
    ASSERT_TRUE(WriteFileUnsynced(at("BSA1.0002.0002.2.dta"), "1000.5 2\n", &error))
        << error.toStdString();
    EXPECT_EQ(zartest::ReadBytes(at("HKEY_CURRENT_USER.json")), "{\"a\":1}");

    EXPECT_EQ(FatFilesIn(folder),
              "BSA1.0002.0002.2.dta BSA2Summary.xlsx HKEY_CURRENT_USER.json SorvexList "
              "printout.pdf report.pdf report_2.pdf sorvex.params")
        << "nothing is left beside the files";
}

}  // namespace

TEST(FileSaveFatDisk, EveryKindOfSaveWorksWhereTheDiskKeepsNoHardLinks) {
    zartest::ScopedTempFolder temp;
    zartest::SaveOnEveryDiskWithoutLinks(SaveEveryKindIn);
}

TEST(FileSaveFatDisk, EveryKindOfSaveWorksOnAnExFatDisk) {
    zartest::ScopedTempFolder temp;
    zartest::ScopedFatDisk disk(zartest::ScopedFatDisk::Kind::ExFat);
    if (!disk.ok())
        GTEST_SKIP() << "no exFAT disk can be mounted here: " << disk.why().toStdString();
    SaveEveryKindIn(disk.path());
}

TEST(FileSaveFatDisk, EveryKindOfSaveWorksOnAFatDisk) {
    zartest::ScopedTempFolder temp;
    zartest::ScopedFatDisk disk(zartest::ScopedFatDisk::Kind::Fat);
    if (!disk.ok()) GTEST_SKIP() << "no FAT disk can be mounted here: " << disk.why().toStdString();
    SaveEveryKindIn(disk.path());
}
