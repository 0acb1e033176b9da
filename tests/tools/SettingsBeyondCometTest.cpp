// The values of a search's parameter file that Comet has no parameter for, done by sorvex27
// itself, and the values Comet is given as written: what each does to the proteins searched, the
// hits shown and the .out files, and a run of sorvex27 that shows them in its results.

#include "tests/tools/ToolTestSupport.h"

#include "tools/common/SearchSetup.h"
#include "tools/common/SpectrumFiles.h"
#include "tools/common/ToolReporter.h"
#include "tools/sorvex/SettingsBeyondComet.h"

#include "databases/SequenceMasses.h"
#include "document/SorvexResults.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace zar;

namespace {

// Peptides of the fixtures: a tryptic peptide of 60 residues that weighs 10,486 (M+H)+, one of 10
// residues, and one Comet can never reach: of more residues than it scores.
const QString kHeavyPeptide = QString(30, 'W') + QString(29, 'Y') + QStringLiteral("R");
const QString kLightPeptide = QStringLiteral("LVNELTEFAK");

double MonoMH(const QString& peptide) {
    return ProtonatedMass(SequenceMassTable::For(true), peptide.toStdString());
}

// The singly charged b and y ions of a peptide, unmodified, monoisotopic.
std::vector<double> FragmentIons(const QString& peptide) {
    const SequenceMassTable t = SequenceMassTable::For(true);
    const std::string s = peptide.toStdString();
    std::vector<double> ions;
    for (size_t i = 1; i < s.size(); ++i) {
        ions.push_back(ResidueSum(t, s.substr(0, i)) + zartest::kProton);
        ions.push_back(ResidueSum(t, s.substr(i)) + t.h + t.oh + zartest::kProton);
    }
    std::sort(ions.begin(), ions.end());
    return ions;
}

CDtaSpectrum SpectrumOf(double mh, int charge, const std::vector<double>& mz,
                        const std::vector<double>& intensity = {}) {
    std::vector<double> heights = intensity;
    heights.resize(mz.size(), 100.0);
    CDtaSpectrum spectrum;
    EXPECT_EQ(spectrum.readBytes(DtaBytes(mh, charge, mz, heights)), CDtaSpectrum::ReadResult::Ok);
    return spectrum;
}

CometHit Hit(const QString& peptide, double xcorr, int matched = 10, int total = 20) {
    CometHit hit;
    hit.peptide = peptide;
    hit.previousResidue = QStringLiteral("K");
    hit.nextResidue = QStringLiteral("A");
    hit.xcorr = xcorr;
    hit.ionsMatched = matched;
    hit.ionsTotal = total;
    hit.proteins << QStringLiteral("sp|P1|ONE");
    return hit;
}

QString FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList Peptides(const std::vector<CometHit>& hits) {
    QStringList peptides;
    for (const CometHit& hit : hits) peptides << hit.peptide;
    return peptides;
}

class SettingsBeyondCometTest : public ::testing::Test {
  protected:
    SettingsBeyondCometTest() {
        setup_.params.monoParent = setup_.params.monoFragment = true;
        setup_.params.peptideTolerance = 1.5;
        setup_.params.outputLines = 5;
        setup_.params.numResults = 50;
    }
    void addSpectrum(double mh, int charge = 2) {
        ListedSpectrum listed;
        listed.spectrum = SpectrumOf(mh, charge, {200.0, 300.0});
        setup_.spectra.push_back(std::move(listed));
    }
    QString writeFasta(const QByteArray& bytes) {
        QFile file(dir_.filePath("db.fasta"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return setup_.fasta = file.fileName();
    }

    QTemporaryDir dir_;
    SearchSetup setup_;
};

}  // namespace

// Comet takes spectra and peptides of the span its digest range names: it is that of the
// spectra given, widened by the tolerance, however heavy they are.
TEST_F(SettingsBeyondCometTest, CometSearchesTheSpanOfTheSpectraAndKeepsWhatTheFileAsks) {
    addSpectrum(800.5);
    addSpectrum(11996.0);
    addSpectrum(1500.25);
    CometRunShape shape = CSettingsBeyondComet(setup_).runShape();
    EXPECT_DOUBLE_EQ(shape.lowestMH, 799.0);
    EXPECT_DOUBLE_EQ(shape.highestMH, 11997.5);
    // Comet scores every candidate whatever num_results (50) says: it keeps the lines shown,
    // and the run says so.
    EXPECT_EQ(shape.keptHits, 5);
    EXPECT_EQ(shape.outputLines, 5);
    EXPECT_EQ(shape.spectrumBatch, 0);  // all at once
    EXPECT_EQ(CSettingsBeyondComet(setup_).runNote(),
              "num_results = 50: Comet scores every candidate peptide whatever this number; it "
              "keeps the 5 best of each spectrum, the num_output_lines shown");
    setup_.params.numResults = 5;
    EXPECT_TRUE(CSettingsBeyondComet(setup_).runNote().isEmpty());
    // Hits left out here are left out of the results scored: Comet keeps and writes them all.
    setup_.params.numResults = 50;
    setup_.params.partialSequence = QStringLiteral("WWWWW");
    shape = CSettingsBeyondComet(setup_).runShape();
    EXPECT_EQ(shape.keptHits, 50);
    EXPECT_EQ(shape.outputLines, 50);
    EXPECT_TRUE(CSettingsBeyondComet(setup_).runNote().isEmpty());
    // The hits Comet holds stay within memory: a run too long for them is taken in batches, and
    // the run says so; a long run of the lines shown alone is taken at once.
    setup_.spectra.resize(20000);
    setup_.params.numResults = 500;
    EXPECT_EQ(CSettingsBeyondComet(setup_).runShape(kCometStoredHits).spectrumBatch, 500);
    EXPECT_EQ(CSettingsBeyondComet(setup_).runNote(kCometStoredHits),
              "Comet takes the 20000 spectra 500 at a time, each time a pass over the database, "
              "so that the 500 hits it keeps of each fit in memory");
    EXPECT_EQ(CSettingsBeyondComet(setup_).runShape(10'000'000).spectrumBatch, 0);
    setup_.params.partialSequence.clear();
    EXPECT_EQ(CSettingsBeyondComet(setup_).runShape(kCometStoredHits).spectrumBatch, 0);
    EXPECT_GE(CometStoredHitsAtMost(), kCometStoredHits);
}

TEST_F(SettingsBeyondCometTest, HitsShownHoldThePartialSequenceAndTheirIonShare) {
    const std::vector<CometHit> hits = {Hit("PEPTIDEK", 3.0), Hit("AWWWWWK", 2.5, 4, 20),
                                        Hit("WWWWWR", 2.0), Hit("WWWWWGR", 2.0),
                                        Hit("LLWWWWWR", 1.5)};
    const CDtaSpectrum spectrum = SpectrumOf(1000.0, 2, {200.0});
    EXPECT_EQ(Peptides(CSettingsBeyondComet(setup_).kept(hits, spectrum)),
              Peptides(hits));  // nothing asked: Comet's hits as they are

    setup_.params.partialSequence = QStringLiteral("WWWWW");
    std::vector<CometHit> kept = CSettingsBeyondComet(setup_).kept(hits, spectrum);
    EXPECT_EQ(Peptides(kept), (QStringList{"AWWWWWK", "WWWWWR", "WWWWWGR", "LLWWWWWR"}));
    // Ranked again: equal scores share a rank.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].rank, 1);
    EXPECT_EQ(kept[1].rank, 2);
    EXPECT_EQ(kept[2].rank, 2);
    EXPECT_EQ(kept[3].rank, 4);

    // ion_cutoff_percentage: the share of its fragment ions a hit matches.
    setup_.params.ionCutoff = 0.3;
    EXPECT_EQ(Peptides(CSettingsBeyondComet(setup_).kept(hits, spectrum)),
              (QStringList{"WWWWWR", "WWWWWGR", "LLWWWWWR"}));
    // The first num_output_lines of them.
    setup_.params.outputLines = 2;
    EXPECT_EQ(Peptides(CSettingsBeyondComet(setup_).kept(hits, spectrum)),
              (QStringList{"WWWWWR", "WWWWWGR"}));
}

// match_peak_*: the spectrum's strongest peaks are to be fragments of the hit, but for the
// misses allowed.
TEST_F(SettingsBeyondCometTest, HitsShownMatchTheStrongestPeaks) {
    const std::vector<double> ions = FragmentIons(kLightPeptide);
    // Three of the peptide's ions strongest, then a peak no fragment explains, then the rest.
    std::vector<double> mz = {ions[4], ions[9], ions[12], 777.777};
    std::vector<double> heights = {900.0, 800.0, 700.0, 600.0};
    for (double ion : ions) {
        mz.push_back(ion + 0.0001);
        heights.push_back(10.0);
    }
    const CDtaSpectrum spectrum = SpectrumOf(MonoMH(kLightPeptide), 2, mz, heights);
    const std::vector<CometHit> hits = {Hit(kLightPeptide, 2.0), Hit("KAFETLENVL", 1.0)};
    setup_.params.ionWeights = {0, 1, 0, 0, 0, 0, 0, 1, 0};  // b and y
    setup_.params.matchPeakTolerance = 0.5;
    const struct {
        int count;
        int allowed;
        QStringList kept;
    } cases[] = {
        {3, 0, {kLightPeptide}},
        {4, 0, {}},               // the fourth peak is no fragment of either
        {4, 1, {kLightPeptide}},  // ... and one miss is allowed
        {4, 4, {kLightPeptide, "KAFETLENVL"}},
        {0, 0, {kLightPeptide, "KAFETLENVL"}},  // none asked
    };
    for (const auto& c : cases) {
        setup_.params.matchPeakCount = c.count;
        setup_.params.matchPeakAllowedError = c.allowed;
        EXPECT_EQ(Peptides(CSettingsBeyondComet(setup_).kept(hits, spectrum)), c.kept)
            << c.count << " peaks, " << c.allowed << " misses";
    }
}

TEST_F(SettingsBeyondCometTest, TheProteinsSearchedAreThoseTheFiltersLeave) {
    writeFasta(
        ">sp|P1|ONE_HUMAN first Homo sapiens\nMKWWWWWGKR\n"
        ">sp|P2|TWO_MOUSE second\nMKAAAAAAAAR\nAAAAK\n"
        ">sp|P3|THREE_HUMAN third\nMK" +
        QByteArray(400, 'G') + "R\n");
    const struct {
        const char* name;
        QString header;
        double low, high;
        QString partial;
        QStringList references;  // of the copy; empty: the database itself
        QStringList filters;     // as the run names them
        qint64 residues;
    } cases[] = {
        {"none", {}, 0, 0, {}, {}, {}, 0},
        {"header",
         "HUMAN",
         0,
         0,
         {},
         {">sp|P1|ONE_HUMAN first Homo sapiens", ">sp|P3|THREE_HUMAN third"},
         {"sequence_header_filter = HUMAN (in the header)"},
         10 + 403},
        {"mass",
         {},
         1400.0,
         1500.0,
         {},
         {">sp|P2|TWO_MOUSE second"},
         {"protein_mass_filter = 1400 1500 (from 1400 to 1500 Da)"},
         16},
        // A low mass alone: a high mass of 0 sets no upper bound.
        {"heavy",
         {},
         20000.0,
         0.0,
         {},
         {">sp|P3|THREE_HUMAN third"},
         {"protein_mass_filter = 20000 0 (20000 Da or more: a high mass of 0 sets no upper "
          "bound)"},
         403},
        {"partial",
         {},
         0,
         0,
         "WWWWW",
         {">sp|P1|ONE_HUMAN first Homo sapiens"},
         {"partial_sequence = WWWWW (held by the protein)"},
         10},
        {"all",
         "HUMAN",
         1000,
         30000,
         "GGGG",
         {">sp|P3|THREE_HUMAN third"},
         {"sequence_header_filter = HUMAN (in the header)",
          "protein_mass_filter = 1000 30000 (from 1000 to 30000 Da)",
          "partial_sequence = GGGG (held by the protein)"},
         403},
    };
    for (const auto& c : cases) {
        setup_.params.sequenceHeaderFilter = c.header;
        setup_.params.proteinMassLow = c.low;
        setup_.params.proteinMassHigh = c.high;
        setup_.params.partialSequence = c.partial;
        QString path, error;
        ProteinsSearched proteins;
        ASSERT_EQ(CSettingsBeyondComet(setup_).database(dir_.path(), path, proteins, error),
                  kToolOk)
            << c.name << ": " << error.toStdString();
        EXPECT_EQ(proteins.filters, c.filters) << c.name;
        if (c.references.isEmpty()) {
            EXPECT_EQ(path, setup_.fasta) << c.name;
            continue;
        }
        EXPECT_EQ(proteins.searched, c.references.size()) << c.name;
        EXPECT_EQ(proteins.total, 3) << c.name;
        EXPECT_EQ(proteins.residues, c.residues) << c.name;
        EXPECT_EQ(path, dir_.filePath(kSearchedProteinsFile)) << c.name;
        QStringList headers;
        for (const QString& line : FileText(path).split('\n'))
            if (line.startsWith('>')) headers << line;
        EXPECT_EQ(headers, c.references) << c.name;
    }
    // The residues are copied whole, wrapped lines joined.
    setup_.params.sequenceHeaderFilter = "TWO";
    setup_.params.proteinMassHigh = 0.0;
    setup_.params.partialSequence.clear();
    QString path, error;
    ProteinsSearched proteins;
    ASSERT_EQ(CSettingsBeyondComet(setup_).database(dir_.path(), path, proteins, error), kToolOk);
    EXPECT_EQ(FileText(path), ">sp|P2|TWO_MOUSE second\nMKAAAAAAAARAAAAK\n");

    // Settings that leave no protein are told, with what each asked.
    setup_.params.sequenceHeaderFilter = "RAT";
    setup_.params.proteinMassLow = 500;
    setup_.params.proteinMassHigh = 900;
    setup_.params.partialSequence = "WWWWW";
    EXPECT_EQ(CSettingsBeyondComet(setup_).database(dir_.path(), path, proteins, error),
              kToolNoParams);
    EXPECT_EQ(error, "No protein of the database " + QDir::toNativeSeparators(setup_.fasta) +
                         " is searched: none passes sequence_header_filter = RAT (in the header), "
                         "protein_mass_filter = 500 900 (from 500 to 900 Da), partial_sequence = "
                         "WWWWW (held by the protein)");

    // A sequence that holds what is no residue, far down the file, is refused with its entry.
    writeFasta(">sp|P1|ONE first\nMKWWWWWGKR\n>sp|P2|TWO second\nMKAA, AAR\n");
    setup_.params.partialSequence.clear();
    EXPECT_EQ(CSettingsBeyondComet(setup_).database(dir_.path(), path, proteins, error),
              kToolNoDatabase);
    EXPECT_TRUE(
        error.endsWith("is not a FASTA file: the sequence of its entry 2 (sp|P2|TWO) "
                       "holds \",\", which is no residue letter."))
        << error.toStdString();
}

// Comet would read the mark of UTF-8 text as part of the first header and leave its protein
// out: it is given the database without the mark.
TEST_F(SettingsBeyondCometTest, ADatabaseWithAByteOrderMarkIsSearchedWhole) {
    writeFasta("\xEF\xBB\xBF>sp|P1|ONE first\nMKWWWWWGKR\n>sp|P2|TWO second\nMKAAAAR\n");
    QString path, error;
    ProteinsSearched proteins;
    ASSERT_EQ(CSettingsBeyondComet(setup_).database(dir_.path(), path, proteins, error), kToolOk)
        << error.toStdString();
    EXPECT_EQ(path, dir_.filePath(kSearchedProteinsFile));
    EXPECT_EQ(FileText(path), ">sp|P1|ONE first\nMKWWWWWGKR\n>sp|P2|TWO second\nMKAAAAR\n");
}

TEST_F(SettingsBeyondCometTest, TheTopHitsFragmentIonsAreShownWhenAsked) {
    CometHit top = Hit("HGLDNYR", 2.0);
    top.previousResidue = QStringLiteral("R");
    top.nextResidue = QStringLiteral("G");
    EXPECT_TRUE(CSettingsBeyondComet(setup_).fragmentLines({top}).isEmpty());
    setup_.params.showFragmentIons = true;
    EXPECT_TRUE(CSettingsBeyondComet(setup_).fragmentLines({}).isEmpty());
    EXPECT_EQ(
        CSettingsBeyondComet(setup_).fragmentLines({top}),
        (QStringList{
            "", "Fragment ions of R.HGLDNYR.G, singly charged, MONO:",
            "   #          b  Seq  y             #", "   1   138.0662   H                 7",
            "   2   195.0877   G   737.3577      6", "   3   308.1717   L   680.3362      5",
            "   4   423.1987   D   567.2521      4", "   5   537.2416   N   452.2252      3",
            "   6   700.3049   Y   338.1823      2", "   7              R   175.1190      1"}));
    // What Comet put on a residue is in its ions: a variable modification of D (position 4).
    top.modifications = {"4_V_15.994900"};
    const QStringList lines = CSettingsBeyondComet(setup_).fragmentLines({top});
    EXPECT_EQ(lines[6], "   4   439.1936   D   583.2470      4");
    EXPECT_EQ(lines[7], "   5   553.2365   N   452.2252      3");
}

TEST_F(SettingsBeyondCometTest, SpectraNoPeptideCometScoresCanReachAreTold) {
    addSpectrum(1500.0);
    EXPECT_TRUE(CSettingsBeyondComet(setup_).unreachableNote().isEmpty());
    addSpectrum(11996.0);
    addSpectrum(MonoMH(kHeavyPeptide));
    EXPECT_EQ(CSettingsBeyondComet(setup_).unreachableNote(),
              "1 of the 3 spectra (up to 11996.00 (M+H)+) weigh more than any peptide Comet "
              "scores (63 residues at most, up to 11742.01): their .out files hold no hits");
}

// sorvex27 on spectra above 10,000 (M+H)+ and a partial sequence, the fragment ions shown:
// every spectrum is searched, the hits shown hold the sequence, and Comet is run with the file's
// values as written.
TEST(SorvexValuesTest, EverySpectrumIsSearchedWithTheValuesAsWritten) {
    if (QStandardPaths::findExecutable("comet-ms").isEmpty())
        GTEST_SKIP() << "comet-ms is not installed";
    zartest::ScopedConfigDir config;
    QTemporaryDir dir;
    QFile fasta(dir.filePath("heavy.fasta"));
    ASSERT_TRUE(fasta.open(QIODevice::WriteOnly));
    fasta.write(">sp|H1|HEAVY heavy\nMK" + kHeavyPeptide.toLatin1() + "AAAK\n" +
                ">sp|L1|LIGHT light\nMK" + kLightPeptide.toLatin1() + "TCVADESHAGCEK\n");
    fasta.close();
    const auto writeDta = [&](const QString& peptide, const QString& name, double mh) {
        const std::vector<double> ions = FragmentIons(peptide);
        QFile dta(dir.filePath(name));
        ASSERT_TRUE(dta.open(QIODevice::WriteOnly));
        dta.write(DtaBytes(mh, 3, ions, std::vector<double>(ions.size(), 100.0)));
    };
    writeDta(kHeavyPeptide, "run.0001.0001.3.dta", MonoMH(kHeavyPeptide));
    writeDta(kLightPeptide, "run.0002.0002.3.dta", MonoMH(kLightPeptide));
    writeDta(kLightPeptide, "run.0003.0003.3.dta", 12500.0);
    zartest::WriteSearchParams(dir.path(), false, fasta.fileName(),
                               {{"enzyme_number", "1"},
                                {"mass_type_parent", "1"},
                                {"mass_type_fragment", "1"},
                                {"peptide_mass_tolerance", "2.0"},
                                {"num_results", "50"},
                                {"num_output_lines", "5"},
                                {"max_num_internal_cleavage_sites", "3"},
                                {"show_fragment_ions", "1"},
                                // The a ion box ticked, its weight left at 0.
                                {"ion_series", "1 1 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0"}});
    QProcessEnvironment keep;
    keep.insert("ZAR_COMET_WORK_DIR", dir.filePath("comet"));
    zartest::ToolRun r = zartest::RunTool("sorvex27", {}, dir.path(), nullptr, keep);
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    // The spectrum Comet cannot match is told, and so are the hits Comet keeps, as notes the
    // window shows; the a ions' box, ticked with their weight left at 0, is honoured without a
    // word.
    EXPECT_TRUE(
        r.outText().contains("sorvex27 note: 1 of the 3 spectra (up to 12500.00 (M+H)+) weigh "
                             "more than any peptide Comet scores"))
        << r.outText().toStdString();
    EXPECT_TRUE(r.outText().contains(
        "sorvex27 note: num_results = 50: Comet scores every candidate peptide whatever this "
        "number; it keeps the 5 best of each spectrum, the num_output_lines shown"))
        << r.outText().toStdString();
    EXPECT_FALSE(r.outText().contains("ion_series")) << r.outText().toStdString();
    const QString cometRun = zartest::CometRunFolder(dir.filePath("comet"));
    EXPECT_TRUE(r.outText().contains("sorvex27 note: Comet's input and output are kept in " +
                                     QDir::toNativeSeparators(cometRun)))
        << r.outText().toStdString();
    const QStringList cometParams = FileText(cometRun + "/comet.params").split('\n');
    for (const char* line : {"num_results = 5", "allowed_missed_cleavage = 3",
                             "num_output_lines = 5", "use_A_ions = 1", "use_B_ions = 1",
                             "use_Y_ions = 1", "use_C_ions = 0", "use_NL_ions = 0"})
        EXPECT_TRUE(
            cometParams.filter(QRegularExpression(QStringLiteral("^") + line + "\\b")).size() == 1)
            << line;
    // The span of the spectra: from the lightest, less the tolerance, to the heaviest.
    const QStringList range = cometParams.filter(QRegularExpression("^digest_mass_range = "));
    ASSERT_EQ(range.size(), 1);
    const QStringList span =
        range.front().section('=', 1).section('#', 0, 0).simplified().split(' ');
    ASSERT_EQ(span.size(), 2);
    EXPECT_LE(span[0].toDouble(), MonoMH(kLightPeptide) - 2.0);
    EXPECT_GT(span[0].toDouble(), MonoMH(kLightPeptide) - 2.001);
    EXPECT_GE(span[1].toDouble(), 12502.0);

    const auto topPeptide = [&](const char* out) {
        CSorvexResults set;
        set.ParseOutFileForDisplay(dir.filePath(out));
        return set.GetDisplayCount() > 0 ? set.GetDisplayRecord(0)->peptide : QString();
    };
    EXPECT_EQ(topPeptide("run.0001.0001.3.out"), "K." + kHeavyPeptide + ".A");
    EXPECT_EQ(topPeptide("run.0002.0002.3.out"), "K." + kLightPeptide + ".T");
    const QString text = FileText(dir.filePath("run.0002.0002.3.out"));
    EXPECT_TRUE(text.contains("Fragment ions of K." + kLightPeptide + ".T, singly charged, MONO:"))
        << text.toStdString();

    // With a partial sequence the light spectrum is left with no hit of its own, and no
    // protein without it is searched.
    zartest::WriteSearchParams(dir.path(), false, fasta.fileName(),
                               {{"enzyme_number", "1"},
                                {"mass_type_parent", "1"},
                                {"mass_type_fragment", "1"},
                                {"peptide_mass_tolerance", "2.0"},
                                {"partial_sequence", "wwwww"}});
    r = zartest::RunTool("sorvex27", {}, dir.path(), nullptr, keep);
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_EQ(topPeptide("run.0001.0001.3.out"), "K." + kHeavyPeptide + ".A");
    EXPECT_EQ(topPeptide("run.0002.0002.3.out"), QString());
    // A second run of its own: the first run's folder is left as it was.
    const QStringList runs = zartest::CometRunFolders(dir.filePath("comet"));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs.front(), cometRun);
    EXPECT_FALSE(QFile::exists(cometRun + "/" + kSearchedProteinsFile));
    EXPECT_TRUE(r.outText().contains("sorvex27 note: 1 of the 2 proteins of " +
                                     QDir::toNativeSeparators(fasta.fileName()) +
                                     " are searched, those that pass partial_sequence = WWWWW "
                                     "(held by the protein)"))
        << r.outText().toStdString();
    const QString searched = FileText(runs.back() + "/" + kSearchedProteinsFile);
    EXPECT_TRUE(searched.startsWith(">sp|H1|HEAVY heavy\n"));
    EXPECT_FALSE(searched.contains("LIGHT"));
}
