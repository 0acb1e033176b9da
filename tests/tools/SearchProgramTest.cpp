// The search programs as the launchers run them: sorvex27 (Comet) and massmap (Pepmap) on the
// spectra that dravel_msn and dravel_ms extract from the demo run, read back by the result
// readers; their progress messages; their failures; and dbtally.

#include "tests/tools/ToolTestSupport.h"

#include "tools/demo/DemoResults.h"
#include "tools/demo/DemoWriter.h"

#include "document/MassmapResults.h"
#include "document/ZarMessages.h"
#include "search/FolderLock.h"

#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <csignal>
#include <memory>
#include <set>

using namespace zar;
using zartest::RunTool;

namespace {

// The first 700 scans of the demo run: 284 MS/MS spectra of known peptides.
constexpr int kDemoScans = 700;

class SearchProgramTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        DemoSettings settings;
        settings.scanCount = kDemoScans;
        run_ = std::make_unique<DemoRun>(MakeDemoRun(settings));
        QString error;
        written_ = WriteDemoFolder(dir_->filePath("demo"), *run_, false, error);
        error_ = error;
    }
    static void TearDownTestSuite() {
        run_.reset();
        dir_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(written_) << error_.toStdString();
        ASSERT_TRUE(QDir().mkpath(results()));
    }

    static QString demo(const QString& name) { return dir_->filePath("demo/" + name); }
    QString results() const { return work_.filePath("results"); }
    static bool HasComet() { return !QStandardPaths::findExecutable("comet-ms").isEmpty(); }

    // Extracts the demo run into the results folder as the launcher does, with the names from
    // the pipe written into a list file; returns the names.
    QStringList extract(const char* program, const QStringList& options) {
        zartest::NotifyListener listener;
        const zartest::ToolRun r = RunTool(
            program,
            QStringList{"-Z", "-X", "-D" + results()} + options + QStringList{demo("demo.mzML")},
            results(), &listener);
        EXPECT_EQ(r.exitCode, 0) << r.outText().toStdString();
        const QStringList names = zartest::PipeFileNames(r);
        zartest::WriteSpectrumList(list(), names);
        return names;
    }
    QString list() const { return work_.filePath("SorvexList"); }

    static std::unique_ptr<QTemporaryDir> dir_;
    static std::unique_ptr<DemoRun> run_;
    static bool written_;
    static QString error_;
    QTemporaryDir work_;
    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
};

std::unique_ptr<QTemporaryDir> SearchProgramTest::dir_;
std::unique_ptr<DemoRun> SearchProgramTest::run_;
bool SearchProgramTest::written_ = false;
QString SearchProgramTest::error_;

TEST_F(SearchProgramTest, SorvexFindsTheDemoPeptidesAndAgreesWithComet) {
    if (!HasComet()) GTEST_SKIP() << "comet-ms is not installed (scripts/install-deps.sh)";
    const QStringList names = extract("dravel_msn", {});
    ASSERT_EQ(names.size(), static_cast<qsizetype>(run_->ms2.size()));
    // The heavy label is a differential modification of cysteine, as the demo results have it.
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"),
                               {{"enzyme_number", "1"},
                                {"diff_search_options", "8.0 C 0.0 X 0.0 X"},
                                {"mass_type_parent", "1"},
                                {"mass_type_fragment", "1"},
                                {"peptide_mass_tolerance", "1.5"},
                                {"num_output_lines", "5"}});
    zartest::NotifyListener listener;
    QProcessEnvironment keep;
    keep.insert("ZAR_COMET_WORK_DIR", work_.filePath("comet"));
    const zartest::ToolRun r = RunTool("sorvex27", {"-R" + list()}, results(), &listener, keep);
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.errText().toStdString();

    // Progress: code 2 from file 1, code 3 once for each file in order, code 0 last.
    const auto records = zartest::RecordsNamed(r.records, kRegSorvexProgress);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front().lParam, 2);
    EXPECT_EQ(records.front().wParam & 0xFFFF, 1u);
    std::vector<int> done;
    int lastPercent = 0;
    for (const NotifyRecord& record : records) {
        if (record.lParam == 3) done.push_back(static_cast<int>(record.wParam & 0xFFFF));
        if (record.lParam == 2) {
            EXPECT_GE(static_cast<int>(record.wParam >> 16), lastPercent);
            lastPercent = static_cast<int>(record.wParam >> 16);
        }
    }
    std::vector<int> expected(static_cast<size_t>(names.size()));
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(done, expected);
    EXPECT_EQ(records.back().wParam, 0u);
    EXPECT_EQ(records.back().lParam, 0);

    // Read back by the result set: the true peptide on top of (nearly) every spectrum.
    int count = 0;
    QStringList messages;
    const auto top = zartest::ReadTopHits(results(), demo("demo.mzML"), &count, &messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    ASSERT_EQ(count, names.size());
    int right = 0;
    for (const DemoOutFile& truth : MakeDemoResults(*run_)) {
        const auto it = top.find(truth.baseName + ".out");
        ASSERT_NE(it, top.end()) << truth.baseName.toStdString();
        if (it->second.peptide == truth.hits.front().peptide &&
            it->second.reference == truth.hits.front().reference)
            ++right;
    }
    EXPECT_GE(right, count * 95 / 100) << right << " of " << count;

    const int compared = zartest::ExpectOutFilesAgreeWithComet(
        results(), names, zartest::CometRunFolder(work_.filePath("comet")) + "/comet.txt");
    EXPECT_GE(compared, count * 4);
}

TEST_F(SearchProgramTest, SorvexSearchesTheFolderWithoutAListAndNamesUnusableSpectra) {
    if (!HasComet()) GTEST_SKIP() << "comet-ms is not installed";
    const QStringList names = extract("dravel_msn", {"-F300", "-L330"});
    ASSERT_GE(names.size(), 3);
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"), {{"mass_type_parent", "1"}});
    zartest::ToolRun r = RunTool("sorvex27", {}, results());
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_EQ(QDir(results()).entryList({"*.out"}).size(), names.size());

    // A list naming a file that is gone and a file that is no spectrum: the others are searched.
    QFile::remove(QDir(results()).filePath(names[0]));
    QFile bad(QDir(results()).filePath("bad.dta"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no numbers here\n");
    bad.close();
    for (const QString& out : QDir(results()).entryList({"*.out"}))
        QFile::remove(QDir(results()).filePath(out));
    zartest::WriteSpectrumList(list(), QStringList{"bad.dta"} + names);
    r = RunTool("sorvex27", {"-R" + list()}, results());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errText().contains("bad.dta: not a spectrum file")) << r.errText().toStdString();
    EXPECT_TRUE(r.errText().contains(names[0] + ": cannot be opened"));
    // The end says how many of the spectra named were not searched, and how many were.
    EXPECT_TRUE(r.errText().contains(
        QStringLiteral("2 of the %1 .dta files named were not searched (each is named with why); "
                       "%2 .out files were written")
            .arg(names.size() + 1)
            .arg(names.size() - 1)))
        << r.errText().toStdString();
    EXPECT_EQ(QDir(results()).entryList({"*.out"}).size(), names.size() - 1);
}

// An .out file that cannot be written ends the search there, with its name: every file before
// it is written. The files are written on several threads, so some after it may be written too.
TEST_F(SearchProgramTest, SorvexEndsTheRunAtAnOutFileItCannotWrite) {
    if (!HasComet()) GTEST_SKIP() << "comet-ms is not installed";
    const QStringList names = extract("dravel_msn", {});
    ASSERT_GT(names.size(), 150);  // the failing file is not in the first block of files
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"), {{"mass_type_parent", "1"}});
    const auto outPath = [&](const QString& dta) {
        return QDir(results()).filePath(QFileInfo(dta).completeBaseName() + ".out");
    };
    const QString blocked = outPath(names[150]);
    ASSERT_TRUE(QDir().mkpath(blocked));  // a folder of that name
    const zartest::ToolRun r = RunTool("sorvex27", {"-R" + list()}, results());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errText().contains("Cannot write " + QDir::toNativeSeparators(blocked)))
        << r.errText().toStdString();
    for (int i = 0; i < 150; ++i) EXPECT_TRUE(QFileInfo(outPath(names[i])).isFile()) << i;
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

struct SearchFailure {
    const char* name;
    const char* program;
    std::vector<std::pair<QString, QString>> params;  // empty key: no parameter file
    QStringList arguments;                            // "%list" is replaced
    bool withSpectra;
    int exitCode;
    const char* message;
};

// Test names and failure reports show the case by its name.
void PrintTo(const SearchFailure& c, std::ostream* os) {
    *os << c.name;
}

class SearchFailures : public SearchProgramTest,
                       public ::testing::WithParamInterface<SearchFailure> {};

TEST_P(SearchFailures, SayWhyAndEndTheRun) {
    const SearchFailure& c = GetParam();
    const bool massmap = QString(c.program) == "massmap";
    if (c.withSpectra) {
        QFile dta(QDir(results()).filePath("demo.0300.0300.2.dta"));
        ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
        dta.write("1000.5 2\n200.1 10.0\n300.2 20.0\n");
    }
    if (c.params.empty() || !c.params.front().first.isEmpty())
        zartest::WriteSearchParams(results(), massmap, demo("demo.fasta"), c.params);
    QStringList arguments;
    for (QString a : c.arguments) arguments << a.replace("%list", list());
    zartest::NotifyListener listener;
    const zartest::ToolRun r = RunTool(c.program, arguments, results(), &listener);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(r.errText().contains(c.message)) << r.errText().toStdString();
    const auto records =
        zartest::RecordsNamed(r.records, massmap ? kRegMassmapProgress : kRegSorvexProgress);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().lParam, 0);  // the launcher's run ends
    EXPECT_TRUE(QDir(results()).entryList({"*.out"}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFailures,
    ::testing::Values(
        SearchFailure{"noParams",
                      "sorvex27",
                      {{"", ""}},
                      {},
                      true,
                      3,
                      "sorvex.params does not exist. sorvex27 searches with the settings of that "
                      "file: save them into this folder from the program (Actions > TurboSORVEX "
                      "Search, then Save), or name a parameter file with -P<file>"},
        SearchFailure{"otherParamsFile",
                      "sorvex27",
                      {},
                      {"-P/none/x.params"},
                      true,
                      3,
                      "/none/x.params does not exist"},
        SearchFailure{"noDatabaseEntry",
                      "sorvex27",
                      {{"first_database_name", ""}},
                      {},
                      true,
                      3,
                      "names no database"},
        SearchFailure{"badValue",
                      "massmap",
                      {{"max_num_internal_cleavage_sites", "two"}},
                      {},
                      true,
                      3,
                      "max_num_internal_cleavage_sites = two is not a number"},
        SearchFailure{"cleavageSitesBeyondTheEngine",
                      "sorvex27",
                      {{"max_num_internal_cleavage_sites", "8"}},
                      {},
                      true,
                      3,
                      "max_num_internal_cleavage_sites = 8 is out of range (from 1 to 5)"},
        SearchFailure{"missingDatabase",
                      "sorvex27",
                      {{"first_database_name", "/none/db.fasta"}},
                      {},
                      true,
                      4,
                      "Can't find that database or database is invalid!\n\n/none/db.fasta\ndoes "
                      "not exist."},
        SearchFailure{"missingIndexedDatabase",
                      "massmap",
                      {{"first_database_name", "/none/db.fasta.hdr"}},
                      {},
                      true,
                      4,
                      "Can't find that database or database is invalid!\n\n/none/db.fasta.hdr\n"
                      "does not exist."},
        SearchFailure{"noSpectra", "sorvex27", {}, {}, false, 6, "No .dta files to search"},
        SearchFailure{
            "missingList", "massmap", {}, {"-R%list"}, true, 6, "Cannot read the list file"},
        SearchFailure{
            "strayWord", "sorvex27", {}, {"list.txt"}, true, 2, "unexpected arguments: list.txt"}),
    [](const ::testing::TestParamInfo<SearchFailure>& info) {
        return std::string(info.param.name);
    });

// A database that is none is refused before any work, with its path and why, as the sheets
// refuse it: a FASTA file of headers alone would have given every spectrum an empty hit.
TEST_F(SearchProgramTest, ADatabaseThatIsNoneIsRefusedWithItsPathAndWhy) {
    const struct {
        const char* file;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"headers.fasta", ">sp|P1|ONE only a header\n", "holds no protein sequences"},
        {"upper.fasta", "\xC3\xA9 not a header\nMKW\n", "is not a FASTA file"},
        {"empty.fasta", "", "is empty."},
        {"note.fasta", ">note\nhello world, this is not a protein; 1234 !!\n",
         "is not a FASTA file: its first line of residues holds \",\", which is no residue "
         "letter."},
    };
    QFile dta(QDir(results()).filePath("demo.0300.0300.2.dta"));
    ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
    dta.write("1000.5 2\n200.1 10.0\n300.2 20.0\n");
    dta.close();
    for (const auto& c : cases) {
        const QString database = QDir(results()).filePath(c.file);
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        for (const char* program : {"sorvex27", "massmap"}) {
            const bool massmap = QLatin1String(program) == QLatin1String("massmap");
            zartest::WriteSearchParams(results(), massmap, database, {});
            const zartest::ToolRun r = RunTool(program, {}, results());
            ASSERT_TRUE(r.started);
            EXPECT_EQ(r.exitCode, 4) << program << " " << c.file;
            EXPECT_TRUE(r.errText().contains(
                "Can't find that database or database is invalid!\n\n" + database + "\n" + c.why))
                << r.errText().toStdString();
            EXPECT_TRUE(QDir(results()).entryList({"*.out"}).isEmpty()) << program;
        }
    }
}

// A stand-in Comet's script begins with this: its working folder is the run's folder for Comet's
// files, $base is Comet's output name, and $header, $columns and $hit make its results.
const QByteArray kFakeCometOutput =
    "for a; do case $a in -N*) base=${a#-N};; esac; done\n"
    "header='CometVersion 2019.01 rev. 5\tx\n'\n"
    "columns='scan\tnum\tcharge\texp_neutral_mass\tcalc_neutral_mass\txcorr\tdelta_cn\t"
    "sp_score\tions_matched\tions_total\tplain_peptide\tprev_aa\tnext_aa\tprotein\t"
    "protein_count\tmodifications'\n"
    "hit='1\t1\t2\t999.492724\t999.5\t2.5\t0.1\t100\t5\t10\tPEPTIDE\tK\tR\tP1\t1\t-'\n";
// ... and this writes results for its first spectrum (searched, one hit) alone.
const QByteArray kFakeCometFirstSpectrum =
    "printf 'S\t1\t1\t2\t0\tfake\t1000.5\nM\t1\n' > $base.sqt; printf "
    "\"$header$columns\\n$hit\\n\" > "
    "$base.txt\n";

// A stand-in for Comet, for the ways Comet itself fails: it answers the version and template
// questions and then fails, or runs until it is killed.
class FakeComet {
  public:
    explicit FakeComet(const char* search) {
        QFile script(dir_.filePath("comet-ms"));
        script.open(QIODevice::WriteOnly);
        script.write(
            QByteArray(
                "#!/bin/sh\n"
                "if [ $# -eq 0 ]; then echo ' Comet version \"2019.01 rev. 5\"'; exit 1; fi\n"
                "if [ \"$1\" = -p ]; then echo '# comet_version 2019.01 rev. 5' > "
                "comet.params.new; exit 0; fi\n") +
            search + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment path() const {
        QProcessEnvironment e;
        e.insert("PATH", dir_.path());
        return e;
    }
    QString file(const char* name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

TEST_F(SearchProgramTest, CometMissingOrFailingIsReported) {
    QFile dta(QDir(results()).filePath("demo.0300.0300.2.dta"));
    ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
    dta.write("1000.5 2\n200.1 10.0\n300.2 20.0\n");
    dta.close();
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"));

    QTemporaryDir empty;
    QProcessEnvironment noPath;
    noPath.insert("PATH", empty.path());
    zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, noPath);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.errText().contains("comet-ms was not found")) << r.errText().toStdString();

    const FakeComet failing("echo ' Error - cannot read the spectra'; exit 1");
    r = RunTool("sorvex27", {}, results(), nullptr, failing.path());
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.errText().contains("Comet failed (exit code 1)")) << r.errText().toStdString();
    EXPECT_TRUE(r.errText().contains("Error - cannot read the spectra"));
    EXPECT_TRUE(QDir(results()).entryList({"*.out"}).isEmpty());
}

// What Comet leaves says which spectra it searched: a spectrum it did not search gets no .out
// file and is named, and results that are missing or cut (a full disk, its scratch folder
// removed under it) end the run naming the spectrum, with no .out file that would read as a
// spectrum searched without a hit.
TEST_F(SearchProgramTest, ASpectrumCometDidNotSearchIsNeverAnEmptyResult) {
    for (const char* name : {"demo.0300.0300.2.dta", "demo.0302.0302.2.dta"}) {
        QFile dta(QDir(results()).filePath(name));
        ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
        dta.write("1000.5 2\n200.1 10.0\n300.2 20.0\n");
    }
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"));
    const QByteArray base = kFakeCometOutput;
    const struct {
        const char* name;
        QByteArray comet;
        int exitCode;
        QString told;
        QStringList outFiles;
    } cases[] = {
        {"no results at all",
         base + "exit 0",
         5,
         "none of the 2 spectra was searched, from demo.0300.0300.2.dta (spectrum 1 of 2)",
         {}},
        {"its folder removed under it",
         base + "rm -rf \"$PWD\"; exit 0",
         5,
         "none of the 2 spectra was searched, from demo.0300.0300.2.dta (spectrum 1 of 2)",
         {}},
        {"results cut inside a line",
         base + "printf 'S\t1\t1\t2\t0\tfake\t1000.5\nM\t1\nS\t2\t2\t2\t0\tfake\t1000.5\n' > "
                "$base.sqt; "
                "printf \"$header$columns\\n1\t1\t2\t99\" > $base.txt",
         5,
         "the peptides of demo.0300.0300.2.dta (spectrum 1 of 2)",
         {}},
        {"results without the hits it listed",
         base + "printf 'S\t1\t1\t2\t0\tfake\t1000.5\nS\t2\t2\t2\t0\tfake\t1000.5\nM\t1\n' > "
                "$base.sqt; "
                "printf \"$header$columns\\n$hit\\n\" > $base.txt",
         5,
         "lack the peptides it found for demo.0302.0302.2.dta (spectrum 2 of 2)",
         {}},
        {"one spectrum not searched",
         base + "printf 'S\t1\t1\t2\t0\tfake\t1000.5\nM\t1\n' > $base.sqt; "
                "printf \"$header$columns\\n$hit\\n\" > $base.txt",
         1,
         "demo.0302.0302.2.dta: Comet did not search it: Comet gave no reason, and none of the "
         "settings it was given keeps it out (2+, (M+H)+ 1000.5000, 2 peaks)",
         {"demo.0300.0300.2.out"}},
    };
    for (const auto& c : cases) {
        for (const QString& out : QDir(results()).entryList({"*.out"}))
            QFile::remove(QDir(results()).filePath(out));
        const FakeComet comet(c.comet.constData());
        const zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, comet.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.errText().toStdString();
        EXPECT_TRUE(r.errText().contains(c.told)) << c.name << ": " << r.errText().toStdString();
        EXPECT_FALSE(r.outText().contains(".out files written") && c.exitCode != 0) << c.name;
        EXPECT_EQ(QDir(results()).entryList({"*.out"}), c.outFiles) << c.name;
    }
}

// Comet's word on a spectrum is taken only where it fits the spectrum: the same scan, charge
// and (M+H)+ in its list, and hits within the peptide tolerance of it. Output that does not fit
// (another run's, left in the folder or copied there by an engine that exits 0) ends the run
// naming the hit or the spectrum, and no .out file is written.
TEST_F(SearchProgramTest, EngineOutputThatDoesNotFitItsSpectraFailsTheRunByName) {
    for (const char* name : {"demo.0300.0300.2.dta", "demo.0302.0302.2.dta"}) {
        QFile dta(QDir(results()).filePath(name));
        ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
        dta.write("1000.5 2\n200.1 10.0\n300.2 20.0\n");
    }
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"),
                               {{"peptide_mass_tolerance", "2.5"}});
    const QByteArray listed =
        "printf 'S\t1\t1\t2\t0\tfake\t1000.5\nM\t1\n"
        "S\t2\t2\t2\t0\tfake\t1000.5\n' > $base.sqt; ";
    const auto withHit = [&](const char* hit) {
        return kFakeCometOutput + listed + "printf \"$header$columns\\n" + hit +
               "\\n\" > $base.txt";
    };
    const struct {
        const char* name;
        QByteArray comet;
        const char* told;
    } cases[] = {
        {"a list of another run's spectra",
         kFakeCometOutput + "printf 'S\t1\t1\t2\t0\tfake\t1650.8\nS\t2\t2\t3\t0\tfake\t1000.5\n' > "
                            "$base.sqt; printf \"$header$columns\\n\" > $base.txt",
         "Comet's list of the spectra it searched names spectrum 1 as 2+, (M+H)+ 1650.8000, where "
         "demo.0300.0300.2.dta (spectrum 1 of 2) is 2+, (M+H)+ 1000.5000: Comet's results are not "
         "this run's"},
        {"a list naming a spectrum the run did not give",
         kFakeCometOutput + "printf 'S\t3\t3\t2\t0\tfake\t1000.5\n' > $base.sqt; "
                            "printf \"$header$columns\\n\" > $base.txt",
         "names spectrum 3 (2+, (M+H)+ 1000.5000), where the run gave Comet 2 spectra"},
        {"a hit of another spectrum's mass",
         withHit("1\t1\t2\t1649.8\t1649.8\t2.5\t0.1\t100\t5\t10\tPEPTIDEK\tK\tR\tP1\t1\t-"),
         "Comet's hit K.PEPTIDEK.R is given for spectrum 1 as 2+, (M+H)+ 1650.8073, where "
         "demo.0300.0300.2.dta (spectrum 1 of 2) is 2+, (M+H)+ 1000.5000: Comet's results are not "
         "this run's"},
        {"a hit 650 Da outside the tolerance",
         withHit("1\t1\t2\t999.492724\t1649.8\t2.5\t0.1\t100\t5\t10\tPEPTIDEK\tK\tR\tP1\t1\t-"),
         "Comet's hit K.PEPTIDEK.R is given for demo.0300.0300.2.dta (spectrum 1 of 2), whose "
         "(M+H)+ "
         "is 1000.5000, 650.3073 Da from the peptide's 1650.8073, beyond the peptide tolerance of "
         "2.5"},
        {"a hit at another charge",
         withHit("2\t1\t3\t999.492724\t999.5\t2.5\t0.1\t100\t5\t10\tPEPTIDE\tK\tR\tP1\t1\t-"),
         "Comet's hit K.PEPTIDE.R is given for spectrum 2 as 3+, (M+H)+ 1000.5000, where "
         "demo.0302.0302.2.dta (spectrum 2 of 2) is 2+"},
    };
    for (const auto& c : cases) {
        const FakeComet comet(c.comet.constData());
        const zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, comet.path());
        EXPECT_EQ(r.exitCode, 5) << c.name << ": " << r.errText().toStdString();
        EXPECT_TRUE(r.errText().contains(c.told)) << c.name << ": " << r.errText().toStdString();
        EXPECT_FALSE(r.errText().contains("did not search")) << c.name;
        EXPECT_EQ(QDir(results()).entryList({"*.out"}), QStringList()) << c.name;
    }
}

// An engine that copies another run's output into the run's folder and exits 0: a real search's
// Comet files, handed to a run of the same spectra in another order. The run fails by name; the
// same files handed to a run of the spectra they were made for pair whole.
TEST_F(SearchProgramTest, AnEngineThatCopiesAnotherRunsOutputFailsTheRun) {
    if (!HasComet()) GTEST_SKIP() << "comet-ms is not installed";
    const QStringList names = extract("dravel_msn", {"-F300", "-L420"});
    ASSERT_GE(names.size(), 10);
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"),
                               {{"mass_type_parent", "1"}, {"peptide_mass_tolerance", "1.5"}});
    QProcessEnvironment keep;
    keep.insert("ZAR_COMET_WORK_DIR", work_.filePath("other"));
    zartest::ToolRun r = RunTool("sorvex27", {"-R" + list()}, results(), nullptr, keep);
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QString other = zartest::CometRunFolder(work_.filePath("other"));
    ASSERT_FALSE(other.isEmpty());
    const auto outFiles = [&] { return QDir(results()).entryList({"*.out"}); };
    for (const QString& out : outFiles()) QFile::remove(QDir(results()).filePath(out));

    const FakeComet copying(
        kFakeCometOutput +
        "/bin/cp \"$OTHER_RUN/comet.sqt\" $base.sqt && /bin/cp \"$OTHER_RUN/comet.txt\" "
        "$base.txt");
    QProcessEnvironment environment = copying.path();
    environment.insert("OTHER_RUN", other);
    QStringList reordered = names;
    std::reverse(reordered.begin(), reordered.end());
    zartest::WriteSpectrumList(list(), reordered);
    r = RunTool("sorvex27", {"-R" + list()}, results(), nullptr, environment);
    EXPECT_EQ(r.exitCode, 5) << r.errText().toStdString();
    EXPECT_TRUE(
        r.errText().contains("Comet's list of the spectra it searched names spectrum 1 as "))
        << r.errText().toStdString();
    EXPECT_TRUE(r.errText().contains("Comet's results are not this run's"))
        << r.errText().toStdString();
    EXPECT_EQ(outFiles(), QStringList());

    zartest::WriteSpectrumList(list(), names);
    r = RunTool("sorvex27", {"-R" + list()}, results(), nullptr, environment);
    EXPECT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_EQ(outFiles().size(), names.size());
}

// A folder named for Comet's files (ZAR_COMET_WORK_DIR, which a shell profile may keep) serves
// two searches at once, and its owner's own files: each run makes a folder of its own in it,
// touches nothing else there, and reads back only what its own Comet wrote; a run that fails
// takes its folder with it. A Comet that writes nothing is a failure that names the file it did
// not write, never another run's results.
TEST_F(SearchProgramTest, SearchesSharingANamedCometFolderReadOnlyTheirOwnResults) {
    QTemporaryDir named;
    const QByteArray mine = "# my own comet.params\nnum_results = 7\n";
    QFile own(named.filePath("comet.params"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(mine);
    own.close();
    const auto searchFolder = [&](const char* name) {
        const QString folder = work_.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile dta(QDir(folder).filePath("demo.0300.0300.2.dta"));
        EXPECT_TRUE(dta.open(QIODevice::WriteOnly));
        dta.write("1000.5 2\n200.1 10.0\n300.2 20.0\n");
        zartest::WriteSearchParams(folder, false, demo("demo.fasta"));
        return folder;
    };
    // The one that finds a peptide takes its time over it, so that the other runs meanwhile.
    const FakeComet finding(kFakeCometOutput + kFakeCometFirstSpectrum + "sleep 1");
    const FakeComet silent("exit 0");
    const QString found = searchFolder("found");
    const QString none = searchFolder("none");
    const auto start = [&](QProcess& search, const FakeComet& comet, const QString& folder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", comet.path().value("PATH") + ":/usr/bin:/bin");
        environment.insert("ZAR_COMET_WORK_DIR", named.path());
        search.setProcessEnvironment(environment);
        search.setWorkingDirectory(folder);
        search.start(zartest::ToolPath("sorvex27"), {});
        return search.waitForStarted(zartest::kWorkWaitMs);
    };
    QProcess first, second;
    ASSERT_TRUE(start(first, finding, found));
    ASSERT_TRUE(start(second, silent, none));
    ASSERT_TRUE(first.waitForFinished(zartest::kWorkWaitMs));
    ASSERT_TRUE(second.waitForFinished(zartest::kWorkWaitMs));
    const QString firstErr = QString::fromLocal8Bit(first.readAllStandardError());
    const QString secondErr = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(first.exitCode(), 0) << firstErr.toStdString();
    EXPECT_EQ(second.exitCode(), 5) << secondErr.toStdString();

    // Each made a folder of its own, named in its run's notes; the one whose search failed went
    // with it. The owner's file is as it was.
    const QStringList runs = zartest::CometRunFolders(named.path());
    ASSERT_EQ(runs.size(), 1) << runs.join(' ').toStdString();
    QFile after(named.filePath("comet.params"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), mine);
    EXPECT_EQ(QDir(named.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    const QString firstOut = QString::fromLocal8Bit(first.readAllStandardOutput());
    const QString secondOut = QString::fromLocal8Bit(second.readAllStandardOutput());
    // Said once the end is known: where the files are kept, or that they went with the run.
    const auto toldFolder = [](const QString& out, const char* told) {
        return QRegularExpression(QString::fromLatin1(told)).match(out).captured(1).trimmed();
    };
    const QString firstRun = toldFolder(firstOut, "Comet's input and output are kept in ([^\n]+)");
    const QString secondRun =
        toldFolder(secondOut, "sorvex27 note: ([^\n]+) was removed with the search that failed");
    EXPECT_FALSE(secondOut.contains("kept in")) << secondOut.toStdString();
    EXPECT_FALSE(firstOut.contains("removed")) << firstOut.toStdString();
    EXPECT_EQ(firstRun, runs.value(0)) << firstOut.toStdString();
    ASSERT_TRUE(secondRun.startsWith(named.path() + "/comet-")) << secondOut.toStdString();
    EXPECT_NE(firstRun, secondRun);
    EXPECT_FALSE(QFileInfo::exists(secondRun));
    // The silent one names the list it did not write, in its own folder, and writes nothing.
    EXPECT_TRUE(secondErr.contains("Comet's list of the spectra it searched, " + secondRun +
                                   "/comet.sqt, is missing"))
        << secondErr.toStdString();
    EXPECT_TRUE(QDir(none).entryList({"*.out"}).isEmpty());
    // The other found its own peptide.
    const QString out = QDir(found).filePath("demo.0300.0300.2.out");
    QFile outFile(out);
    ASSERT_TRUE(outFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(outFile.readAll().contains("K.PEPTIDE.R"));

    // Once more, the silent one alone, after the other: the results left beside it are not its.
    ASSERT_TRUE(start(second, silent, none));
    ASSERT_TRUE(second.waitForFinished(zartest::kWorkWaitMs));
    EXPECT_EQ(second.exitCode(), 5);
    EXPECT_TRUE(QDir(none).entryList({"*.out"}).isEmpty());
    EXPECT_EQ(zartest::CometRunFolders(named.path()), runs);
}

// What the run says of the spectra it searched stands when another spectrum could not be
// searched (Comet takes no precursor of 10+): the note of a spectrum heavier than any peptide is
// told as well as the spectrum left out.
TEST_F(SearchProgramTest, ASpectrumLeftOutKeepsTheNotesOfTheOthers) {
    const std::pair<const char*, const char*> spectra[] = {
        {"demo.0300.0300.3.dta", "12500.5 3\n200.1 10.0\n300.2 20.0\n"},
        {"demo.0302.0302.10.dta", "1000.5 10\n200.1 10.0\n300.2 20.0\n"},
    };
    for (const auto& [name, text] : spectra) {
        QFile dta(QDir(results()).filePath(name));
        ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
        dta.write(text);
    }
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"), {{"mass_type_parent", "1"}});
    const FakeComet comet(kFakeCometOutput +
                          "printf 'S\t1\t1\t3\t0\tfake\t12500.5\n' > $base.sqt; "
                          "printf \"$header$columns\\n\" > $base.txt");
    const zartest::ToolRun r = RunTool("sorvex27", {}, results(), nullptr, comet.path());
    EXPECT_EQ(r.exitCode, 1) << r.errText().toStdString();
    EXPECT_TRUE(
        r.errText().contains("demo.0302.0302.10.dta: Comet did not search it: its charge "
                             "10+ is above the highest Comet searches, 9+"))
        << r.errText().toStdString();
    EXPECT_TRUE(
        r.outText().contains("sorvex27 note: 1 of the 2 spectra (up to 12500.50 (M+H)+) "
                             "weigh more than any peptide Comet scores"))
        << r.outText().toStdString();
    EXPECT_EQ(QDir(results()).entryList({"*.out"}), QStringList{"demo.0300.0300.3.out"});
}

// A database sound at its top and not further down is no database: both programs refuse it by
// its path, naming the entry and what it holds, and write nothing.
TEST_F(SearchProgramTest, ADatabaseWithJunkFurtherDownIsRefusedByEntry) {
    QFile dta(QDir(results()).filePath("demo.0300.0300.2.dta"));
    ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
    dta.write("1000.5 2\n200.1 10.0\n300.2 20.0\n");
    dta.close();
    const QString database = work_.filePath("junk.fasta");
    QFile fasta(database);
    ASSERT_TRUE(fasta.open(QIODevice::WriteOnly));
    fasta.write(
        ">sp|P1|ONE first\nMKWVTFISLLLLFSSAYSR\n>sp|P2|TWO second\nMKAAAAR\n"
        ">sp|P3|THREE third\nhello world, this is not a protein; 1234 !!\n");
    fasta.close();
    const FakeComet comet(kFakeCometOutput + kFakeCometFirstSpectrum);
    for (const char* program : {"sorvex27", "massmap"}) {
        const bool massmap = QLatin1String(program) == QLatin1String("massmap");
        zartest::WriteSearchParams(results(), massmap, database);
        const zartest::ToolRun r = RunTool(program, {}, results(), nullptr, comet.path());
        EXPECT_EQ(r.exitCode, 4) << program << ": " << r.errText().toStdString();
        EXPECT_TRUE(r.errText().contains(
            "Can't find that database or database is invalid!\n\n" + database +
            "\nis not a FASTA file: the sequence of its entry 3 (sp|P3|THREE) holds \",\", which "
            "is no residue letter."))
            << program << ": " << r.errText().toStdString();
        EXPECT_TRUE(QDir(results()).entryList({"*.out"}).isEmpty()) << program;
    }
}

// Massmap's own engine takes the cleavage sites its sheet offers, 1 to 12; Comet's limit of 5
// stays sorvex27's.
TEST_F(SearchProgramTest, MassmapTakesUpToTwelveCleavageSites) {
    QFile dta(QDir(results()).filePath("demo.0300.0300.1.dta"));
    ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
    dta.write("1000.5 1\n1000.5 100.0\n1001.5 50.0\n");
    dta.close();
    for (const char* sites : {"8", "12"}) {
        zartest::WriteSearchParams(
            results(), true, demo("demo.fasta"),
            {{"enzyme_number", "1"}, {"max_num_internal_cleavage_sites", sites}});
        const zartest::ToolRun r = RunTool("massmap", {}, results());
        EXPECT_EQ(r.exitCode, 0) << sites << ": " << r.errText().toStdString();
        EXPECT_EQ(QDir(results()).entryList({"*.out"}).size(), 1) << sites;
    }
    zartest::WriteSearchParams(results(), true, demo("demo.fasta"),
                               {{"max_num_internal_cleavage_sites", "13"}});
    const zartest::ToolRun r = RunTool("massmap", {}, results());
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(
        r.errText().contains("max_num_internal_cleavage_sites = 13 is out of range (from 1 to 12)"))
        << r.errText().toStdString();
}

// A folder being searched is locked for its search: a second search into it, whoever starts
// it, is refused by the folder's name before it writes anything.
TEST_F(SearchProgramTest, ASecondSearchIntoAFolderBeingSearchedIsRefused) {
    QFile dta(QDir(results()).filePath("demo.0300.0300.2.dta"));
    ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
    dta.write("1000.5 2\n200.1 10.0\n300.2 20.0\n");
    dta.close();
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"));
    zartest::WriteSearchParams(results(), true, demo("demo.fasta"));
    CFolderLock first;
    QString why;
    ASSERT_TRUE(first.Take(results(), &why)) << qPrintable(why);
    for (const char* program : {"sorvex27", "massmap"}) {
        const zartest::ToolRun r = RunTool(program, {}, results());
        EXPECT_EQ(r.exitCode, 1) << program;
        EXPECT_TRUE(r.errText().contains(FolderBeingSearchedText(results()).simplified()))
            << program << ": " << r.errText().toStdString();
        EXPECT_TRUE(QDir(results()).entryList({"*.out"}).isEmpty()) << program;
    }
    // A second lock of this program is refused the same way; once let go, it is taken.
    CFolderLock second;
    EXPECT_FALSE(second.Take(results(), &why));
    EXPECT_EQ(why, FolderBeingSearchedText(results()));
    first.Release();
    EXPECT_TRUE(second.Take(results(), &why)) << qPrintable(why);
}

// sorvex27 started on one spectrum with a Comet that hangs; the hanging Comet's pid, 0 when it
// did not start. TMPDIR is the given folder.
int StartHangingSearch(QProcess& search, const FakeComet& hanging, const QString& results,
                       const QString& temp) {
    QFile dta(QDir(results).filePath("demo.0300.0300.2.dta"));
    if (!dta.open(QIODevice::WriteOnly)) return 0;
    dta.write("1000.5 2\n200.1 10.0\n300.2 20.0\n");
    dta.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", hanging.path().value("PATH") + ":/usr/bin:/bin");
    environment.insert("FAKE_COMET_PID", hanging.file("pid"));
    environment.insert("TMPDIR", temp);
    search.setProcessEnvironment(environment);
    search.setWorkingDirectory(results);
    search.start(zartest::ToolPath("sorvex27"), {});
    if (!search.waitForStarted(zartest::kWorkWaitMs)) return 0;
    QFile pidFile(hanging.file("pid"));
    const QDeadlineTimer started(zartest::kWorkWaitMs);
    while (pidFile.size() == 0 && !started.hasExpired()) QThread::msleep(20);
    if (!pidFile.open(QIODevice::ReadOnly)) return 0;
    return pidFile.readAll().trimmed().toInt();
}

// Whether the process ends (gone, or a zombie waiting to be reaped); killed when it does not.
bool Ends(int pid) {
    bool running = true;
    for (const QDeadlineTimer ended(zartest::kWorkWaitMs); running && !ended.hasExpired();) {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        running = stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
        if (running) QThread::msleep(20);
    }
    if (running) ::kill(pid, SIGKILL);
    return !running;
}

TEST_F(SearchProgramTest, KillingTheSearchProgramEndsComet) {
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"));
    const FakeComet hanging("echo $$ > \"$FAKE_COMET_PID\"; exec /bin/sleep 60");
    QTemporaryDir temp;
    QProcess search;
    const int pid = StartHangingSearch(search, hanging, results(), temp.path());
    ASSERT_GT(pid, 0);
    search.kill();
    search.waitForFinished(zartest::kWorkWaitMs);
    EXPECT_TRUE(Ends(pid));
}

// Stopped as the launcher stops it (SIGTERM), the search program ends Comet, removes its
// scratch folder and says it was stopped; nothing is left in the results or the temp folder.
TEST_F(SearchProgramTest, StoppingTheSearchProgramEndsCometAndLeavesNoScratch) {
    zartest::WriteSearchParams(results(), false, demo("demo.fasta"));
    const FakeComet hanging("echo $$ > \"$FAKE_COMET_PID\"; exec /bin/sleep 60");
    QTemporaryDir temp;
    QProcess search;
    const int pid = StartHangingSearch(search, hanging, results(), temp.path());
    ASSERT_GT(pid, 0);
    search.terminate();
    ASSERT_TRUE(search.waitForFinished(zartest::kWorkWaitMs));
    EXPECT_EQ(search.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(search.exitCode(), 7);
    EXPECT_TRUE(QString::fromLocal8Bit(search.readAllStandardError()).contains("stopped"));
    EXPECT_TRUE(Ends(pid));
    EXPECT_EQ(QDir(results()).entryList({"sorvex27-*"}, QDir::AllEntries | QDir::Hidden),
              QStringList{});
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{});
    EXPECT_TRUE(QDir(results()).entryList({"*.out"}).isEmpty());
}

TEST_F(SearchProgramTest, MassmapMapsTheDemoSpectraToTheirProteins) {
    const QStringList names = extract("dravel_ms", {"-F300", "-L700", "-E1000000"});
    ASSERT_GE(names.size(), 50);
    zartest::WriteSearchParams(
        results(), true, demo("demo.fasta"),
        {{"enzyme_number", "1"},
         {"mass_type_parent", "1"},
         {"peptide_mass_tolerance", "0.02"},
         // Not used in peptide mapping: named at the start, the mapping is the same.
         {"partial_sequence", "WWWWW"}});
    zartest::NotifyListener listener;
    const zartest::ToolRun r = RunTool("massmap", {"-R" + list()}, results(), &listener);
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_TRUE(r.outText().startsWith(
        "massmap note: not used: mass_type_fragment = 0, partial_sequence = WWWWW\n"))
        << r.outText().toStdString();
    const auto records = zartest::RecordsNamed(r.records, kRegMassmapProgress);
    int done = 0;
    for (const NotifyRecord& record : records) done += record.lParam == 3 ? 1 : 0;
    EXPECT_EQ(done, names.size());
    EXPECT_EQ(records.back().lParam, 0);

    CMassmapResults set;
    set.SetRawFilePath(demo("demo.mzML"));
    ASSERT_TRUE(set.Initialize());
    ASSERT_TRUE(set.ReadResults(results())) << boxes_.texts().join("|").toStdString();
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join("|").toStdString();
    ASSERT_EQ(set.GetHitCount(), names.size());
    // Every top peptide is a peptide of the run of the protein named.
    std::set<std::pair<QString, QString>> truth;
    for (const DemoPeptide& p : run_->peptides)
        if (p.labelCount == 0)
            truth.insert({run_->database[static_cast<size_t>(p.protein)].reference, p.text});
    int withHits = 0, right = 0;
    for (int i = 0; i < set.GetHitCount(); ++i) {
        const SearchHitRecord* hit = set.GetHit(i);
        if (hit->peptide.isEmpty()) continue;
        ++withHits;
        right += truth.count({hit->reference, hit->peptide}) ? 1 : 0;
    }
    EXPECT_GE(withHits, names.size() * 9 / 10);
    EXPECT_GE(right, withHits * 9 / 10) << right << " of " << withHits;
}

TEST_F(SearchProgramTest, DbtallyCountsAndReportsTheProteins) {
    zartest::NotifyListener listener;
    zartest::ToolRun r = RunTool("dbtally", {demo("demo.fasta")}, work_.path(), &listener);
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const int proteins = static_cast<int>(run_->database.size());
    EXPECT_EQ(r.outText().trimmed(), QString::number(proteins));
    const auto records = zartest::RecordsNamed(r.records, kRegDatabaseSize);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].wParam, 0u);
    EXPECT_EQ(records[0].lParam, proteins);

    QFile small(work_.filePath("small db.fasta"));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(">one\nACDE\nFG\n>two\n\n>three x\r\nKK\r\n");
    small.close();
    r = RunTool("dbtally", {small.fileName()}, work_.path());
    EXPECT_EQ(r.outText().trimmed(), "3");

    r = RunTool("dbtally", {work_.filePath("none.fasta")}, work_.path(), &listener);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.errText().contains("Cannot read the database")) << r.errText().toStdString();
    EXPECT_EQ(zartest::RecordsNamed(r.records, kRegDatabaseSize).size(), 1u);  // nothing new
    r = RunTool("dbtally", {}, work_.path());
    EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
