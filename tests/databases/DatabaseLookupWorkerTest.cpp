/*
 * Runs the database look-up worker's sequence, reference and position searches on small FASTA
 * files and checks the messages it posts to a results receiver and a status receiver, in order and
 * with their payloads. Recorder stores every message with its payload moved out. runToEnd lets the
 * worker finish and be destroyed before delivering events, so payloads must outlive it. A separate
 * group of tests builds requests and setups from search hits and result sets, and checks where
 * FindLookupDatabase looks for the database file. The fixture writes a two-protein database into a
 * temporary folder that serves as both the database and the results folder.
 */
#include "databases/DatabaseLookupWorker.h"

#include "document/ProteinRecord.h"
#include "document/SearchHitRecord.h"
#include "document/SearchResults.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace zar;
using dbtest::Texts;

namespace {

struct Received {
    unsigned message;
    WPARAM wParam;
    // The payload is moved out of the message into a std::any, so it stays readable after the
    // message itself is gone.
    std::any payload;
};

// Records every message posted to it, keeping the payloads it is given.
class Recorder {
  public:
    Recorder() {
        for (unsigned m :
             {kMsgReadingFrameEnable, kMsgRowCount, kMsgSequenceRecord, kMsgSequencePeptide,
              kMsgSequenceCoverage, kMsgCoverageUpdate, kMsgDatabaseSearchEnded,
              dbmsg::StatusTextMessage(), dbmsg::ProgressMessage(), dbmsg::TellUserMessage()})
            receiver.messageMap().on(m, [this](const Message& msg) {
                // A message without a payload is stored with an empty std::any.
                received.push_back(
                    {msg.message, msg.wParam, msg.payload ? std::move(*msg.payload) : std::any()});
                return LRESULT(0);
            });
    }
    // By default, status text and progress messages are dropped so that the remaining messages can
    // be compared as an exact sequence.
    std::vector<unsigned> numbers(bool withProgress = false) const {
        std::vector<unsigned> out;
        for (const auto& r : received)
            if (withProgress ||
                (r.message != dbmsg::StatusTextMessage() && r.message != dbmsg::ProgressMessage()))
                out.push_back(r.message);
        return out;
    }
    const Received* find(unsigned message) const {
        // find returns the first message of that kind, or null when none arrived.
        for (const auto& r : received)
            if (r.message == message) return &r;
        return nullptr;
    }
    MessageReceiver receiver;
    std::vector<Received> received;
};

class DatabaseLookupWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // PEPTIDEK starts at residue 3 in both entries: MK then PEPTIDEK in p1 (followed by AA),
        // and GG then PEPTIDEK in p2.
        dbtest::WriteFile(dir, "db.fasta", ">p1 one\nMKPEPTIDEKAA\n>p2 two\nGGPEPTIDEK\n");
        setup.databaseDirectory = dir.path();
        setup.resultsDirectory = dir.path();
        request.databaseFile = "db.fasta";
    }
    void runToEnd(CDatabaseLookupWorker::Kind kind) {
        {
            // The value 77 is passed back in the wParam of the end message and the coverage
            // update. The inner braces destroy the worker before events are processed.
            CDatabaseLookupWorker worker({&results.receiver, &status.receiver, 77});
            ASSERT_TRUE(worker.start(kind, setup, request));
            worker.wait();
            EXPECT_FALSE(worker.isBusy());
        }
        // The worker is gone; its messages and their payloads are still to be delivered.
        QCoreApplication::processEvents();
    }
    QTemporaryDir dir;
    zartest::MessageBoxCapture boxes;
    Recorder results;
    Recorder status;
    CDatabaseLookupWorker::Setup setup;
    DatabaseLookupRequest request;
};

}  // namespace

TEST_F(DatabaseLookupWorkerTest, SequenceLookupPostsItsRowsAsAnOwnedCopy) {
    request.peptide = "PEPTIDEK";
    runToEnd(CDatabaseLookupWorker::Kind::BySequence);
    // PEPTIDEK is found in both entries, so the end payload holds two rows, and p2's row spans 3 -
    // 10.
    EXPECT_EQ(results.numbers(), (std::vector<unsigned>{0x409F, 0x40B6}));
    const Received* done = results.find(kMsgDatabaseSearchEnded);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->wParam, 77u);
    const auto* result = std::any_cast<SequenceLookupResult>(&done->payload);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->rows.size(), 2u);
    EXPECT_EQ(result->rows[1].reference, "p2 two");
    EXPECT_EQ(result->rows[1].positionText(), "3 - 10");

    const Received* text = status.find(dbmsg::StatusTextMessage());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::any_cast<QString>(text->payload), "Performing fasta database search ...");
    // Progress ends at 100 and is the last message the status receiver gets.
    EXPECT_EQ(status.received.back().message, dbmsg::ProgressMessage());
    EXPECT_EQ(status.received.back().wParam, 100u);
}

TEST_F(DatabaseLookupWorkerTest, ReferenceLookupPostsRecordCoverageRefreshAndEnd) {
    request.reference = "p1";
    request.peptides = {"PEPTIDEK", "AA"};
    runToEnd(CDatabaseLookupWorker::Kind::ByReference);
    EXPECT_EQ(results.numbers(),
              (std::vector<unsigned>{0x409F, 0x409E, 0x409B, 0x409D, 0x40B7, 0x40B6}));
    // The record starts at 3, where PEPTIDEK begins. Coverage counts PEPTIDEK's 8 residues (3-10)
    // plus AA's 2 (11-12), which makes 10 of 12.
    EXPECT_EQ(results.find(kMsgRowCount)->wParam, 1u);
    const auto record = std::any_cast<ProteinSequenceRecord>(results.find(0x409B)->payload);
    EXPECT_EQ(record.sequence, "MKPEPTIDEKAA");
    EXPECT_EQ(record.first, 3);
    const auto coverage = std::any_cast<ProteinLookupResult>(results.find(0x409D)->payload);
    EXPECT_EQ(coverage.coveredResidues, 10);
    EXPECT_EQ(results.find(kMsgCoverageUpdate)->wParam, 77u);
}

TEST_F(DatabaseLookupWorkerTest, PositionLookupPostsBothRecords) {
    request.reference = "p2";
    request.peptide = "PEPTIDEK";
    runToEnd(CDatabaseLookupWorker::Kind::BySequencePosition);
    EXPECT_EQ(results.numbers(), (std::vector<unsigned>{0x409F, 0x409E, 0x409B, 0x409C, 0x40B6}));
    const auto result = std::any_cast<ProteinLookupResult>(results.find(0x40B6)->payload);
    EXPECT_EQ(result.positionText, "Position of sequence:  3 - 10");
}

TEST_F(DatabaseLookupWorkerTest, FailedLookupStillEndsTheStatusDialog) {
    request.peptide = "PEPTIDEK";
    request.databaseFile = "missing.fasta";
    runToEnd(CDatabaseLookupWorker::Kind::BySequence);
    // A missing file still produces the one message that ends the search, so the status dialog can
    // close.
    EXPECT_EQ(results.numbers(), (std::vector<unsigned>{0x40B6}));
    // The reason goes to the status dialog to show; the worker shows nothing itself.
    EXPECT_TRUE(boxes.texts().isEmpty());
    const Received* told = status.find(dbmsg::TellUserMessage());
    ASSERT_NE(told, nullptr);
    const Status reason = std::any_cast<Status>(told->payload);
    EXPECT_EQ(reason.kind, StatusKind::Error);
    EXPECT_TRUE(reason.text.startsWith("Unable to open the database\n"))
        << reason.text.toStdString();
    EXPECT_TRUE(reason.text.contains("missing.fasta is neither in the database folder"))
        << reason.text.toStdString();
    EXPECT_EQ(Texts(std::any_cast<SequenceLookupResult>(results.find(0x40B6)->payload).messages),
              QStringList{reason.text})
        << "the result carries it too";
}

TEST_F(DatabaseLookupWorkerTest, DestroyingARunningWorkerCancelsIt) {
    QByteArray bytes;
    // There are 100000 entries made only of A, so "W" never matches and the search runs long
    // enough to be interrupted.
    for (int i = 0; i < 100000; ++i)
        bytes += ">e\nAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n";
    dbtest::WriteFile(dir, "big.fasta", bytes);
    request.databaseFile = "big.fasta";
    request.peptide = "W";
    auto worker = std::make_unique<CDatabaseLookupWorker>(
        CDatabaseLookupWorker::Targets{&results.receiver, nullptr, 5});
    ASSERT_TRUE(worker->start(CDatabaseLookupWorker::Kind::BySequence, setup, request));
    // A second start while the first search runs is refused.
    EXPECT_FALSE(worker->start(CDatabaseLookupWorker::Kind::BySequence, setup, request));
    // Destroying the worker cancels the search and still posts the end message. The result is
    // either Cancelled, or NotFound if the search finished first.
    worker.reset();
    QCoreApplication::processEvents();
    const Received* done = results.find(kMsgDatabaseSearchEnded);
    ASSERT_NE(done, nullptr);
    const auto status = std::any_cast<SequenceLookupResult>(done->payload).status;
    EXPECT_TRUE(status == LookupStatus::Cancelled || status == LookupStatus::NotFound);
}

TEST(LookupRequests, HitFieldsAndProteinChecks) {
    SearchHitRecord hit;
    // PeptideLetters strips the flanking residues from "K.PEPTIDE.R", leaving "PEPTIDE".
    hit.setPeptide(u"K.PEPTIDE.R");
    hit.setReference(u"sp|P1|ONE");
    hit.setDatabaseFile(u"human.fasta");
    hit.setSecondDatabase(u"human.hdr");
    hit.proteinNumber = 12;
    // A monoisotopicPrecursor of 1 makes the request monoisotopic.
    hit.monoisotopicPrecursor = 1;
    const DatabaseLookupRequest request = LookupRequestForHit(hit);
    EXPECT_EQ(PeptideLetters(request.peptide), "PEPTIDE");
    EXPECT_EQ(request.reference, "sp|P1|ONE");
    EXPECT_EQ(request.databaseFile, "human.fasta");
    EXPECT_EQ(request.indexedDatabase, "human.hdr");
    EXPECT_EQ(request.entryNumber, 12);
    EXPECT_TRUE(request.monoisotopic);

    CSearchResults results;
    results.SetDirectory("/results");
    // A nucleotide value of 1 shows up as database kind 1 in the setup.
    results.Parameters().nucleotide = 1;
    // A protein index equal to the number of proteins, or a protein no hit names: no look-up.
    EXPECT_FALSE(LookupRequestForProtein(results, 0).has_value());
    results.GetProteins().push_back(std::make_unique<CProteinRecord>());
    EXPECT_FALSE(LookupRequestForProtein(results, 0).has_value());
    EXPECT_FALSE(LookupRequestForProtein(results, 1).has_value());
    EXPECT_FALSE(LookupRequestForProtein(results, -1).has_value());
    const SearchHitRecord unread;  // a hit without a file: the set's folder
    auto setup = LookupSetupFor(results, unread, 5);
    EXPECT_EQ(setup.databaseKind, 1);
    EXPECT_EQ(setup.readingFrame, 5);
    EXPECT_TRUE(setup.resultsDirectory.startsWith("/results"));
    EXPECT_TRUE(setup.databaseDirectory.isNull());
    SearchHitRecord read;
    // For a hit read from its own file, the results folder is that file's folder, "/second/".
    read.path = "/second/run.0101.0101.2";
    setup = LookupSetupFor(results, read, 5);
    EXPECT_EQ(setup.resultsDirectory, "/second/") << "the folder of the hit's own search";
}

TEST_F(DatabaseLookupWorkerTest, ManyMatchingEntriesPostTheDatabaseKindOnce) {
    QByteArray bytes;
    // There are 5000 entries all containing PEPTIDEK, yet the listed messages stay the same two,
    // so nothing is posted per entry.
    for (int i = 0; i < 5000; ++i) bytes += ">e" + QByteArray::number(i) + "\nMKPEPTIDEKAA\n";
    dbtest::WriteFile(dir, "many.fasta", bytes);
    request.databaseFile = "many.fasta";
    request.peptide = "PEPTIDEK";
    runToEnd(CDatabaseLookupWorker::Kind::BySequence);
    EXPECT_EQ(results.numbers(), (std::vector<unsigned>{0x409F, 0x40B6}));
    const auto result = std::any_cast<SequenceLookupResult>(results.find(0x40B6)->payload);
    EXPECT_EQ(result.rows.size(), 5000u);
    // Progress only at multiples of 10 %, each once.
    int progress = 0;
    for (const Received& r : status.received) progress += r.message == dbmsg::ProgressMessage();
    // Progress stays at no more than 12 messages over 5000 entries.
    EXPECT_LE(progress, 12);
}

TEST_F(DatabaseLookupWorkerTest, AVeryLongProteinIsReadWhole) {
    // The protein is 3,000,000 G followed by PEPTIDEK, written 60 letters per line. The record
    // must hold all 3,000,008 residues, with PEPTIDEK at 3000001 - 3000008.
    QByteArray protein(3'000'000, 'G');
    protein.append("PEPTIDEK");
    QByteArray bytes = ">long one\n";
    for (qsizetype at = 0; at < protein.size(); at += 60) bytes += protein.mid(at, 60) + "\n";
    dbtest::WriteFile(dir, "long.fasta", bytes);
    request.databaseFile = "long.fasta";
    request.reference = "long";
    request.peptide = "PEPTIDEK";
    runToEnd(CDatabaseLookupWorker::Kind::BySequencePosition);
    const auto result = std::any_cast<ProteinLookupResult>(results.find(0x40B6)->payload);
    ASSERT_EQ(result.status, LookupStatus::Found);
    EXPECT_EQ(result.record.length, 3'000'008);
    EXPECT_EQ(result.positionText, "Position of sequence:  3000001 - 3000008");
}

TEST(LookupDatabase, TheSettingsFolderElseTheOneBesideTheResults) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("results");
    QDir(dir.path()).mkpath("settings");
    dbtest::WriteFile(dir, "demo.fasta", ">p1\nMK\n");
    CSearchResults results;
    results.SetDirectory(dir.filePath("results"));
    // The results name the database as "../demo.fasta", relative to the results folder, which
    // leads to the temporary folder itself.
    results.Parameters().databaseName = "../demo.fasta";
    DatabaseLookupRequest request;
    request.databaseFile = "demo.fasta";

    const SearchHitRecord hit;
    CDatabaseLookupWorker::Setup setup = LookupSetupFor(results, hit, 1);
    setup.databaseDirectory = dir.filePath("settings");
    // The settings folder doesn't hold demo.fasta, so the directory is replaced by the temporary
    // folder.
    FindLookupDatabase(setup, request, results, hit);
    EXPECT_EQ(QDir(setup.databaseDirectory).canonicalPath(), QDir(dir.path()).canonicalPath())
        << "not in the settings' folder: the one the results name";

    dbtest::WriteFile(dir, "settings/demo.fasta", ">p1\nMK\n");
    setup.databaseDirectory = dir.filePath("settings");
    FindLookupDatabase(setup, request, results, hit);
    EXPECT_EQ(setup.databaseDirectory, dir.filePath("settings")) << "the settings' folder holds it";

    // The requested file is not the database the results name, so the setting's folder is left
    // unchanged.
    request.databaseFile = "other.fasta";
    setup.databaseDirectory = dir.filePath("elsewhere");
    FindLookupDatabase(setup, request, results, hit);
    EXPECT_EQ(setup.databaseDirectory, dir.filePath("elsewhere")) << "another file: left as it is";
}

// A set of several searches (File > Open Multiple Results) has no folder of its own: a hit's
// database is the one its own ".out" file names, taken from that file's folder.
TEST(LookupDatabase, AHitOfSeveralSearchesTakesTheDatabaseItsOwnFileNames) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("second");
    QDir(dir.path()).mkpath("databases");
    QDir(dir.path()).mkpath("settings");
    dbtest::WriteFile(dir, "databases/own.fasta", ">p1\nMK\n");
    QFile fixture(zartest::DataPath(QStringLiteral("databases/fasta/search.out")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray out = fixture.readAll();
    // The fixture's database path is replaced by one relative to the hit's folder, so
    // "second/../databases/own.fasta" leads to the databases folder.
    out.replace("C:\\Veltrix\\Database\\human.fasta", "../databases/own.fasta");
    dbtest::WriteFile(dir, "second/run.1234.1234.2.out", out);

    CSearchResults results;  // no folder, and the first search's database elsewhere
    results.Parameters().databaseName = "/nowhere/own.fasta";
    SearchHitRecord hit;
    hit.path = dir.filePath("second/run.1234.1234.2");
    DatabaseLookupRequest request;
    request.databaseFile = "own.fasta";
    CDatabaseLookupWorker::Setup setup = LookupSetupFor(results, hit, 1);
    // The hit's folder gets a trailing slash, as in the earlier "/second/" case.
    EXPECT_EQ(setup.resultsDirectory, dir.filePath("second") + "/");
    setup.databaseDirectory = dir.filePath("settings");
    // The set's own database path, /nowhere/own.fasta, is passed over in favour of the one named
    // in the hit's own file.
    FindLookupDatabase(setup, request, results, hit);
    EXPECT_EQ(QDir(setup.databaseDirectory).canonicalPath(),
              QDir(dir.filePath("databases")).canonicalPath());

    // Found nowhere: the folder stays the setting's, and the look-up says it cannot open it.
    request.databaseFile = "missing.fasta";
    setup.databaseDirectory = dir.filePath("settings");
    FindLookupDatabase(setup, request, results, hit);
    EXPECT_EQ(setup.databaseDirectory, dir.filePath("settings"));
}
