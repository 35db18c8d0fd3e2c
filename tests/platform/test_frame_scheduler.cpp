// The one thread that runs every animation's frame steps, each schedule at its
// own times: in-process, and in the sanitizer build too.
#include "platform/core/frame_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Clock = FrameScheduler::Clock;
using std::chrono::milliseconds;

struct Log {
    std::mutex mutex;
    std::vector<int> keys;
    std::set<std::thread::id> threads;
    void note(int key) {
        std::lock_guard lock(mutex);
        keys.push_back(key);
        threads.insert(std::this_thread::get_id());
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return keys.size();
    }
};

bool wait_for(const std::function<bool()>& done, int ms = 5000) {
    const auto until = Clock::now() + milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

TEST(FrameScheduler, SchedulesRunAtTheirOwnTimesOnOneThread) {
    Log log;
    FrameScheduler scheduler;
    const int keys[3] = {1, 2, 3};
    const Clock::time_point start = Clock::now();
    // Each schedule takes three steps, 30, 20 and 10 ms apart by key.
    for (const int& key : keys) {
        auto left = std::make_shared<int>(3);
        scheduler.start(&key, start, [&log, &key, left]() -> std::optional<Clock::time_point> {
            log.note(key);
            if (--*left == 0)
                return std::nullopt;
            return Clock::now() + milliseconds(10 * (4 - key));
        });
    }
    ASSERT_TRUE(wait_for([&] { return log.size() == 9; }));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(log.size(), 9u) << "an ended schedule takes no more steps";
    EXPECT_EQ(log.threads.size(), 1u);
    EXPECT_NE(*log.threads.begin(), std::this_thread::get_id());
    // Key 3 steps every 10 ms and ends first (at 20 ms), key 2 at 40, key 1 at 60.
    const auto last = [&](int key) {
        return std::find(log.keys.rbegin(), log.keys.rend(), key) - log.keys.rbegin();
    };
    EXPECT_GT(last(3), last(2));
    EXPECT_GT(last(2), last(1));
}

TEST(FrameScheduler, StopWaitsForTheStepInHandAndEndsTheSchedule) {
    FrameScheduler scheduler;
    const int key = 0;
    std::atomic<bool> in_step{false}, step_over{false};
    std::atomic<int> steps{0};
    scheduler.start(&key, Clock::now(), [&]() -> std::optional<Clock::time_point> {
        ++steps;
        in_step = true;
        std::this_thread::sleep_for(milliseconds(50)); // a slow frame
        step_over = true;
        return Clock::now(); // due again at once
    });
    ASSERT_TRUE(wait_for([&] { return in_step.load(); }));
    scheduler.stop(&key);
    EXPECT_TRUE(step_over.load()) << "the stop returned inside a step";
    const int after = steps.load();
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(steps.load(), after) << "a step after the stop";
}

TEST(FrameScheduler, SchedulesComingWhileItWaitsAreTakenInTheirTurn) {
    // Many schedules come while the thread waits for a later one: the earlier
    // ones run first, and the list may grow under the waiting thread.
    Log log;
    FrameScheduler scheduler;
    std::vector<int> keys(200);
    const int late = -1;
    scheduler.start(&late, Clock::now() + milliseconds(200),
                    [&]() -> std::optional<Clock::time_point> {
                        log.note(-1);
                        return std::nullopt;
                    });
    std::this_thread::sleep_for(milliseconds(20));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = int(i);
        scheduler.start(&keys[i], Clock::now(), [&log, i]() -> std::optional<Clock::time_point> {
            log.note(int(i));
            return std::nullopt;
        });
    }
    ASSERT_TRUE(wait_for([&] { return log.size() == keys.size() + 1; }));
    EXPECT_EQ(log.keys.back(), -1);
}

} // namespace
