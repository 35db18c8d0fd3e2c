#pragma once
// The program's texts (GB18030 bytes, CR LF at line ends) and the toolkit's
// strings (UTF-16, LF at line ends) meet here and nowhere else.
#include "platform/text.h"

#include <QString>

#include <cstddef>
#include <string_view>

// The toolkit can convert GB18030 both ways. Only a toolkit built without ICU
// cannot; start-up then stops rather than lose every Chinese character.
bool text_codec_ready();

// A text read from a control, ready for the program: GB18030, CR LF line ends.
Text text_from_qstring(const QString& s);
// A text of the program, ready for a control. Bytes that are no GB18030
// character become U+FFFD rather than being dropped.
QString qstring_from_text(const Text& text);
// A UTF-8 literal of the program's source, ready for a control.
QString qstring_from_literal(std::string_view utf8);

// Whether text_from_line(line, broken) is blank (platform/text.h), without
// converting the line but in the rare case of a lone surrogate. In an edit
// box's plain text a non-breaking space shows as a space: with
// no_break_space_is_space it counts as one.
bool converts_to_blank(QStringView line, bool broken, bool no_break_space_is_space = false);

// The filled lines of text_from_qstring(s) (platform/window.h says which),
// counted and converted one at a time. A line break in s is an LF or U+2029,
// and a CR right before it belongs to it.
bool has_filled_line(QStringView s);
std::size_t filled_line_count_of(QStringView s);
// Filled line index of s, from 0; empty past the last one.
Text filled_line_of(QStringView s, std::size_t index);
// A line cut out of a text at its breaks, converted as it is within the whole
// text; broken: a line break followed it there.
Text text_from_line(QStringView line, bool broken);
