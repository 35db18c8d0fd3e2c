#include "platform/text.h"

std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t p = 0;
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

bool is_blank_line(std::string_view line) {
    std::size_t p = 0;
    while (p < line.size()) {
        const auto byte = static_cast<unsigned char>(line[p]);
        if (byte == ' ' || byte == '\t') {
            p += 1;
        } else if (byte == 0xA1 && p + 1 < line.size() &&
                   static_cast<unsigned char>(line[p + 1]) == 0xA1) {
            p += 2;
        } else {
            return false;
        }
    }
    return true;
}
