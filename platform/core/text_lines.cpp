/*
 * Splits text into lines at CR LF and tests whether a line holds only white space. A byte of 0x80
 * or more is stepped over together with the byte after it as one character.
 */
#include "platform/text.h"

#include <algorithm>
#include <iterator>

std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t p = 0;
    // Stepping over a lead byte and its follower keeps a following byte from being taken for a CR.
    // A text that ends in CR LF gives no empty last line, and an empty text gives no lines at all.
    while (text.size() - p >= 2) {
        if (text[p] == '\r' && text[p + 1] == '\n') {
            lines.push_back(text.substr(start, p - start));
            p += 2;
            start = p;
        } else if (static_cast<unsigned char>(text[p]) >= 0x80) {
            p += 2;
        } else {
            p += 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Returns true for an empty line; the characters that count as white space come from white_space,
// compared as bytes.
bool is_blank_line(std::string_view line) {
    // Each step takes one white-space character off the front, so what is
    // left always starts with a whole character.
    while (!line.empty()) {
        const auto starts_line = [&](const WhiteSpace& space) {
            return line.starts_with(space.bytes);
        };
        const auto* space =
            std::find_if(std::begin(white_space), std::end(white_space), starts_line);
        if (space == std::end(white_space))
            return false;
        line.remove_prefix(space->bytes.size());
    }
    return true;
}
