// The parsed files of one reading thread: lent by pointer, given back from any thread, made anew
// only when none is back, and freed by the thread that made them once every one is back.

#include "document/ParsedOutFile.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace zar;

TEST(ParsedOutPoolTest, AFileGivenBackFromAnotherThreadIsTakenAgainBeforeANewOneIsMade) {
    ParsedOutPool pool;
    ParsedOutPool::Handle first = pool.take();
    ParsedOutFile* const made = first.get();
    first->texts = QStringLiteral("kept");
    ParsedOutPool::Handle second = pool.take();
    EXPECT_NE(second.get(), made);
    std::thread([&first] { first.reset(); }).join();
    ParsedOutPool::Handle again = pool.take();
    EXPECT_EQ(again.get(), made);
    // Its storage is the next parse's.
    EXPECT_EQ(again->texts, QStringLiteral("kept"));
}

TEST(ParsedOutPoolTest, TheMakerFreesItsFilesOnceEveryOneIsBack) {
    ParsedOutPool pool;
    std::promise<std::vector<ParsedOutPool::Handle>> handed;
    std::atomic<bool> freed{false};
    std::thread reader([&] {
        std::vector<ParsedOutPool::Handle> files;
        for (int i = 0; i < 3; ++i) files.push_back(pool.take());
        handed.set_value(std::move(files));
        pool.freeWhenBack([] { return false; });
        freed = true;
    });
    std::vector<ParsedOutPool::Handle> files = handed.get_future().get();
    // Given back by two other threads, the last after the maker waits for them.
    std::thread([&files] {
        files[0].reset();
        files[2].reset();
    }).join();
    files[1].reset();
    reader.join();
    EXPECT_TRUE(freed);
    // The pool makes new files after.
    EXPECT_NE(pool.take(), nullptr);
}

TEST(ParsedOutPoolTest, AFileStillOutWhenTheLoadEndsStaysGoodUntilThePoolGoes) {
    auto pool = std::make_unique<ParsedOutPool>();
    ParsedOutPool::Handle out = pool->take();
    out->texts = QStringLiteral("still read");
    // The load is over: the maker leaves without freeing what is not back.
    pool->freeWhenBack([] { return true; });
    EXPECT_EQ(out->texts, QStringLiteral("still read"));
    out.reset();
    pool.reset();
}
