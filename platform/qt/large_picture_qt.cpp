#include "platform/qt/large_picture_qt.h"
#include "platform/large_picture.h"

#include <vector>

namespace {

struct Entry {
    ByteBlock picture;
    LargePicture large;
};

// Interface thread only: filled at start, read when a picture is set.
std::vector<Entry>& entries() {
    static std::vector<Entry> all;
    return all;
}

} // namespace

void add_large_picture(ByteBlock picture, ByteBlock large, int scale) {
    // A factor below 2 would show no more than the picture itself.
    if (!picture || !large || scale < 2)
        return;
    for (Entry& e : entries())
        if (e.picture == picture) {
            e.large = {block_bytes(large), scale};
            return;
        }
    entries().push_back({picture, {block_bytes(large), scale}});
}

std::optional<LargePicture> large_picture_of(ByteBlock picture) {
    for (const Entry& e : entries())
        if (e.picture == picture)
            return e.large;
    return std::nullopt;
}
