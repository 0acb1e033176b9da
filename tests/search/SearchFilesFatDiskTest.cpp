// A search's own files (the list of spectra and the parameter file) are written again and again
// on a disk that keeps no hard links and makes no unnamed files (a lab's exFAT or FAT memory
// stick, some network disks), as anywhere: each is whole, read back, and nothing is left beside.

#include "search/DtaListFile.h"
#include "search/ParamFile.h"

#include "tests/support/FatDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zar;

namespace {

void WriteSearchFilesIn(const QString& folder) {
    const QString list = folder + QStringLiteral("/SorvexList");
    const QString params = folder + QStringLiteral("/sorvex.params");
    for (const char* name : {"BSA1.0002.0002.2.dta", "BSA1.0003.0003.2.dta"}) {
        CDtaListFile file;
        ASSERT_TRUE(file.Open(list)) << file.ErrorString().toStdString();
        file.AddName(QString::fromLatin1(name));
        ASSERT_TRUE(file.Close()) << file.ErrorString().toStdString();
        EXPECT_EQ(ReadDtaList(list), QStringList{QString::fromLatin1(name)});
    }
    for (const int results : {5, 9}) {
        CParamFile file;
        file.LoadDefaults(ParamFileType::Sorvex);
        ASSERT_TRUE(file.SetEntryInt("num_results", results));
        ASSERT_TRUE(file.SaveAs(params)) << file.LastStatus().text.toStdString();
        CParamFile again;
        ASSERT_TRUE(again.Open(params)) << again.LastStatus().text.toStdString();
        int read = 0;
        ASSERT_TRUE(again.GetEntryInt("num_results", read));
        EXPECT_EQ(read, results);
    }
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files.join(QLatin1Char(' ')).toStdString(), "SorvexList sorvex.params")
        << "nothing is left beside the files";
}

}  // namespace

TEST(SearchFilesFatDisk, TheListAndParametersAreWrittenWhereTheDiskKeepsNoHardLinks) {
    zartest::ScopedTempFolder temp;
    zartest::SaveOnEveryDiskWithoutLinks(WriteSearchFilesIn);
}

TEST(SearchFilesFatDisk, TheListAndParametersAreWrittenOnAnExFatDisk) {
    zartest::ScopedTempFolder temp;
    zartest::ScopedFatDisk disk(zartest::ScopedFatDisk::Kind::ExFat);
    if (!disk.ok())
        GTEST_SKIP() << "no exFAT disk can be mounted here: " << disk.why().toStdString();
    WriteSearchFilesIn(disk.path());
}
