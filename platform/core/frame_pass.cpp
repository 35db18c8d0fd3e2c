#include "platform/core/frame_pass.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

struct FramePass::Kept {
    std::size_t hash = 0, size = 0;
    int width = 0, height = 0;
    std::vector<GifFrame> frames;
    std::size_t bytes = 0;
};

namespace {

std::mutex mutex;
// Complete passes, each for the run: readers hold pointers to them.
std::vector<std::unique_ptr<const FramePass::Kept>> kept_files;
std::size_t kept_bytes = 0;
// The files, by hash and size, whose frames did not fit in the budget: their
// passes decode without copying frames they would throw away.
std::vector<std::pair<std::size_t, std::size_t>> too_large;

std::size_t hash_of(std::span<const std::uint8_t> file) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

const FramePass::Kept* find(std::size_t hash, std::size_t size) {
    for (const auto& k : kept_files)
        if (k->hash == hash && k->size == size)
            return k.get();
    return nullptr;
}

std::size_t bytes_of(const GifFrame& frame) {
    return sizeof frame + frame.indices.size();
}

} // namespace

FramePass::FramePass(std::span<const std::uint8_t> file) {
    const std::size_t hash = hash_of(file);
    bool keepable = false;
    {
        std::lock_guard lock(mutex);
        kept_ = find(hash, file.size());
        keepable = std::find(too_large.begin(), too_large.end(), std::pair(hash, file.size())) ==
                   too_large.end();
    }
    if (kept_)
        return;
    decoder_ = std::make_unique<GifPass>(file);
    if (!decoder_->ok() || !keepable)
        return;
    keeping_ = std::make_unique<Kept>();
    keeping_->hash = hash;
    keeping_->size = file.size();
    keeping_->width = decoder_->screen_width();
    keeping_->height = decoder_->screen_height();
}

FramePass::~FramePass() = default;

int FramePass::screen_width() const {
    return kept_ ? kept_->width : decoder_ ? decoder_->screen_width() : 0;
}

int FramePass::screen_height() const {
    return kept_ ? kept_->height : decoder_ ? decoder_->screen_height() : 0;
}

const GifFrame* FramePass::next_frame(GifFrame& buffer) {
    if (kept_)
        return next_ < kept_->frames.size() ? &kept_->frames[next_++] : nullptr;
    if (!decoder_ || !decoder_->ok())
        return nullptr;
    const bool frame = decoder_->next_frame(buffer) == GifStep::frame;
    if (frame && keeping_) {
        keeping_->bytes += bytes_of(buffer);
        if (keeping_->bytes > kept_frames_budget)
            give_up(); // decoded at every pass
        else
            keeping_->frames.push_back(buffer);
    }
    // The end, or a damaged frame: every pass over the file ends there. The
    // last frame often stays until the box is given another picture, and the
    // pass never reaches its end: the frames are kept as soon as the last one
    // has been read.
    if (keeping_ && (!frame || decoder_->trailer_next()))
        keep();
    return frame ? &buffer : nullptr;
}

void FramePass::keep() {
    std::lock_guard lock(mutex);
    // Another box's pass may have kept the file first.
    if (find(keeping_->hash, keeping_->size)) {
        keeping_.reset();
    } else if (kept_bytes + keeping_->bytes <= kept_frames_budget) {
        kept_bytes += keeping_->bytes;
        kept_files.push_back(std::move(keeping_));
    } else {
        too_large.emplace_back(keeping_->hash, keeping_->size);
        keeping_.reset();
    }
}

void FramePass::give_up() {
    std::lock_guard lock(mutex);
    too_large.emplace_back(keeping_->hash, keeping_->size);
    keeping_.reset();
}
