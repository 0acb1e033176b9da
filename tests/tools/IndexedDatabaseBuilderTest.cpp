/*
 * Tests for BuildIndexedDatabase, which digests a FASTA file's entries into peptides and writes a
 * peptide table, its indexes and a header file named by indexedName. The results are read back
 * through CIndexedDatabase and ReadIndexedDatabaseHeader. Helpers write fixture files into a
 * temporary folder and set trypsin options with one missed cleavage over 0 to 5000.
 * IndexedDatabaseFiles::For and AlternateFor name two sets of table files, and InUse names the set
 * the current header points at, so successive finished builds alternate between them. A failed,
 * cancelled or killed build must leave the previous header and tables as they were.
 */
#include "tools/buildix/IndexedDatabaseBuilder.h"

#include "databases/IndexedDatabase.h"
#include "document/IndexedDatabaseHeader.h"
#include "search/ParamFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include <unistd.h>

using namespace zar;

namespace {

// Monoisotopic masses of the residues the fixtures use, and of H and OH.
constexpr double kH = 1.007825;
// H plus O; kH + kOH is the water that a peptide's residue sum lacks.
constexpr double kOH = 1.007825 + 15.9949146;
constexpr double kA = 71.0371136, kC = 103.0091854, kD = 115.0269428, kE = 129.0425928,
                 kG = 57.0214636, kK = 128.0949626, kM = 131.0404854, kP = 97.0527636,
                 kR = 156.1011106;
// Added to every C as a static modification in the first test; the header then reports it as
// C=57.021464.
constexpr double kCarbamidomethyl = 57.021464;
// Differential oxidation of M: each peptide holding M appears once plain and once with this mass
// added.
constexpr double kOxidation = 15.9949;
// MH+ of a peptide from its residue sum.
constexpr double MH(double residues) {
    // Residues plus water plus one hydrogen. For MGR: 344.16306 + 2 × 1.007825 + 17.00274 =
    // 363.18145, the mass in that peptide's header.
    return 2 * kH + kOH + residues;
}

// The bytes are flushed when f is destroyed on return. A failed open is reported but the path is
// still returned, so the test fails on a later check.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// An unreadable file reads as empty, so comparisons with it fail instead of aborting the test.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The header goes next to the FASTA as "<fasta>.hdr". massType 1 is reported as "monoisotopic" and
// maxCleavageSites as numIntCleavageSites in that header.
IndexedDatabaseBuildOptions TrypsinOptions(const QString& fasta) {
    IndexedDatabaseBuildOptions o;
    o.fastaPath = fasta;
    o.indexedName = fasta + ".hdr";
    o.enzyme = {1, "Trypsin", "KR", "-"};
    o.settings.massType = 1;
    o.settings.lowMass = 0.0;
    o.settings.highMass = 5000.0;
    o.settings.maxCleavageSites = 1;
    return o;
}

// A peptide table opens like a protein database. Each peptide is one entry, numbered 1 to
// proteinCount, carrying its residues, its header line and its MH.
std::vector<FastaEntry> ReadPeptides(const QString& table) {
    CIndexedDatabase db;
    EXPECT_TRUE(db.open(table).ok());
    std::vector<FastaEntry> entries;
    for (int n = 1; n <= db.proteinCount(); ++n) {
        FastaEntry e;
        EXPECT_TRUE(db.readEntry(n, e));
        entries.push_back(e);
    }
    return entries;
}

}  // namespace

TEST(IndexedDatabaseBuilder, PeptidesAndMassesReadBackThroughTheIndexedDatabaseReader) {
    QTemporaryDir dir;
    const QString fasta =
        Write(dir, "small.fasta", ">sp|P1|ONE first protein\nACDKMGR\n>sp|P2|TWO second\nPEPK\n");
    IndexedDatabaseBuildOptions o = TrypsinOptions(fasta);
    o.settings.staticMods[4 + 6].mass = kCarbamidomethyl;  // C
    o.settings.diffMods[0] = {"M", kOxidation};
    const IndexedDatabaseBuildResult result = BuildIndexedDatabase(o);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.proteins, 2);
    // ACDKMGR gives ACDK, MGR and, with one missed cleavage, ACDKMGR. The two holding M also come
    // oxidized. PEPK adds one more: 6 in all.
    EXPECT_EQ(result.peptides, 6);

    const IndexedDatabaseFiles files = IndexedDatabaseFiles::For(o.indexedName);
    const std::vector<FastaEntry> peptides = ReadPeptides(files.peptideTable);
    // The static carbamidomethyl is part of every peptide holding C; with it ACDK comes to
    // 493.20806.
    const double acdk = kA + kC + kCarbamidomethyl + kD + kK;
    const double mgr = kM + kG + kR;
    // Entries come back sorted by mass. Each header holds the protein number, the residue span,
    // the frame, a count group whose first figure is 1 for the oxidized forms, the MH to five
    // places and the protein's first word.
    const struct {
        const char* header;
        const char* letters;
        double mass;
    } expected[] = {
        {"1 5-7 0 0/0/0 363.18145 sp|P1|ONE", "MGR", MH(mgr)},
        {"1 5-7 0 1/0/0 379.17635 sp|P1|ONE", "MGR", MH(mgr + kOxidation)},
        {"2 1-4 0 0/0/0 470.26147 sp|P2|TWO", "PEPK", MH(2 * kP + kE + kK)},
        {"1 1-4 0 0/0/0 493.20806 sp|P1|ONE", "ACDK", MH(acdk)},
        {"1 1-7 0 0/0/0 837.37112 sp|P1|ONE", "ACDKMGR", MH(acdk + mgr)},
        {"1 1-7 0 1/0/0 853.36602 sp|P1|ONE", "ACDKMGR", MH(acdk + mgr + kOxidation)},
    };
    ASSERT_EQ(peptides.size(), std::size(expected));
    for (std::size_t i = 0; i < peptides.size(); ++i) {
        EXPECT_EQ(peptides[i].header, expected[i].header) << i;
        EXPECT_EQ(peptides[i].residues, expected[i].letters) << i;
        EXPECT_NEAR(peptides[i].mass, expected[i].mass, 1e-6) << i;
    }

    // The description names the original database and its protein index.
    CIndexedDatabase proteins;
    // The header file also opens as a protein database over the original entries. There the mass
    // is neutral: kH + kOH plus the residues, one kH less than MH.
    ASSERT_TRUE(proteins.open(files.header).ok());
    EXPECT_EQ(proteins.proteinCount(), 2);
    FastaEntry second;
    ASSERT_TRUE(proteins.readEntry(2, second));
    EXPECT_EQ(second.header, "sp|P2|TWO second");
    EXPECT_EQ(second.residues, "PEPK");
    EXPECT_NEAR(second.mass, kH + kOH + 2 * kP + kE + kK, 1e-6);

    IndexedDatabaseHeader header;
    ASSERT_TRUE(ReadIndexedDatabaseHeader(files.header, header).ok());
    EXPECT_TRUE(header.hasMagic);
    EXPECT_EQ(header.origDatabaseName, "small.fasta");
    EXPECT_EQ(header.indexName, "small.fasta.proteins.idx");
    EXPECT_EQ(header.numberOfProteins, 2);
    EXPECT_EQ(header.origDatabaseType, "Protein");
    EXPECT_EQ(header.enzymeName, "Trypsin");
    EXPECT_EQ(header.massType, "monoisotopic");
    EXPECT_EQ(header.numIntCleavageSites, 1);
    EXPECT_EQ(header.staticModifications, "C=57.021464");
    EXPECT_EQ(header.differentialModifications, " (M 15.9949)");
    EXPECT_EQ(header.minimumMass, 0.0);
    EXPECT_EQ(header.maximumMass, 5000.0);
}

TEST(IndexedDatabaseBuilder, MassRangeAndMissedCleavagesLimitThePeptides) {
    QTemporaryDir dir;
    const QString fasta = Write(dir, "r.fasta", ">r\nACDKMGRPEPK\n");
    IndexedDatabaseBuildOptions o = TrypsinOptions(fasta);
    // With no missed cleavages only ACDK, MGR and PEPK are made, and 400 to 480 keeps two. Without
    // the static C mass, ACDK is 436.19 rather than 493.21.
    o.settings.maxCleavageSites = 0;
    o.settings.lowMass = 400.0;
    o.settings.highMass = 480.0;
    ASSERT_TRUE(BuildIndexedDatabase(o).ok);
    // ACDK (436.19), MGR (363.18), PEPK (470.26): only two fall in the range.
    const std::vector<FastaEntry> peptides =
        ReadPeptides(IndexedDatabaseFiles::For(o.indexedName).peptideTable);
    ASSERT_EQ(peptides.size(), 2u);
    // Sorted by mass: 436.19 comes before 470.26.
    EXPECT_EQ(peptides[0].residues, "ACDK");
    EXPECT_EQ(peptides[1].residues, "PEPK");
}

TEST(IndexedDatabaseBuilder, WithoutEnzymeEverySubSequenceOfTheLengthRange) {
    QTemporaryDir dir;
    const QString fasta = Write(dir, "n.fasta", ">a\nAAAA\n>b\nAAAA\n");
    IndexedDatabaseBuildOptions o = TrypsinOptions(fasta);
    // Without an enzyme, every run of minLength to maxLength residues is a peptide.
    o.useEnzyme = false;
    o.minLength = 2;
    o.maxLength = 3;
    ASSERT_TRUE(BuildIndexedDatabase(o).ok);
    // InUse is needed here because the second build below writes to the other file set.
    EXPECT_EQ(ReadPeptides(IndexedDatabaseFiles::InUse(o.indexedName).peptideTable).size(),
              10u);  // 3 pairs and 2 triples in each protein

    // With duplicates dropped, AA and AAA are kept once each, attributed to the first protein, a.
    o.keepDuplicates = false;
    ASSERT_TRUE(BuildIndexedDatabase(o).ok);
    const std::vector<FastaEntry> unique =
        ReadPeptides(IndexedDatabaseFiles::InUse(o.indexedName).peptideTable);
    ASSERT_EQ(unique.size(), 2u);
    // AA: 2 × 71.03711 + 19.01839 = 161.09262.
    EXPECT_EQ(unique[0].header, "1 1-2 0 0/0/0 161.09262 a");
    EXPECT_EQ(unique[1].residues, "AAA");
    IndexedDatabaseHeader header;
    ASSERT_TRUE(ReadIndexedDatabaseHeader(o.indexedName, header).ok());
    EXPECT_EQ(header.enzymeName, "No_Enzyme");
    EXPECT_EQ(header.numIntCleavageSites, 0);
    // The recorded range, 161.0 to 233.0, encloses the MH values of AA (161.09) and AAA (232.13),
    // not the options' 0 to 5000.
    EXPECT_EQ(header.minimumMass, 161.0);
    EXPECT_EQ(header.maximumMass, 233.0);
}

TEST(IndexedDatabaseBuilder, NucleotideEntriesAreDigestedInTheirReadingFrames) {
    QTemporaryDir dir;
    // Frame 1: ATG AAA CGT GGT, M K R G.
    const QString fasta = Write(dir, "dna.fasta", ">dna\nATGAAACGTGGT\n");
    IndexedDatabaseBuildOptions o = TrypsinOptions(fasta);
    // databaseType 1 makes the entries nucleotide, as the header's origDatabaseType shows below.
    o.settings.databaseType = 1;
    o.settings.readingFrames = 1;
    ASSERT_TRUE(BuildIndexedDatabase(o).ok);
    bool found = false;
    for (const FastaEntry& e :
         ReadPeptides(IndexedDatabaseFiles::For(o.indexedName).peptideTable)) {
        // The third header field is the reading frame; every peptide here must come from frames 1
        // to 3.
        const int frame = e.header.section(' ', 2, 2).toInt();
        EXPECT_GE(frame, 1);
        EXPECT_LE(frame, 3);
        // Frame 1 translates to MKRG, and trypsin cuts after K, so MK is one of its peptides.
        if (frame == 1 && e.residues == "MK") found = true;
    }
    EXPECT_TRUE(found);
    IndexedDatabaseHeader header;
    ASSERT_TRUE(ReadIndexedDatabaseHeader(o.indexedName, header).ok());
    EXPECT_EQ(header.origDatabaseType, "Nucleotide");
}

TEST(IndexedDatabaseBuilder, AFailedBuildLeavesTheOldDatabase) {
    QTemporaryDir dir;
    // A header from a previous build, which none of the failing builds below may change.
    const QString hdr = Write(dir, "old.fasta.hdr", "SORVEX_INDEXED_DATABASE - HEADER\nold\n");
    IndexedDatabaseBuildOptions o = TrypsinOptions(dir.filePath("absent.fasta"));
    o.indexedName = hdr;
    // The FASTA path does not exist.
    IndexedDatabaseBuildResult r = BuildIndexedDatabase(o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("Unable to open the fasta database"));

    o.fastaPath = Write(dir, "old.fasta", ">a\nK\n");
    // A length range from 5 down to 2 must be refused.
    o.useEnzyme = false;
    o.minLength = 5;
    o.maxLength = 2;
    EXPECT_FALSE(BuildIndexedDatabase(o).ok);

    // The build is cancelled from the start, so it must fail even with a valid FASTA and options.
    std::atomic<bool> cancel{true};
    WorkProgress progress;
    progress.cancelFlag = &cancel;
    o.useEnzyme = true;
    r = BuildIndexedDatabase(o, progress);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Read(hdr), "SORVEX_INDEXED_DATABASE - HEADER\nold\n");
    // None of the three failures leaves a peptide table behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("old.fasta.peptides")));
}

TEST(IndexedDatabaseBuilder, NamesWithBlanksAreRefused) {
    QTemporaryDir dir;
    // The blank is in the FASTA name, so it is also in the derived header name.
    const QString fasta = Write(dir, "my db.fasta", ">a\nK\n");
    const IndexedDatabaseBuildResult r = BuildIndexedDatabase(TrypsinOptions(fasta));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("blank"));
}

TEST(IndexedDatabaseBuilder, ProgramBuildsWithTheParameterFileOfItsFolder) {
    QTemporaryDir dir;
    Write(dir, "small.fasta", ">p\nACDKMGRPEPK\n");
    CParamFile params;
    // Parameters start from the Buildix defaults, with only the minimum peptide mass changed. The
    // program reads buildix.params from its working folder.
    params.LoadDefaults(ParamFileType::Buildix);
    ASSERT_TRUE(params.SetEntryDouble("min_peptide_mass", 300.0));
    ASSERT_TRUE(params.SaveAs(dir.filePath("buildix.params")));
    // The program is expected next to the test executable.
    const QString program = QCoreApplication::applicationDirPath() + "/buildix4";

    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(program, {"-U+", "-Dsmall.fasta", "-Osmall.fasta.hdr"});
    ASSERT_TRUE(process.waitForFinished(zartest::kWorkWaitMs));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Trypsin with two missed cleavages above 300: ACDK, MGR, PEPK and their joins.
    EXPECT_EQ(ReadPeptides(dir.filePath("small.fasta.peptides")).size(), 6u);

    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"-Dsmall.fasta", "-Q"}, 2, "Usage"},
        {{"-Dabsent.fasta"}, 1, "Unable to open the fasta database"},
    };
    // Each bad call must fail with its exit code and name the problem on standard error: 2 with
    // the usage text for an unknown option, 1 for a missing FASTA.
    for (const auto& c : cases) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program, c.arguments);
        ASSERT_TRUE(p.waitForFinished(zartest::kWorkWaitMs));
        EXPECT_EQ(p.exitCode(), c.exitCode);
        EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(c.message));
    }
}

TEST(IndexedDatabaseBuilder, AFastaWithoutEntriesWritesNothing) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty file", ""}, {"text without a header", "just some words\nMKV\n"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString fasta = Write(dir, "none.fasta", c.bytes);
        const IndexedDatabaseBuildResult r = BuildIndexedDatabase(TrypsinOptions(fasta));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.message, "The fasta database " + fasta + " holds no entries") << c.name;
        // Nothing but the FASTA may remain: no header and no table file, hidden ones included.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"none.fasta"})
            << c.name;
    }
}

// A build stopped between writing its tables and its description, as by a kill, and a finished
// rebuild: the database in use is always one whole set.
TEST(IndexedDatabaseBuilder, ARebuildReplacesTheDatabaseAsOne) {
    QTemporaryDir dir;
    const QString fasta = Write(dir, "db.fasta", ">a\nACDKMGR\n");
    IndexedDatabaseBuildOptions o = TrypsinOptions(fasta);
    ASSERT_TRUE(BuildIndexedDatabase(o).ok);
    const IndexedDatabaseFiles first = IndexedDatabaseFiles::InUse(o.indexedName);
    // The first build writes the For set.
    EXPECT_EQ(first.peptideTable, IndexedDatabaseFiles::For(o.indexedName).peptideTable);
    const QByteArray oldHeader = Read(first.header);
    const QByteArray oldTable = Read(first.peptideTable);
    const QByteArray oldIndex = Read(first.peptideIndex);
    ASSERT_FALSE(oldTable.isEmpty());

    // Another protein list; the process ends right after the tables are in place.
    Write(dir, "db.fasta", ">a\nACDKMGR\n>b\nPEPKWWK\n");
    // In a child process, _exit(7) ends the build when it reports "Indexing the proteins". That
    // comes after its tables are written and before the header is. The status 7 shows the kill
    // came at that point.
    const int stopped = zartest::RunInChildProcess([&o] {
        WorkProgress progress;
        progress.onStatus = [](const QString& text) {
            if (text.startsWith("Indexing the proteins")) _exit(7);
        };
        BuildIndexedDatabase(o, progress);
        return 0;
    });
    ASSERT_EQ(stopped, 7);
    // The old description still names the old tables, which are as they were.
    EXPECT_EQ(Read(first.header), oldHeader);
    EXPECT_EQ(IndexedDatabaseFiles::InUse(o.indexedName).peptideTable, first.peptideTable);
    EXPECT_EQ(Read(first.peptideTable), oldTable);
    EXPECT_EQ(Read(first.peptideIndex), oldIndex);
    // The old set still reads back: ACDK, MGR and ACDKMGR of protein a only.
    EXPECT_EQ(ReadPeptides(first.peptideTable).size(), 3u);  // ACDK, MGR, ACDKMGR

    // A finished rebuild: the new set is named, the old one is gone, in one step.
    const IndexedDatabaseBuildResult r = BuildIndexedDatabase(o);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.proteins, 2);
    const IndexedDatabaseFiles second = IndexedDatabaseFiles::InUse(o.indexedName);
    // With the For set in use, the rebuild writes the AlternateFor set, and the header names the
    // ".alt" files.
    EXPECT_EQ(second.peptideTable, IndexedDatabaseFiles::AlternateFor(o.indexedName).peptideTable);
    EXPECT_EQ(ReadPeptides(second.peptideTable).size(), static_cast<std::size_t>(r.peptides));
    IndexedDatabaseHeader header;
    ASSERT_TRUE(ReadIndexedDatabaseHeader(o.indexedName, header).ok());
    EXPECT_EQ(header.peptideTableName, "db.fasta.alt.peptides");
    EXPECT_EQ(header.indexName, "db.fasta.alt.proteins.idx");
    CIndexedDatabase proteins;
    ASSERT_TRUE(proteins.open(o.indexedName).ok());
    EXPECT_EQ(proteins.proteinCount(), 2);
    // Once the header names the new set, all three old table files are removed.
    for (const QString& old : {first.peptideTable, first.peptideIndex, first.proteinIndex})
        EXPECT_FALSE(QFile::exists(old)) << old.toStdString();

    // And the next one goes back to the first set.
    ASSERT_TRUE(BuildIndexedDatabase(o).ok);
    EXPECT_EQ(IndexedDatabaseFiles::InUse(o.indexedName).peptideTable, first.peptideTable);
    EXPECT_FALSE(QFile::exists(second.peptideTable));
    // Five files remain: the FASTA, the header, and one set's peptide table, peptide index and
    // protein index.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5)
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

TEST(IndexedDatabaseBuilder, AStopAfterTheTablesTakesThemAway) {
    QTemporaryDir dir;
    const QString fasta = Write(dir, "db.fasta", ">a\nACDKMGR\n");
    IndexedDatabaseBuildOptions o = TrypsinOptions(fasta);
    std::atomic<bool> stop{false};
    WorkProgress progress;
    progress.cancelFlag = &stop;
    // The same point is reached through the cancel flag instead of a kill, so the build itself
    // must remove what it wrote.
    progress.onStatus = [&stop](const QString& text) {
        if (text.startsWith("Indexing the proteins")) stop = true;
    };
    const IndexedDatabaseBuildResult r = BuildIndexedDatabase(o, progress);
    EXPECT_FALSE(r.ok);
    // No header existed before, so a stopped first build leaves only the FASTA.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"db.fasta"});
}
