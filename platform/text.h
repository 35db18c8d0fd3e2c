#pragma once
// The program's texts: byte strings in GB18030 (a superset of GBK, so nothing the
// operator types is lost), with CR LF at line ends. Controls hand them over in
// this form; the toolkit's own string type never leaves platform/.
//
// Literals written in the program's source (forms, messages) are UTF-8; the
// platform converts them when it builds a control.
#include <string>
#include <string_view>
#include <vector>

using Text = std::string;
using TextList = std::vector<Text>;

// The lines of a text: every piece ending at a CR LF (an empty one too), then
// the rest after the last CR LF when it is not empty. A byte of 0x80 or above
// starts a two-byte character, so its second byte never begins a break. The
// lines are views into text.
std::vector<std::string_view> text_lines(std::string_view text);

// The white space of a line, the characters that show nothing: each with its
// bytes in the program's texts and its code point, which the toolkit's side
// reads lines by.
struct WhiteSpace {
    std::string_view bytes;
    char32_t code_point;
};
inline constexpr WhiteSpace white_space[] = {
    {" ", U' '}, {"\t", U'\t'}, {"\xA1\xA1", U'\u3000'}, // the ideographic space
};

// A line of a text that shows nothing: empty, or only white space.
bool is_blank_line(std::string_view line);
