#include "platform/qt/large_picture_qt.h"
#include "platform/large_picture.h"

#include <vector>

namespace {

struct Entry {
    ByteBlock picture, large;
    int scale;
};

// Interface thread only: filled at start, read when a picture is set. The large
// blocks are not read until a box is given their picture: their pages stay
// out of memory for a run that never uses them.
std::vector<Entry>& entries() {
    static std::vector<Entry> all;
    return all;
}

} // namespace

void add_large_picture(ByteBlock picture, ByteBlock large, int scale) {
    // A whole factor above 1: at 1 it would be the picture itself.
    if (!picture || !large || scale < 2)
        return;
    for (Entry& e : entries())
        if (e.picture == picture) {
            e.large = large;
            e.scale = scale;
            return;
        }
    entries().push_back({picture, large, scale});
}

std::optional<LargePicture> large_picture_of(ByteBlock picture) {
    for (const Entry& e : entries())
        if (e.picture == picture)
            return LargePicture{block_bytes(e.large), e.scale};
    return std::nullopt;
}
