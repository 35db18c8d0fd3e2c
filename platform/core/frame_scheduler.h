#pragma once
// One thread that runs the steps of any number of schedules, each at its own
// times: an animation's frames, say. A step runs at the first look at the clock
// after its time, and says when the next one is due.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class FrameScheduler {
  public:
    using Clock = std::chrono::steady_clock;
    // Runs one step on the scheduler's thread; gives when the next is due, or
    // nothing when the schedule has ended.
    using Step = std::function<std::optional<Clock::time_point>()>;

    FrameScheduler() = default;
    ~FrameScheduler(); // ends the thread; schedules still running are dropped
    FrameScheduler(const FrameScheduler&) = delete;
    FrameScheduler& operator=(const FrameScheduler&) = delete;

    // Starts a schedule under key (one schedule a key) whose first step is due
    // at first. The thread starts with the first schedule.
    void start(const void* key, Clock::time_point first, Step step);

    // Ends the schedule under key, if any; a step of it in hand is finished
    // first. Once this has returned no step of it runs any more. Not from a step.
    void stop(const void* key);

  private:
    struct Schedule {
        const void* key;
        Clock::time_point due;
        Step step;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;   // a schedule came, or the thread is to end
    std::condition_variable step_done_; // the step in hand is over
    std::vector<Schedule> schedules_;   // all but the one whose step is in hand
    const void* in_hand_ = nullptr;
    bool in_hand_stopped_ = false;
    bool ending_ = false;
    std::thread thread_;
};
