// The road of an indexed database, as a user takes it: the ".hdr" description is built by hand
// (`buildix4 -U- -Ddemo.fasta -Odemo.fasta.hdr`), with the command line and parameter file of
// Tools > Fasta Database Indexer, and by the builder's engine into another folder (the FASTA file
// named by its whole path); then sorvex27 (with the real Comet) and massmap search the demo run's
// spectra on it by hand, dbtally counts it, and the results open whole in the program's readers.

#include "tests/tools/ToolTestSupport.h"

#include "tools/buildix/IndexedDatabaseBuilder.h"
#include "tools/demo/DemoResults.h"
#include "tools/demo/DemoWriter.h"

#include "document/MassmapResults.h"
#include "document/ZarMessages.h"
#include "search/BuildixSettings.h"
#include "search/ParamFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zar;
using zartest::RunTool;

namespace {

// The first 500 scans of the demo run.
constexpr int kRoadScans = 500;

class IndexedDatabaseRoad : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        top_ = std::make_unique<QTemporaryDir>();
        DemoSettings settings;
        settings.scanCount = kRoadScans;
        run_ = std::make_unique<DemoRun>(MakeDemoRun(settings));
        QString error;
        written_ = WriteDemoFolder(top_->filePath("demo"), *run_, false, error);
        error_ = error;
        if (!written_) return;
        // The run's spectra, extracted once as the launcher does.
        QDir().mkpath(spectra());
        const zartest::ToolRun r =
            RunTool("dravel_msn", {"-D" + spectra(), top_->filePath("demo/demo.mzML")}, spectra());
        written_ = r.exitCode == 0;
        error_ = r.errText();
    }
    static void TearDownTestSuite() {
        run_.reset();
        top_.reset();
    }
    void SetUp() override { ASSERT_TRUE(written_) << error_.toStdString(); }

    static QString spectra() { return top_->filePath("spectra"); }
    static QString demo(const QString& name) { return top_->filePath("demo/" + name); }
    static bool HasComet() { return !QStandardPaths::findExecutable("comet-ms").isEmpty(); }

    // A results folder holding the run's spectra; returns their names.
    QStringList ResultsFolder(const QString& folder) const {
        EXPECT_TRUE(QDir().mkpath(folder));
        const QStringList names = QDir(spectra()).entryList({"*.dta"}, QDir::Files, QDir::Name);
        for (const QString& name : names)
            EXPECT_TRUE(QFile::copy(QDir(spectra()).filePath(name), QDir(folder).filePath(name)));
        return names;
    }

    static std::unique_ptr<QTemporaryDir> top_;
    static std::unique_ptr<DemoRun> run_;
    static bool written_;
    static QString error_;
    QTemporaryDir work_;
    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
};

std::unique_ptr<QTemporaryDir> IndexedDatabaseRoad::top_;
std::unique_ptr<DemoRun> IndexedDatabaseRoad::run_;
bool IndexedDatabaseRoad::written_ = false;
QString IndexedDatabaseRoad::error_;

QByteArray RoadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST_F(IndexedDatabaseRoad, EveryProgramSearchesAnIndexedDatabaseToWholeResults) {
    if (!HasComet()) GTEST_SKIP() << "comet-ms is not installed (scripts/install-deps.sh)";
    const QString db = work_.filePath("Database");
    const QString other = work_.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(db));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QFile::copy(demo("demo.fasta"), db + "/demo.fasta"));

    // By hand, in the database folder.
    zartest::ToolRun built = RunTool("buildix4", {"-U-", "-Ddemo.fasta", "-Odemo.fasta.hdr"}, db);
    ASSERT_EQ(built.exitCode, 0) << built.errText().toStdString();
    // As the Indexer starts it: its own parameter file in the database folder, its command line.
    CParamFile indexerParams;
    indexerParams.LoadDefaults(ParamFileType::Buildix);
    ASSERT_TRUE(indexerParams.SaveAs(db + "/buildix.params"));
    built =
        RunTool("buildix4", BuildixArguments(false, "demo.fasta", "indexer.hdr", true, 6, 15), db);
    ASSERT_EQ(built.exitCode, 0) << built.errText().toStdString();
    // The builder's engine, the description in another folder than its FASTA file.
    IndexedDatabaseBuildOptions engine;
    engine.fastaPath = db + "/demo.fasta";
    engine.indexedName = other + "/engine.hdr";
    engine.enzyme = {1, "Trypsin", "KR", "-"};
    const IndexedDatabaseBuildResult result = BuildIndexedDatabase(engine);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    ASSERT_TRUE(RoadBytes(other + "/engine.hdr").contains(QFile::encodeName(engine.fastaPath)));

    const int proteins = static_cast<int>(run_->database.size());
    const struct {
        const char* how;
        QString hdr;      // as the search's parameter file names it
        QString counted;  // as dbtally is given it
    } databases[] = {
        {"buildix4 by hand", "../Database/demo.fasta.hdr", db + "/demo.fasta.hdr"},
        {"the Indexer's command", db + "/indexer.hdr", "indexer.hdr"},
        {"the builder's engine", other + "/engine.hdr", other + "/engine.hdr"},
    };
    for (const auto& d : databases) {
        SCOPED_TRACE(d.how);
        // dbtally counts the proteins of the FASTA file the description names.
        zartest::NotifyListener listener;
        const zartest::ToolRun tally = RunTool("dbtally", {d.counted}, db, &listener);
        EXPECT_EQ(tally.exitCode, 0) << tally.errText().toStdString();
        EXPECT_EQ(tally.outText().trimmed(), QString::number(proteins));
        const auto sizes = zartest::RecordsNamed(tally.records, kRegDatabaseSize);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].lParam, proteins);

        // sorvex27 by hand on the list of the run's spectra, with the demo run's settings.
        const QString results =
            work_.filePath(QStringLiteral("results-%1").arg(d.how).replace(' ', '-'));
        const QStringList names = ResultsFolder(results);
        ASSERT_EQ(names.size(), static_cast<qsizetype>(run_->ms2.size()));
        zartest::WriteSpectrumList(results + "/SorvexList", names);
        zartest::WriteSearchParams(results, false, d.hdr,
                                   {{"enzyme_number", "1"},
                                    {"diff_search_options", "8.0 C 0.0 X 0.0 X"},
                                    {"mass_type_parent", "1"},
                                    {"mass_type_fragment", "1"},
                                    {"peptide_mass_tolerance", "1.5"},
                                    {"num_output_lines", "5"}});
        const zartest::ToolRun sorvex = RunTool("sorvex27", {"-RSorvexList"}, results);
        ASSERT_EQ(sorvex.exitCode, 0) << sorvex.errText().toStdString();
        EXPECT_TRUE(
            sorvex.outText().contains(QStringLiteral("%1 .out files written").arg(names.size())))
            << sorvex.outText().toStdString();
        // The results open whole in the program's reader, each spectrum's true peptide on top.
        int count = 0;
        QStringList messages;
        const auto top = zartest::ReadTopHits(results, demo("demo.mzML"), &count, &messages);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        ASSERT_EQ(count, names.size());
        int right = 0;
        for (const DemoOutFile& truth : MakeDemoResults(*run_)) {
            const auto it = top.find(truth.baseName + ".out");
            ASSERT_NE(it, top.end()) << truth.baseName.toStdString();
            right += it->second.peptide == truth.hits.front().peptide &&
                             it->second.reference == truth.hits.front().reference
                         ? 1
                         : 0;
        }
        EXPECT_GE(right, count * 95 / 100) << right << " of " << count;
        // Each file names the FASTA file searched.
        const QString first = QString::fromUtf8(RoadBytes(QDir(results).filePath(
            QString(names.front()).replace(QLatin1String(".dta"), QLatin1String(".out")))));
        const QString searched =
            QRegularExpression("\n database ([^\r\n]+)").match(first).captured(1);
        EXPECT_EQ(QFileInfo(searched).canonicalFilePath(),
                  QFileInfo(db + "/demo.fasta").canonicalFilePath())
            << first.left(400).toStdString();

        // massmap by hand on the same spectra and database.
        const QString mapping = results + "-mapping";
        ResultsFolder(mapping);
        zartest::WriteSearchParams(mapping, true, d.hdr,
                                   {{"enzyme_number", "1"},
                                    {"mass_type_parent", "1"},
                                    {"peptide_mass_tolerance", "0.02"}});
        const zartest::ToolRun massmap = RunTool("massmap", {}, mapping);
        ASSERT_EQ(massmap.exitCode, 0) << massmap.errText().toStdString();
        CMassmapResults set;
        set.SetRawFilePath(demo("demo.mzML"));
        ASSERT_TRUE(set.Initialize());
        ASSERT_TRUE(set.ReadResults(mapping)) << boxes_.texts().join("|").toStdString();
        EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join("|").toStdString();
        EXPECT_EQ(set.GetHitCount(), names.size());
    }
}
