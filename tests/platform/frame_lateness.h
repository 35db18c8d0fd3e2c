#pragma once
// How late the picture boxes' frame steps come, against the moment the frame
// before each had stayed its time, for the benchmarks: collected on the boxes'
// own threads through the frame probe while the interface thread handles events.
#include <cstddef>
#include <vector>

// Collects from its making to its end; one at a time.
class FrameLateness {
  public:
    FrameLateness();
    ~FrameLateness();
    FrameLateness(const FrameLateness&) = delete;
    FrameLateness& operator=(const FrameLateness&) = delete;

    void clear();
    // Handles the interface's events until count steps have come since the
    // last clear, or 20 s have passed.
    void wait_for(std::size_t count) const;
    // Each step's lateness in milliseconds, in the order they came.
    std::vector<double> milliseconds() const;
};

struct Figures {
    std::size_t count = 0;
    double median = 0, worst = 0;
};

Figures figures_of(std::vector<double> values);
