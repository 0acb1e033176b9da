// The sets a load is filling: one load a loader, asked while the loader says it runs, forgotten
// when the loader goes.

#include "frame/LoadingResults.h"

#include "document/SorvexResults.h"

#include <gtest/gtest.h>

using namespace zar;

TEST(LoadingResults, ASetIsLoadingWhileItsLoaderSaysSo) {
    CSorvexResults set;
    CSorvexResults other;
    int loader = 0;
    bool running = true;
    EXPECT_FALSE(IsResultsLoading(&set));
    BeginResultsLoad(&set, &loader, [&running] { return running; });
    EXPECT_TRUE(IsResultsLoading(&set));
    EXPECT_FALSE(IsResultsLoading(&other)) << "only the set being filled";
    EXPECT_FALSE(IsResultsLoading(nullptr));
    running = false;
    EXPECT_FALSE(IsResultsLoading(&set)) << "the load ended before its loader went";
    running = true;
    EndResultsLoad(&loader);
    EXPECT_FALSE(IsResultsLoading(&set)) << "the loader went";
}

TEST(LoadingResults, ALoaderFillsOneSetAtATime) {
    CSorvexResults first;
    CSorvexResults second;
    int loader = 0;
    BeginResultsLoad(&first, &loader, [] { return true; });
    BeginResultsLoad(&second, &loader, [] { return true; });
    EXPECT_FALSE(IsResultsLoading(&first)) << "its new load replaces the old one";
    EXPECT_TRUE(IsResultsLoading(&second));
    EndResultsLoad(&loader);
    EXPECT_FALSE(IsResultsLoading(&second));
}

TEST(LoadingResults, LoadersOfOneSetAreEachHeard) {
    CSorvexResults set;
    int a = 0;
    int b = 0;
    bool aRunning = true;
    BeginResultsLoad(&set, &a, [&aRunning] { return aRunning; });
    BeginResultsLoad(&set, &b, [] { return true; });
    aRunning = false;
    EXPECT_TRUE(IsResultsLoading(&set));
    EndResultsLoad(&b);
    EXPECT_FALSE(IsResultsLoading(&set));
    EndResultsLoad(&a);
    // A loader without a way to ask is never taken as loading.
    BeginResultsLoad(&set, &a, nullptr);
    EXPECT_FALSE(IsResultsLoading(&set));
    EndResultsLoad(&a);
}
