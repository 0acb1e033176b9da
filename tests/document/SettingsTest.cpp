/*
 * Tests the settings getters and setters in document/Settings.h against the stored values
 * themselves. Each test first creates a zartest::ScopedConfigDir, then reads back what was stored
 * through RegKey on kProgramKey, separately from what the getters return. Folder defaults are
 * derived from XDG_DATA_HOME and written back on their first read, while other defaults are
 * returned without being stored. Paths derived from "Veltrix Path" under kGlobalKey are checked
 * after that value is written directly.
 */
#include "document/Settings.h"

#include "platform/registry/RegKey.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// Opened with false for reading, where 225 and 331 pass true to write; each helper returns whether
// the value is present, so a test can tell a stored default from one the getter only returned.
bool StoredText(const char* name, QString& value) {
    return RegKey(RegRoot::LocalMachine, kProgramKey, false).readString(name, value);
}
bool StoredInt(const char* name, int& value) {
    return RegKey(RegRoot::LocalMachine, kProgramKey, false).readInt(name, value);
}

}  // namespace

TEST(SettingsTest, WrittenBackDefaultsAreStoredOnFirstRead) {
    zartest::ScopedConfigDir config;
    QString text;
    int number = 0;
    // The defaults live under XDG_DATA_HOME, e.g. "<XDG_DATA_HOME>/Korvath/Veltrix/sorvex" for the
    // Sorvex results.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/Korvath/Veltrix/";
    EXPECT_EQ(GetSorvexResultsDirectory(), data + "sorvex");
    EXPECT_TRUE(StoredText("SorvexResultsDirectory", text));
    EXPECT_EQ(text, data + "sorvex");
    EXPECT_EQ(GetPeptideResultsDirectory(), data + "peptide");
    EXPECT_TRUE(StoredText("PeptideResultsDirectory", text));
    EXPECT_EQ(GetConsensusDisplayEntries(), 10);
    EXPECT_TRUE(StoredInt("ConsensusDisplayEntries", number));
    EXPECT_EQ(GetConsensusDisplayMode(), 0);
    EXPECT_TRUE(StoredInt("ConsensusDisplayMode", number));
    EXPECT_EQ(GetSummaryDisplayMode(), 0);
    EXPECT_TRUE(StoredInt("SummaryDisplayMode", number));
    // The directory getters end their folder with '/', so the Database folder reads back with a
    // trailing slash.
    EXPECT_EQ(GetDatabaseDirectory(), data + "Database/");
    EXPECT_TRUE(StoredText("DatabaseDirectory", text));
    EXPECT_EQ(GetSequenceDirectory(), data + "Sequence/");
    // Only the endings of the two URLs are pinned, not their hosts.
    EXPECT_TRUE(GetNCBIBlastURL().endsWith("/blast/blast.cgi"));
    EXPECT_TRUE(StoredText("NCBIBlastURL", text));
    EXPECT_TRUE(GetSwissProtURL().endsWith("/cgi-bin"));
    EXPECT_TRUE(StoredText("SwissProtURL", text));
}

// A new user's folders are folders of this system, in the user's data folder, and they exist
// once the program has asked for them; the Windows defaults an earlier release stored are taken
// as no value. A folder the user chose is never made.
TEST(SettingsTest, ANewUsersFoldersAreLinuxFoldersMadeWhenFirstRead) {
    zartest::ScopedConfigDir config;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/Korvath/Veltrix/";
    // If XDG_DATA_HOME were empty, data would be "/Korvath/Veltrix/" and the next line would
    // remove a folder at the root of the system.
    ASSERT_FALSE(data.startsWith("/Korvath")) << "the tests run with a data folder of their own";
    // Starting without the data folder lets the isDir check below prove that the getter made it.
    QDir(data).removeRecursively();
    struct Case {
        QString (*get)();
        const char* name;
        const char* windowsDefault;
        const char* folder;
    } cases[] = {
        {GetSorvexResultsDirectory, "SorvexResultsDirectory", "C:\\Veltrix\\sorvex", "sorvex"},
        {GetPeptideResultsDirectory, "PeptideResultsDirectory", "C:\\Veltrix\\peptide", "peptide"},
        {GetDatabaseDirectory, "DatabaseDirectory", "C:\\Veltrix\\Database\\", "Database/"},
        {GetSequenceDirectory, "SequenceDirectory", "C:\\Veltrix\\Sequence\\", "Sequence/"},
    };
    // For each folder: the default is a path of this system (no '\\' or ':') and it exists; once
    // the folder is removed and the old Windows default is stored, the getter treats that value as
    // absent, stores its own default again and makes the folder again.
    for (const Case& c : cases) {
        const QString folder = c.get();
        EXPECT_EQ(folder, data + c.folder) << c.name;
        EXPECT_FALSE(folder.contains('\\') || folder.contains(':')) << c.name;
        EXPECT_TRUE(QFileInfo(folder).isDir()) << c.name;
        QDir(folder).removeRecursively();
        RegKey(RegRoot::LocalMachine, kProgramKey, true).writeString(c.name, c.windowsDefault);
        EXPECT_EQ(c.get(), data + c.folder) << c.name;
        QString stored;
        EXPECT_TRUE(StoredText(c.name, stored));
        EXPECT_EQ(stored, data + c.folder) << c.name;
        EXPECT_TRUE(QFileInfo(folder).isDir()) << c.name << " made again";
    }
    // A value set explicitly is returned unchanged, and reading it does not create the folder.
    const QString chosen = data + "chosen-but-missing";
    SetSorvexResultsDirectory(chosen);
    EXPECT_EQ(GetSorvexResultsDirectory(), chosen);
    EXPECT_FALSE(QFileInfo::exists(chosen));
}

// These getters return their fallbacks but store nothing, so after every call below the program
// key still does not exist.
TEST(SettingsTest, OtherDefaultsAreNotWritten) {
    zartest::ScopedConfigDir config;
    struct TextCase {
        QString (*get)();
        const char* name;
        const char* fallback;
    } texts[] = {
        {GetVersionString, "Version", "(Engineering)"},
        {GetDravelMSOptions, "DravelMSOptions", "-Z -X"},
        {GetDravelMSnOptions, "DravelMSnOptions", "-Z -X"},
        {GetDravelMSProgram, "DravelMSProgram", "dravel_ms.exe"},
        {GetDravelMSnProgram, "DravelMSnProgram", "dravel_msn.exe"},
        {GetMassmapOptions, "MassmapOptions", ""},
        {GetMassmapProgram, "MassmapProgram", "massmap.exe"},
        {GetSorvexOptions, "SorvexOptions", ""},
        {GetSorvexProgram, "SorvexProgram", "sorvex27.exe"},
        {GetSorvexQueueProgram, "SorvexQueueProgram", "SorvexQueue.exe"},
        {GetXpressResidue, "XpressResidue", "C"},
    };
    for (const TextCase& c : texts) EXPECT_EQ(c.get(), c.fallback) << c.name;
    EXPECT_EQ(IsSorvexQueueEnabled(), 0);
    EXPECT_EQ(GetDtaGroupScan(), 1);
    EXPECT_EQ(GetDtaMinGroupCount(), 2);
    EXPECT_EQ(GetDtaMinIonCount(), 35);
    EXPECT_DOUBLE_EQ(GetDtaPrecursorTolerance(), 1.4);
    EXPECT_DOUBLE_EQ(GetDtaThreshold(), 100000.0);
    EXPECT_EQ(GetXpressAutoCalculate(), 0);
    EXPECT_DOUBLE_EQ(GetXpressDifference(), 8.0);
    EXPECT_EQ(GetXpressScanWindow(), 6);
    EXPECT_DOUBLE_EQ(GetXpressTolerance(), 1.5);
    EXPECT_EQ(GetVeltrixPath(), "");
    EXPECT_FALSE(RegKey::keyExists(RegRoot::LocalMachine, kProgramKey));
}

// Each setter stores its own type (double, int, text) and the matching getter reads it back
// unchanged.
TEST(SettingsTest, SettersStoreTheirTypes) {
    zartest::ScopedConfigDir config;
    SetDtaPrecursorTolerance(2.25);
    SetDtaMinIonCount(12);
    SetXpressResidue("K");
    SetXpressAutoCalculate(1);
    SetSorvexResultsDirectory("/data/results");
    SetConsensusDisplayEntries(3);
    EXPECT_DOUBLE_EQ(GetDtaPrecursorTolerance(), 2.25);
    EXPECT_EQ(GetDtaMinIonCount(), 12);
    EXPECT_EQ(GetXpressResidue(), "K");
    EXPECT_EQ(GetXpressAutoCalculate(), 1);
    EXPECT_EQ(GetSorvexResultsDirectory(), "/data/results");
    EXPECT_EQ(GetConsensusDisplayEntries(), 3);
}

// The Database and Sequence getters add '\\' only when the stored text ends in neither '\\' nor
// '/'. For example, "D:\\dbs" reads as "D:\\dbs\\", and "/home/user/seq" reads as
// "/home/user/seq\\". The stored text itself is left as it was set.
TEST(SettingsTest, DirectoryGettersAddABackslashButKeepTheStoredText) {
    zartest::ScopedConfigDir config;
    SetDatabaseDirectory("D:\\dbs");
    EXPECT_EQ(GetDatabaseDirectory(), "D:\\dbs\\");
    QString stored;
    ASSERT_TRUE(StoredText("DatabaseDirectory", stored));
    EXPECT_EQ(stored, "D:\\dbs");
    SetSequenceDirectory("D:\\seq\\");
    EXPECT_EQ(GetSequenceDirectory(), "D:\\seq\\");
    SetDatabaseDirectory("/home/user/db/");
    EXPECT_EQ(GetDatabaseDirectory(), "/home/user/db/");  // a portable folder keeps its '/'
    SetSequenceDirectory("/home/user/seq");
    EXPECT_EQ(GetSequenceDirectory(), "/home/user/seq\\");
}

// Indexes outside the enzyme table, such as 25 and -1, give empty text instead of failing, while
// entry 0 is the no-enzyme row.
TEST(SettingsTest, EnzymeEntriesOutsideTheTableAreEmpty) {
    zartest::ScopedConfigDir config;
    EXPECT_EQ(GetEnzymeEntry(25), "");
    EXPECT_EQ(GetEnzymeEntry(-1), "");
    EXPECT_EQ(GetEnzymeEntry(0), "No_Enzyme 0 - -");
}

// An unknown database still reports success, with size and count set to zero from their -1 start.
// The names come back in no fixed order, so they are sorted before they are compared.
TEST(SettingsTest, DatabaseInfo) {
    zartest::ScopedConfigDir config;
    int size = -1, count = -1;
    EXPECT_TRUE(GetDatabaseInfo("missing.fasta", size, count));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(SetDatabaseInfo("human.fasta", 1234, 56));
    EXPECT_TRUE(SetDatabaseInfo("yeast.fasta", 1, 2));
    EXPECT_TRUE(GetDatabaseInfo("human.fasta", size, count));
    EXPECT_EQ(size, 1234);
    EXPECT_EQ(count, 56);
    QStringList names;
    EXPECT_TRUE(GetDatabaseNames(names));
    names.sort();
    EXPECT_EQ(names, (QStringList{"human.fasta", "yeast.fasta"}));
}

// With no "Veltrix Path" stored, the program folder is the application's own folder. Once the path
// is set, the program folder and the help file are built from it. The two differ in case
// ("system\\programs" and "System\\Programs"), and the help path can also be given its root
// directly.
TEST(SettingsTest, DerivedPaths) {
    zartest::ScopedConfigDir config;
    EXPECT_EQ(GetProgramDirectory(), QCoreApplication::applicationDirPath())
        << "no data system: the program's folder";
    RegKey(RegRoot::LocalMachine, kGlobalKey, true).writeString("Veltrix Path", "C:\\Veltrix");
    EXPECT_EQ(GetVeltrixPath(), "C:\\Veltrix");
    EXPECT_EQ(GetProgramDirectory(), "C:\\Veltrix\\system\\programs\\ZarvikBrowser");
    EXPECT_EQ(GetHelpFilePath(), "C:\\Veltrix\\System\\Programs\\ZarvikBrowser\\Zarvik3.HLP");
    EXPECT_EQ(GetHelpFilePath("E:\\V"), "E:\\V\\System\\Programs\\ZarvikBrowser\\Zarvik3.HLP");
    EXPECT_FALSE(GetAboutNoticeText().isEmpty());
}
