#pragma once
// A pass over an animation whose frames are decoded once. The program's
// animation is a constant file that decodes to the same frames at every pass,
// and where it is drawn large, decoding it again was most of what a pass cost.
// The frames of a file's first whole pass are kept, within a budget for all
// files together, and every later pass over the same bytes, in any box, reads
// them. A file over the budget is decoded afresh at every pass, as GifPass
// does, so that a picture looping for hours never gathers more than the
// budget. Files are told apart by their bytes, not by where they lie. Any thread.
#include "platform/core/gif_decoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

inline constexpr std::size_t kept_frames_budget = 8u << 20; // bytes, all files together

class FramePass {
  public:
    explicit FramePass(std::span<const std::uint8_t> file);
    ~FramePass();
    FramePass(const FramePass&) = delete;
    FramePass& operator=(const FramePass&) = delete;

    // As GifPass's: false when the file cannot be opened as a GIF.
    bool ok() const { return kept_ != nullptr || (decoder_ && decoder_->ok()); }
    int screen_width() const;
    int screen_height() const;

    // The pass's next frame, decoded into buffer or read from the kept ones;
    // nothing after the last frame or at a damaged one, where every pass over
    // the file ends. Valid until the next call or the end of the pass.
    const GifFrame* next_frame(GifFrame& buffer);

    // The kept frames this pass reads, standing for the file's bytes for the
    // rest of the run; null for a pass that decodes them.
    const void* kept_frames() const { return kept_; }

    struct Kept; // a file's frames, kept for the run

  private:
    void keep();                       // the frames decoded so far, which are the file's all
    void give_up();                    // the file's frames are more than the budget holds
    const Kept* kept_ = nullptr;       // the frames this pass reads, if kept
    std::size_t next_ = 0;             // of them
    std::unique_ptr<GifPass> decoder_; // otherwise
    std::unique_ptr<Kept> keeping_;    // the frames decoded so far, while they may be kept
};
