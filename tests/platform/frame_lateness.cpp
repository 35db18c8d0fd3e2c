#include "frame_lateness.h"

#include "platform/qt/picture_box_probe.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex lateness_mutex;
std::vector<double> lateness_ms;

void record(const FrameStep& step) {
    if (step.frame == 1 && step.pass == 1)
        return; // the first step has no frame before it
    std::lock_guard lock(lateness_mutex);
    lateness_ms.push_back(
        std::chrono::duration<double, std::milli>(step.started - step.due).count());
}

} // namespace

FrameLateness::FrameLateness() {
    clear();
    set_frame_probe(record);
}

FrameLateness::~FrameLateness() {
    set_frame_probe(nullptr);
}

void FrameLateness::clear() {
    std::lock_guard lock(lateness_mutex);
    lateness_ms.clear();
}

void FrameLateness::wait_for(std::size_t count) const {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(lateness_mutex);
        if (lateness_ms.size() >= count || timer.elapsed() > 20000)
            return;
    }
}

std::vector<double> FrameLateness::milliseconds() const {
    std::lock_guard lock(lateness_mutex);
    return lateness_ms;
}

Figures figures_of(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.size(), values[values.size() / 2], values.back()};
}
