/*
 * One worker thread runs every schedule's steps, always taking the one due soonest. start and stop
 * change the shared list under mutex_, and run sleeps on changed_ until a step is due. The step
 * runs with the lock released, and in_hand_ marks it so stop can wait on step_done_ until it is
 * over. The destructor sets ending_, wakes the thread and joins it; a step already running still
 * finishes first.
 */
#include "platform/core/frame_scheduler.h"

#include <algorithm>

FrameScheduler::~FrameScheduler() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void FrameScheduler::start(const void* key, Clock::time_point first, Step step) {
    {
        std::lock_guard lock(mutex_);
        schedules_.push_back({key, first, std::move(step)});
        // The thread is made under the lock, so two calls to start at once cannot both make one.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void FrameScheduler::stop(const void* key) {
    std::unique_lock lock(mutex_);
    std::erase_if(schedules_, [key](const Schedule& s) { return s.key == key; });
    if (in_hand_ == key) {
        in_hand_stopped_ = true;
        // The wait lets go of the lock, so run can finish the step, see in_hand_stopped_ and leave
        // the schedule out of the list.
        step_done_.wait(lock, [&] { return in_hand_ != key; });
    }
}

void FrameScheduler::run() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (schedules_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const auto next =
            std::min_element(schedules_.begin(), schedules_.end(),
                             [](const Schedule& a, const Schedule& b) { return a.due < b.due; });
        if (const Clock::time_point due = next->due; Clock::now() < due) {
            // A schedule that comes meanwhile may be due sooner: look again then.
            // (The wait holds on to its time by reference, and the list may move.)
            changed_.wait_until(lock, due);
            continue;
        }
        // The schedule leaves the list before the lock is let go, so a stop made during its step
        // cannot find it there; in_hand_ covers it instead.
        Schedule schedule = std::move(*next);
        schedules_.erase(next);
        in_hand_ = schedule.key;
        in_hand_stopped_ = false;
        lock.unlock();
        const std::optional<Clock::time_point> due = schedule.step();
        lock.lock();
        // A stop made during the step set in_hand_stopped_, so the schedule is dropped even though
        // its step gave a next time.
        if (due && !in_hand_stopped_) {
            schedule.due = *due;
            schedules_.push_back(std::move(schedule));
        }
        in_hand_ = nullptr;
        step_done_.notify_all();
    }
}
