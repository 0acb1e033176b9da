// The FASTA tools add entries to a database on a disk that keeps no hard links and makes no
// unnamed files (a lab's exFAT or FAT memory stick, some network disks), as anywhere: the
// database is whole after each, and nothing is left beside it.

#include "databases/FastaUtilities.h"

#include "platform/core/Status.h"
#include "tests/support/FatDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

void AddEntriesIn(const QString& folder) {
    const QString db = folder + QStringLiteral("/mydb.fasta");
    zartest::WriteBytes(db, ">first\nMKWVTFISLLLLFSSAYS\n");
    AddEntryRequest request;
    request.databasePath = db;
    request.massOption = 2;
    for (const char* protein : {"second", "third"}) {
        request.description = QString::fromLatin1(protein);
        request.sequence = QStringLiteral("GGK");
        const AddEntryResult added = AddDatabaseEntry(request);
        ASSERT_TRUE(added.added) << added.status.text.toStdString();
    }
    const QByteArray text = zartest::ReadBytes(db);
    EXPECT_TRUE(text.startsWith(">first\nMKWVTFISLLLLFSSAYS\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(">second")) << text.toStdString();
    EXPECT_TRUE(text.contains(">third")) << text.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"mydb.fasta"})
        << "nothing is left beside the database";
}

}  // namespace

TEST(FastaFatDisk, EntriesAreAddedWhereTheDiskKeepsNoHardLinks) {
    zartest::ScopedTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::SaveOnEveryDiskWithoutLinks(AddEntriesIn);
}

TEST(FastaFatDisk, EntriesAreAddedOnAnExFatDisk) {
    zartest::ScopedTempFolder temp;
    zartest::MessageBoxCapture boxes;
    zartest::ScopedFatDisk disk(zartest::ScopedFatDisk::Kind::ExFat);
    if (!disk.ok())
        GTEST_SKIP() << "no exFAT disk can be mounted here: " << disk.why().toStdString();
    AddEntriesIn(disk.path());
}
