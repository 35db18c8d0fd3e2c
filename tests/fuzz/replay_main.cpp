// Replays corpus files through a fuzz target where libFuzzer is not at hand, and
// holds each file to what its name promises: ok-* must be accepted, bad-* refused.
// Arguments are files or directories (their files, not recursing).
#include "fuzz_target.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the file whole, gets the target's verdict and prints it; returns false only when the file
// cannot be read or the verdict contradicts an ok- or bad- name, so a file named otherwise always
// passes.
bool replay(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const bool accepted =
        accepts(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const std::string name = path.filename().string();
    const bool must_accept = name.starts_with("ok-");
    const bool must_refuse = name.starts_with("bad-");
    std::printf("%-60s %s\n", path.c_str(), accepted ? "accepted" : "refused");
    // A broken property never reaches here, since require aborts the whole replay.
    if ((must_accept && !accepted) || (must_refuse && accepted)) {
        std::fprintf(stderr, "%s: %s, but its name says %s\n", path.c_str(),
                     accepted ? "accepted" : "refused", must_accept ? "ok" : "bad");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int files = 0;
    bool good = true;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code error;
        // The error_code form gives false for a missing path instead of throwing, so replay then
        // reports it as unreadable.
        if (fs::is_directory(arg, error)) {
            std::vector<fs::path> entries;
            for (const auto& entry : fs::directory_iterator(arg))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    entries.push_back(entry.path());
            // Sorting fixes the replay order regardless of how the directory lists its files.
            std::sort(entries.begin(), entries.end());
            for (const auto& path : entries) {
                // Calling replay before the && keeps later files replaying after a failure.
                good = replay(path) && good;
                ++files;
            }
        } else {
            good = replay(arg) && good;
            ++files;
        }
    }
    std::printf("%d files replayed\n", files);
    // No files replayed, for example with no arguments, also counts as failure.
    return good && files > 0 ? 0 : 1;
}
