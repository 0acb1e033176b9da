// Loads that follow each other: whatever order a load's messages and its worker's return come
// in, and however soon the next load follows, the tables show the set the last load made.
#include "tests/resultviews/views/ResultViewsTestSupport.h"

#include "platform/grid/GridSnapshot.h"
#include "platform/grid/GridWnd.h"
#include "platform/messages/WindowWorker.h"

#include <QDeadlineTimer>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

using namespace zar;
using rvtest::Program;

namespace {

// How a worker's return comes against the messages it posted.
enum class Return {
    AsItComes,
    // After a few milliseconds' rest: the window may take the load's messages first.
    Late,
    // Only once its window lets go of it, that is after the frame has taken the load's end.
    AfterTheEnd,
};

// Sets how every worker returns for the life of the object.
class ReturnTiming {
  public:
    explicit ReturnTiming(Return how) { Set(how); }
    ~ReturnTiming() { CWindowWorker::SetBeforeReturnForTests({}); }
    void Set(Return how) {
        switch (how) {
            case Return::AsItComes:
                CWindowWorker::SetBeforeReturnForTests({});
                break;
            case Return::Late:
                CWindowWorker::SetBeforeReturnForTests([](const WorkerTask&) {
                    thread_local std::minstd_rand random(std::random_device{}());
                    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
                });
                break;
            case Return::AfterTheEnd:
                CWindowWorker::SetBeforeReturnForTests([](const WorkerTask& task) {
                    // Released when its window lets it go; never held for ever.
                    QDeadlineTimer deadline(zartest::kWorkWaitMs);
                    while (!task.Cancelled() && !deadline.hasExpired())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                });
                break;
        }
    }
};

// Every text a table shows in the rows it lists (row headers too), and its caveat.
QStringList Shown(const CGXGridWnd& grid, int firstRow, int rows) {
    QStringList texts{GridCaveat(grid)};
    for (int r = firstRow; r < firstRow + rows; ++r)
        for (int c = 0; c <= grid.GetColCount(); ++c) texts << grid.GetValueRowCol(r, c);
    return texts;
}

// The four kinds of load, each with a folder A and a folder B that shows other rows.
enum class Kind { Sorvex, DamagedSorvex, Massmap, Multiple };

struct Tables {
    QStringList first;   // the summary, or the protein table of the other kinds
    QStringList second;  // the summary's protein table
    QString note;        // the incomplete-set note
    bool operator==(const Tables&) const = default;
};

void PrintTo(const Tables& t, std::ostream* os) {
    *os << "{" << t.first.size() << " texts: " << t.first.mid(0, 40).join('|').toStdString() << "; "
        << t.second.size() << " texts: " << t.second.mid(0, 20).join('|').toStdString()
        << "; note \"" << t.note.toStdString() << "\"}";
}

struct Loads : Program {
    Kind kind;
    QString a, b;

    explicit Loads(Kind k) : kind(k) {
        a = dir.path() + "/A";
        b = dir.path() + "/B";
        const bool mapping = kind == Kind::Massmap;
        const QString source = mapping ? rvtest::Demo().folder + "/peptide-mapping"
                                       : zartest::DataPath("resultviews/seven");
        QStringList names = QDir(source).entryList({"*.out"}, QDir::Files, QDir::Name);
        names = names.mid(0, 7);
        QDir().mkpath(a);
        QDir().mkpath(b);
        for (int i = 0; i < names.size(); ++i) {
            QFile::copy(source + "/" + names[i], a + "/" + names[i]);
            // B: A without its last two files.
            if (i < names.size() - 2) QFile::copy(source + "/" + names[i], b + "/" + names[i]);
        }
        if (kind == Kind::DamagedSorvex) {
            // A stops at its fourth file.
            QFile bad(a + "/" + names[3]);
            bad.open(QIODevice::WriteOnly | QIODevice::Truncate);
            bad.write("not a result\n");
        }
    }

    bool Load(const QString& folder) {
        switch (kind) {
            case Kind::Sorvex:
            case Kind::DamagedSorvex:
                if (!OpenSorvexResults(*frame, folder)) return false;
                return rvtest::WaitFor([this] { return !frame->IsLoadingResults(); },
                                       zartest::kWorkWaitMs);
            case Kind::Massmap:
                return LoadMassmap(folder);
            case Kind::Multiple:
                return LoadMultiple({folder});
        }
        return false;
    }

    Tables Now() const {
        Tables t;
        switch (kind) {
            case Kind::Sorvex:
            case Kind::DamagedSorvex:
                if (!Summary() || !Consensus()) return t;
                t.first = Shown(*Summary()->Grid(), 1, Summary()->RowMapLength());
                t.second = Shown(*Consensus()->Grid(), 1, Consensus()->RowEntryCount());
                t.note = rvtest::IncompleteNote(Summary());
                break;
            case Kind::Massmap:
                if (!Massmap()) return t;
                t.first = Shown(*Massmap()->Grid(), 2, Massmap()->RowEntryCount());
                t.note = rvtest::IncompleteNote(Massmap());
                break;
            case Kind::Multiple:
                if (!Multi()) return t;
                t.first = Shown(*Multi()->Grid(), 2, Multi()->RowEntryCount());
                t.note = rvtest::IncompleteNote(Multi());
                break;
        }
        // The programs' folders differ by name only.
        t.note.replace(dir.path(), QStringLiteral("<folder>"));
        return t;
    }
};

const char* Name(Kind k) {
    switch (k) {
        case Kind::Sorvex:
            return "A then B";
        case Kind::DamagedSorvex:
            return "a damaged A then B";
        case Kind::Massmap:
            return "peptide mapping";
        case Kind::Multiple:
            return "multiple results";
    }
    return "";
}

// What B alone shows, and what A shows, in a program of their own.
std::pair<Tables, Tables> Alone(Kind kind) {
    Loads p(kind);
    Tables b, a;
    if (p.Load(p.b)) b = p.Now();
    if (p.Load(p.a)) a = p.Now();
    return {b, a};
}

const Kind kKinds[] = {Kind::Sorvex, Kind::DamagedSorvex, Kind::Massmap, Kind::Multiple};

// The worker has not returned when the frame takes its load's messages: the tables still show
// the set the load made, at the first load and after another.
TEST(BackToBackLoadsTest, AWorkerThatReturnsAfterItsMessagesStillShowsItsSet) {
    ASSERT_FALSE(rvtest::Demo().folder.isEmpty()) << rvtest::Demo().failure.toStdString();
    for (Kind kind : kKinds) {
        SCOPED_TRACE(Name(kind));
        const auto [expectedB, expectedA] = Alone(kind);
        ASSERT_FALSE(expectedB.first.isEmpty());
        ASSERT_NE(expectedA, expectedB) << "A and B show other rows";
        EXPECT_EQ(!expectedA.note.isEmpty(), kind == Kind::DamagedSorvex);
        Loads p(kind);
        ReturnTiming late(Return::AfterTheEnd);
        ASSERT_TRUE(p.Load(p.a));
        EXPECT_EQ(p.Now(), expectedA) << "the first load";
        ASSERT_TRUE(p.Load(p.b));
        EXPECT_EQ(p.Now(), expectedB) << "the load after it";
    }
}

// Two loads back to back, many times, the workers returning in every order against their
// messages: B's tables every time.
TEST(BackToBackLoadsTest, TheSecondOfTwoLoadsIsShownEveryTime) {
    ASSERT_FALSE(rvtest::Demo().folder.isEmpty()) << rvtest::Demo().failure.toStdString();
    constexpr int kRounds = 100;
    const Return timings[] = {Return::AsItComes, Return::Late, Return::AfterTheEnd};
    for (Kind kind : kKinds) {
        SCOPED_TRACE(Name(kind));
        const Tables expected = Alone(kind).first;
        ASSERT_FALSE(expected.first.isEmpty());
        Loads p(kind);
        ReturnTiming timing(Return::AsItComes);
        int wrong = 0;
        for (int round = 0; round < kRounds; ++round) {
            timing.Set(timings[round % 3]);
            ASSERT_TRUE(p.Load(p.a)) << round;
            ASSERT_TRUE(p.Load(p.b)) << round;
            if (p.Now() != expected) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "of " << kRounds << " rounds";
    }
}

}  // namespace
