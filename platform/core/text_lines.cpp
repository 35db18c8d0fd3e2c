#include "platform/text.h"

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
