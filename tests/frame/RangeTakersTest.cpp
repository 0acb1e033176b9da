// The windows that take a time range zoomed in a trace: told in the order they registered, and
// only while their owner lives.

#include "frame/RangeTakers.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace zar;

TEST(RangeTakers, EveryLivingTakerHearsEachRangeInOrder) {
    const int before = TimeRangeTakerCount();
    std::vector<std::pair<int, double>> heard;
    QObject first;
    QObject second;
    RegisterTimeRangeTaker(&first, [&heard](double start, double) { heard.push_back({1, start}); });
    RegisterTimeRangeTaker(&second, [&heard](double, double end) { heard.push_back({2, end}); });
    EXPECT_EQ(TimeRangeTakerCount(), before + 2);
    BroadcastToTimeRangeTakers(1.5, 2.5);
    EXPECT_EQ(heard, (std::vector<std::pair<int, double>>{{1, 1.5}, {2, 2.5}}));
}

TEST(RangeTakers, ATakerGoesWithItsOwner) {
    const int before = TimeRangeTakerCount();
    int told = 0;
    auto owner = std::make_unique<QObject>();
    RegisterTimeRangeTaker(owner.get(), [&told](double, double) { ++told; });
    EXPECT_EQ(TimeRangeTakerCount(), before + 1);
    owner.reset();
    EXPECT_EQ(TimeRangeTakerCount(), before);
    BroadcastToTimeRangeTakers(0.0, 1.0);
    EXPECT_EQ(told, 0);
}

TEST(RangeTakers, NoOwnerOrNoTakerRegistersNothing) {
    const int before = TimeRangeTakerCount();
    QObject owner;
    RegisterTimeRangeTaker(nullptr, [](double, double) {});
    RegisterTimeRangeTaker(&owner, nullptr);
    EXPECT_EQ(TimeRangeTakerCount(), before);
}

// A taker that closes another window while it is told: the window gone is not told.
TEST(RangeTakers, AnOwnerThatGoesWhileTheRangeIsToldIsNotTold) {
    auto later = std::make_unique<QObject>();
    QObject first;
    int laterTold = 0;
    RegisterTimeRangeTaker(&first, [&later](double, double) { later.reset(); });
    RegisterTimeRangeTaker(later.get(), [&laterTold](double, double) { ++laterTold; });
    BroadcastToTimeRangeTakers(3.0, 4.0);
    EXPECT_EQ(laterTold, 0);
}
