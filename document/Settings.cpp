/*
 * Reads and writes the program's settings in the registry through RegKey, opening the key anew on
 * every call, so nothing is cached and a change made elsewhere is seen at the next read. ReadText,
 * ReadInt and ReadDouble try the program key opened without create and return the stored value,
 * else the caller's fallback; with WriteBack::Yes the first two then store that fallback. Folder
 * getters go through ReadFolder, which builds the default under the user's data folder, replaces
 * the old Windows default and makes the default folder. The enzyme table, per-database and global
 * values use their own keys, read the same way.
 */
#include "document/Settings.h"

#include "document/EnzymeTable.h"
#include "platform/core/Paths.h"
#include "platform/fileio/VXCore.h"
#include "platform/registry/RegKey.h"

#include <QCoreApplication>
#include <QDir>

namespace zar {

// The enzyme-table and database paths are subkeys of the program key's path; only the database key
// is opened under the current-user root.
const char* const kProgramKey = "Software\\Korvath\\Veltrix\\ZarvikBrowser";
const char* const kEnzymeTableKey = "Software\\Korvath\\Veltrix\\ZarvikBrowser\\EnzymeTable";
const char* const kDatabaseKey = "Software\\Korvath\\Veltrix\\ZarvikBrowser\\Database";
const char* const kGlobalKey = "Software\\Korvath\\Veltrix\\Global";

namespace {

// Chooses whether a getter that finds no value stores its fallback, so that later reads find the
// default in the store itself.
enum class WriteBack { No, Yes };

// Reads only open the key (a missing key stays missing); writes create it.
RegKey ProgramKey(bool create) {
    return RegKey(RegRoot::LocalMachine, QString::fromLatin1(kProgramKey), create);
}

// Any failed read, whether of the key or of the value, yields the fallback.
QString ReadText(const char* name, const QString& fallback, WriteBack writeBack) {
    QString value;
    if (ProgramKey(false).readString(QLatin1String(name), value)) return value;
    // The key used for reading was opened without create, so storing the fallback needs a second
    // key that is opened with create.
    if (writeBack == WriteBack::Yes) ProgramKey(true).writeString(QLatin1String(name), fallback);
    return fallback;
}

int ReadInt(const char* name, int fallback, WriteBack writeBack) {
    int value = 0;
    if (ProgramKey(false).readInt(QLatin1String(name), value)) return value;
    if (writeBack == WriteBack::Yes) ProgramKey(true).writeInt(QLatin1String(name), fallback);
    return fallback;
}

// Doubles are never written back: a missing value keeps giving the fallback without being stored.
double ReadDouble(const char* name, double fallback) {
    double value = 0.0;
    if (ProgramKey(false).readDouble(QLatin1String(name), value)) return value;
    return fallback;
}

void WriteText(const char* name, const QString& value) {
    ProgramKey(true).writeString(QLatin1String(name), value);
}
void WriteInt(const char* name, int value) {
    ProgramKey(true).writeInt(QLatin1String(name), value);
}
void WriteDouble(const char* name, double value) {
    ProgramKey(true).writeDouble(QLatin1String(name), value);
}

// A folder setting. A new user's folder is one of the user's data folder
// ($XDG_DATA_HOME/Korvath/Veltrix/<name>), made when the default is used; the Windows default
// an earlier release stored names no folder of this system and is taken as no value.
QString ReadFolder(const char* name, const char* folder, const char* windowsDefault) {
    QString data;
    // When the data folder cannot be found, the home folder is the base; folder "sorvex" then
    // gives JoinPath(home, "sorvex").
    if (!GetVeltrixCoreDataPath(data)) data = QDir::homePath();
    const QString fallback = JoinPath(data, QString::fromLatin1(folder));
    QString value = ReadText(name, fallback, WriteBack::Yes);
    // Only the exact stored text counts as the old default; its replacement is stored, so later
    // reads skip this step.
    if (value == QLatin1String(windowsDefault)) {
        value = fallback;
        WriteText(name, value);
    }
    // Only the default folder is created; a folder the user chose is returned whether or not it
    // exists.
    if (value == fallback) QDir().mkpath(fallback);
    return value;
}

// A folder that already ends in either separator (a portable path ends in '/') is left as it is.
QString WithFinalBackslash(QString text) {
    if (!text.endsWith(QLatin1Char('\\')) && !text.endsWith(QLatin1Char('/')))
        text.append(QLatin1Char('\\'));
    return text;
}

}  // namespace

// Not written back, so a missing version keeps reading as "(Engineering)".
QString GetVersionString() {
    return ReadText("Version", QStringLiteral("(Engineering)"), WriteBack::No);
}

// These display settings are written back on their first read, so their defaults show up in the
// store.
int GetConsensusDisplayEntries() {
    return ReadInt("ConsensusDisplayEntries", 10, WriteBack::Yes);
}
void SetConsensusDisplayEntries(int value) {
    WriteInt("ConsensusDisplayEntries", value);
}
int GetConsensusDisplayMode() {
    return ReadInt("ConsensusDisplayMode", 0, WriteBack::Yes);
}
void SetConsensusDisplayMode(int value) {
    WriteInt("ConsensusDisplayMode", value);
}
int GetSummaryDisplayMode() {
    return ReadInt("SummaryDisplayMode", 0, WriteBack::Yes);
}
void SetSummaryDisplayMode(int value) {
    WriteInt("SummaryDisplayMode", value);
}

// The default "Database/" already ends in '/', so it is left as it is; a stored "D:\Data" comes
// back as "D:\Data\".
QString GetDatabaseDirectory() {
    return WithFinalBackslash(
        ReadFolder("DatabaseDirectory", "Database/", "C:\\Veltrix\\Database\\"));
}
void SetDatabaseDirectory(const QString& value) {
    WriteText("DatabaseDirectory", value);
}
QString GetSequenceDirectory() {
    return WithFinalBackslash(
        ReadFolder("SequenceDirectory", "Sequence/", "C:\\Veltrix\\Sequence\\"));
}
void SetSequenceDirectory(const QString& value) {
    WriteText("SequenceDirectory", value);
}
// Unlike the database and sequence folders, these are returned with no separator added.
QString GetPeptideResultsDirectory() {
    return ReadFolder("PeptideResultsDirectory", "peptide", "C:\\Veltrix\\peptide");
}
void SetPeptideResultsDirectory(const QString& value) {
    WriteText("PeptideResultsDirectory", value);
}
void SetMassmapDocumentDirectory(const QString& value) {
    WriteText("MassmapDocumentDirectory", value);
}
QString GetSorvexResultsDirectory() {
    return ReadFolder("SorvexResultsDirectory", "sorvex", "C:\\Veltrix\\sorvex");
}
void SetSorvexResultsDirectory(const QString& value) {
    WriteText("SorvexResultsDirectory", value);
}

// The tool programs and their options are never written back: their defaults live only in this
// code.
QString GetDravelMSOptions() {
    return ReadText("DravelMSOptions", QStringLiteral("-Z -X"), WriteBack::No);
}
QString GetDravelMSnOptions() {
    return ReadText("DravelMSnOptions", QStringLiteral("-Z -X"), WriteBack::No);
}
QString GetDravelMSProgram() {
    return ReadText("DravelMSProgram", QStringLiteral("dravel_ms.exe"), WriteBack::No);
}
QString GetDravelMSnProgram() {
    return ReadText("DravelMSnProgram", QStringLiteral("dravel_msn.exe"), WriteBack::No);
}
QString GetMassmapOptions() {
    return ReadText("MassmapOptions", QString(), WriteBack::No);
}
QString GetMassmapProgram() {
    return ReadText("MassmapProgram", QStringLiteral("massmap.exe"), WriteBack::No);
}
QString GetSorvexOptions() {
    return ReadText("SorvexOptions", QString(), WriteBack::No);
}
QString GetSorvexProgram() {
    return ReadText("SorvexProgram", QStringLiteral("sorvex27.exe"), WriteBack::No);
}
QString GetSorvexQueueProgram() {
    return ReadText("SorvexQueueProgram", QStringLiteral("SorvexQueue.exe"), WriteBack::No);
}
int IsSorvexQueueEnabled() {
    return ReadInt("SorvexQueueEnabled", 0, WriteBack::No);
}
int GetSorvexQueueRunChoice() {
    return ReadInt("SorvexQueueRunChoice", 0, WriteBack::No);
}
void SetSorvexQueueRunChoice(int value) {
    WriteInt("SorvexQueueRunChoice", value);
}
int GetSorvexQueuePriority() {
    return ReadInt("SorvexQueuePriority", 1, WriteBack::No);
}
void SetSorvexQueuePriority(int value) {
    WriteInt("SorvexQueuePriority", value);
}

int GetDtaGroupScan() {
    return ReadInt("DtaGroupScan", 1, WriteBack::No);
}
void SetDtaGroupScan(int value) {
    WriteInt("DtaGroupScan", value);
}
int GetDtaMinGroupCount() {
    return ReadInt("DtaMinGroupCount", 2, WriteBack::No);
}
void SetDtaMinGroupCount(int value) {
    WriteInt("DtaMinGroupCount", value);
}
int GetDtaMinIonCount() {
    return ReadInt("DtaMinIonCount", 35, WriteBack::No);
}
void SetDtaMinIonCount(int value) {
    WriteInt("DtaMinIonCount", value);
}
double GetDtaPrecursorTolerance() {
    return ReadDouble("DtaPrecursorTolerance", 1.4);
}
void SetDtaPrecursorTolerance(double value) {
    WriteDouble("DtaPrecursorTolerance", value);
}
double GetDtaThreshold() {
    return ReadDouble("DtaThreshold", 100000.0);
}
void SetDtaThreshold(double value) {
    WriteDouble("DtaThreshold", value);
}
// Both values must be read and form a range, low >= 0 and high > low; !(l >= 0.0) also turns NaN
// away. For example, 400 and 400 give false, and low and high keep what they held.
bool GetDtaMassRange(double& low, double& high) {
    double l = 0.0;
    double h = 0.0;
    const RegKey key = ProgramKey(false);
    if (!key.readDouble(QStringLiteral("DtaLowMass"), l) ||
        !key.readDouble(QStringLiteral("DtaHighMass"), h) || !(l >= 0.0) || !(h > l))
        return false;
    low = l;
    high = h;
    return true;
}
// Two separate writes: if the second fails, the store holds the new low with the old high.
void SetDtaMassRange(double low, double high) {
    WriteDouble("DtaLowMass", low);
    WriteDouble("DtaHighMass", high);
}

int GetXpressAutoCalculate() {
    return ReadInt("XpressAutoCalculate", 0, WriteBack::No);
}
void SetXpressAutoCalculate(int value) {
    WriteInt("XpressAutoCalculate", value);
}
QString GetXpressResidue() {
    return ReadText("XpressResidue", QStringLiteral("C"), WriteBack::No);
}
void SetXpressResidue(const QString& value) {
    WriteText("XpressResidue", value);
}
double GetXpressDifference() {
    return ReadDouble("XpressDifference", 8.0);
}
int GetXpressScanWindow() {
    return ReadInt("XpressScanWindow", 6, WriteBack::No);
}
double GetXpressTolerance() {
    return ReadDouble("XpressTolerance", 1.5);
}
void SetXpressTolerance(double value) {
    WriteDouble("XpressTolerance", value);
}

QString GetNCBIBlastURL() {
    return ReadText("NCBIBlastURL",
                    QStringLiteral("https://blast.ncbi.nlm.nih.gov/blast/blast.cgi"),
                    WriteBack::Yes);
}
void SetNCBIBlastURL(const QString& value) {
    WriteText("NCBIBlastURL", value);
}
QString GetSwissProtURL() {
    return ReadText("SwissProtURL", QStringLiteral("https://web.expasy.org/cgi-bin"),
                    WriteBack::Yes);
}
void SetSwissProtURL(const QString& value) {
    WriteText("SwissProtURL", value);
}

// The index is checked before any key is opened; index 3 reads value "Enzyme3", and a missing
// value gives the built-in rule without storing it.
QString GetEnzymeEntry(int index) {
    if (index < 0 || index >= kEnzymeEntryCount) return QString();
    QString value;
    const RegKey key(RegRoot::LocalMachine, QString::fromLatin1(kEnzymeTableKey), false);
    if (key.readString(QStringLiteral("Enzyme%1").arg(index), value)) return value;
    return DefaultEnzymeText(index);
}

// An index outside 0..24 is ignored and nothing is written.
void SetEnzymeEntry(int index, const QString& text) {
    if (index < 0 || index >= kEnzymeEntryCount) return;
    RegKey key(RegRoot::LocalMachine, QString::fromLatin1(kEnzymeTableKey), true);
    key.writeString(QStringLiteral("Enzyme%1").arg(index), text);
}

// Each database has its own subkey, named by the database, under the current user; the outputs are
// zeroed first, so a value that cannot be read leaves 0.
bool GetDatabaseInfo(const QString& name, int& fileSize, int& proteinCount) {
    fileSize = 0;
    proteinCount = 0;
    const RegKey key(RegRoot::CurrentUser,
                     QString::fromLatin1(kDatabaseKey) + QLatin1Char('\\') + name, false);
    if (!key.readInt(QStringLiteral("FileSize"), fileSize)) fileSize = 0;
    if (!key.readInt(QStringLiteral("NumberOfProteins"), proteinCount)) proteinCount = 0;
    return true;
}

// Both writes are done into separate constants before being combined, so the count is written even
// when the size write fails.
bool SetDatabaseInfo(const QString& name, int fileSize, int proteinCount) {
    RegKey key(RegRoot::CurrentUser, QString::fromLatin1(kDatabaseKey) + QLatin1Char('\\') + name,
               true);
    const bool sizeWritten = key.writeInt(QStringLiteral("FileSize"), fileSize);
    const bool countWritten = key.writeInt(QStringLiteral("NumberOfProteins"), proteinCount);
    return sizeWritten && countWritten;
}

// A missing database key gives an empty list; the names are the subkeys that SetDatabaseInfo
// creates.
bool GetDatabaseNames(QStringList& names) {
    const RegKey key(RegRoot::CurrentUser, QString::fromLatin1(kDatabaseKey), false);
    names = key.isValid() ? key.subKeyNames() : QStringList();
    return true;
}

QString GetVeltrixPath() {
    QString value;
    const RegKey key(RegRoot::LocalMachine, QString::fromLatin1(kGlobalKey), false);
    if (key.readString(QStringLiteral("Veltrix Path"), value)) return value;
    return QString();
}

QString GetProgramDirectory() {
    // Without a data-system installation the program's own folder holds its templates, tools
    // and start-up picture.
    const QString veltrix = GetVeltrixPath();
    // Without an application object this branch is skipped, and an empty path leaves only the
    // "\system\programs\ZarvikBrowser" suffix.
    if (veltrix.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return veltrix + QStringLiteral("\\system\\programs\\ZarvikBrowser");
}

QString GetHelpFilePath(const QString& corePath) {
    // The fixed path is used only when no core folder is given; otherwise the same tail is joined
    // to corePath.
    if (corePath.isEmpty())
        return QStringLiteral("C:\\Veltrix\\System\\Programs\\ZarvikBrowser\\Zarvik3.HLP");
    return corePath + QStringLiteral("\\System\\Programs\\ZarvikBrowser\\Zarvik3.HLP");
}

QString GetAboutNoticeText() {
    return QStringLiteral("ZarvikBrowser, a workbench for tandem mass spectrometry results.");
}

}  // namespace zar
