// Timers through Qt's event loop: the check timer's ticks on whole seconds.

#include "platform/qt/qt_timers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <ctime>
#include <functional>
#include <vector>

namespace {

std::int64_t WallNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class QtTimersTest : public testing::Test {
  protected:
    /// Runs the event loop until `count` ticks of timer 1 have come (or a
    /// minute has passed, which fails the test).
    void WaitForTicks(std::size_t count) {
        QEventLoop loop;
        m_onTick = [&] {
            if (ticks.size() >= count) loop.quit();
        };
        QTimer::singleShot(60000, &loop, [&] {
            ADD_FAILURE() << "only " << ticks.size() << " of " << count << " ticks came";
            loop.quit();
        });
        if (ticks.size() < count) loop.exec();
    }

    int argc = 1;
    char name[16] = "qt_timers_test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    std::vector<std::int64_t> ticks;  ///< wall-clock nanoseconds of each tick
    std::function<void()> m_onTick;
    platform::QtTimers timers{[this](int id) {
        if (id != 1) return;
        ticks.push_back(WallNs());
        if (m_onTick) m_onTick();
    }};
};

TEST_F(QtTimersTest, TicksOnSecondNeverComeBeforeTheirSecond) {
    // A tick early by a hair would read the second before and leave an entry
    // due in this second for the next period.
    constexpr std::int64_t kPeriodNs = 250'000'000;
    const std::int64_t started = WallNs();
    ASSERT_TRUE(timers.StartOnSecond(1, 250));
    EXPECT_TRUE(timers.IsOnSecond(1));
    EXPECT_TRUE(timers.IsRunning(1));
    EXPECT_EQ(timers.Period(1), 250);
    WaitForTicks(5);
    timers.Stop(1);
    const std::int64_t firstSecond = (started / 1000000000 + 1) * 1000000000;
    for (std::size_t k = 0; k < ticks.size(); ++k)
        EXPECT_GE(ticks[k], firstSecond + static_cast<std::int64_t>(k) * kPeriodNs) << "tick " << k;
}

TEST_F(QtTimersTest, StartAndStopReplaceTheTimerOnSecond) {
    ASSERT_TRUE(timers.StartOnSecond(1, 1000));
    ASSERT_TRUE(timers.Start(1, 30));
    EXPECT_FALSE(timers.IsOnSecond(1));
    EXPECT_EQ(timers.Period(1), 30);
    WaitForTicks(2);  // the plain timer runs in its place

    ASSERT_TRUE(timers.StartOnSecond(1, 2000));
    EXPECT_EQ(timers.Period(1), 2000);
    timers.Stop(1);
    EXPECT_FALSE(timers.IsRunning(1));
    EXPECT_FALSE(timers.IsOnSecond(1));
}

TEST_F(QtTimersTest, PeriodsOutsideTheLimitsRunAtTheNearestLimit) {
    // A zero period would leave a kernel timer disarmed: no tick ever.
    ASSERT_TRUE(timers.Start(1, 0));
    EXPECT_EQ(timers.Period(1), 10);
    WaitForTicks(2);
    ASSERT_TRUE(timers.StartOnSecond(1, 0xFFFFFFFF));
    EXPECT_EQ(timers.Period(1), 2147483647);
    EXPECT_TRUE(timers.IsOnSecond(1));
    timers.Stop(1);
}

TEST_F(QtTimersTest, TicksGoOnInALoopNestedInTheirOwnHandler) {
    // A tick's handler may open a box, which runs a loop of its own until it
    // is closed: the ticks keep coming into that loop.
    ASSERT_TRUE(timers.StartOnSecond(1, 50));
    QEventLoop outer;
    QEventLoop* box = nullptr;
    int nestedTicks = 0;
    m_onTick = [&] {
        if (box) {
            if (++nestedTicks == 3) box->quit();
            return;
        }
        QEventLoop loop;
        box = &loop;
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        box = nullptr;
        outer.quit();
    };
    QTimer::singleShot(30000, &outer, &QEventLoop::quit);
    outer.exec();
    timers.Stop(1);
    EXPECT_EQ(nestedTicks, 3);
}

TEST_F(QtTimersTest, TickHandlerMayStopAndRestartItsTimer) {
    // The handler restarts the timer from inside its own tick, as the Delete
    // and Settings commands do from a tick's nested loop.
    int restarts = 0;
    ASSERT_TRUE(timers.StartOnSecond(1, 100));
    m_onTick = [&] {
        timers.Stop(1);
        if (++restarts < 3) timers.StartOnSecond(1, 100);
    };
    QEventLoop loop;
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (restarts >= 3) loop.quit();
    });
    poll.start(10);
    loop.exec();
    EXPECT_EQ(restarts, 3);
    EXPECT_FALSE(timers.IsRunning(1));
}

}  // namespace
