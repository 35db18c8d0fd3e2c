// The line rule (text_lines) on arbitrary bytes: the entries and the breaks between them must
// give the text back, and every break must be a CR LF on a character boundary.
#include "fuzz_target.h"
#include "platform/text.h"

#include <string_view>
#include <vector>

namespace {

// Where each character starts, walking from the first byte: a byte of 0x80 or
// above takes the next one with it. The last entry is one past the end when a
// lead byte is the final byte.
std::vector<bool> boundaries(std::string_view text) {
    std::vector<bool> at(text.size() + 2, false);
    std::size_t p = 0;
    while (p < text.size()) {
        at[p] = true;
        p += static_cast<unsigned char>(text[p]) >= 0x80 ? 2 : 1;
    }
    at[p] = true;
    return at;
}

bool break_at(std::string_view text, const std::vector<bool>& boundary, std::size_t p) {
    return p + 1 < text.size() && boundary[p] && text[p] == '\r' && text[p + 1] == '\n';
}

} // namespace

bool accepts(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> entries = text_lines(text);
    const std::vector<bool> boundary = boundaries(text);

    require(text.empty() == entries.empty(), "empty text <=> no entries");
    // Lay the entries back onto the text: each one is the bytes at its place,
    // holds no break, and all but the last end at a break.
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view entry = entries[i];
        require(text.substr(at, entry.size()) == entry, "entry is the text at its place");
        for (std::size_t p = at; p < at + entry.size(); ++p)
            require(!break_at(text, boundary, p), "no break inside an entry");
        at += entry.size();
        const bool last = i + 1 == entries.size();
        // A rest after the last break is an entry only when it is not empty.
        require(!(last && entry.empty()) || at < text.size(),
                "no empty entry after the last break");
        if (!last || at < text.size()) {
            require(break_at(text, boundary, at), "an entry ends at a break");
            at += 2;
        }
    }
    // So join(entries, CR LF) is the text, or the text without one final break.
    require(at == text.size(), "the entries and breaks cover the whole text");
    return true;
}
