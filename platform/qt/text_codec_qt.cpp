#include "platform/qt/text_codec_qt.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <iterator>

namespace {

// The toolkit knows GB18030 through ICU by this name only (encodingForName
// does not list it).
constexpr const char* gb18030 = "GB18030";

// A control's text breaks its lines at LF, or at U+2029, the editors' own
// paragraph end.
constexpr QChar paragraph_end(0x2029);

bool is_break(QChar c) {
    return c == QLatin1Char('\n') || c == paragraph_end;
}

constexpr QChar no_break_space(0x00A0);

// Whether c converts to white space to is_blank_line. The white space is all
// in the first plane, one UTF-16 unit each.
static_assert(std::all_of(std::begin(white_space), std::end(white_space),
                          [](const WhiteSpace& space) { return space.code_point < 0x10000; }));
bool is_white_space(QChar c) {
    const auto is_c = [c](const WhiteSpace& space) { return space.code_point == c.unicode(); };
    return std::any_of(std::begin(white_space), std::end(white_space), is_c);
}

// Where the line that starts at from ends: at the next break, or at the end.
qsizetype line_end(QStringView s, qsizetype from) {
    while (from < s.size() && !is_break(s[from]))
        ++from;
    return from;
}

// Calls visit(line, broken) for each line of s in order, broken telling
// whether a break follows it, until visit returns false. The rest after the
// last break is a line too, even when empty: converts_to_blank drops it then.
template <typename Visit> void for_each_line(QStringView s, Visit visit) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = line_end(s, start);
        const bool broken = end < s.size();
        if (!visit(s.sliced(start, end - start), broken) || !broken)
            return;
        start = end + 1;
    }
}

// Controls keep lines apart with LF alone (the plain-text editors also use
// U+2029 inside); the program's texts use CR LF.
QString to_control_line_ends(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

bool text_codec_ready() {
    return QStringEncoder(gb18030).isValid() && QStringDecoder(gb18030).isValid();
}

Text text_from_qstring(const QString& s) {
    QString lines = s;
    lines.replace(paragraph_end, QLatin1Char('\n'));
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QStringEncoder encoder(gb18030);
    const QByteArray bytes = encoder.encode(lines);
    return Text(bytes.constData(), std::size_t(bytes.size()));
}

QString qstring_from_text(const Text& text) {
    QStringDecoder decoder(gb18030, QStringConverter::Flag::Stateless);
    return to_control_line_ends(
        decoder.decode(QByteArrayView(text.data(), qsizetype(text.size()))));
}

QString qstring_from_literal(std::string_view utf8) {
    return to_control_line_ends(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

bool converts_to_blank(QStringView line, bool broken, bool no_break_space_is_space) {
    // A CR before the break goes with the break.
    QStringView shown = line;
    if (broken && shown.endsWith(QLatin1Char('\r')))
        shown.chop(1);
    bool lone_surrogate = false;
    for (const QChar c : shown) {
        if (is_white_space(c) || (c == no_break_space && no_break_space_is_space))
            continue;
        // Any other character but a surrogate gives bytes that are no white
        // space. A pair gives a four-byte character, but the encoder holds a
        // lone high surrogate at the very end back, and puts its substitute for
        // any other lone one.
        if (!c.isSurrogate())
            return false;
        lone_surrogate = true;
    }
    if (!lone_surrogate)
        return true;
    QString spaced = line.toString();
    if (no_break_space_is_space)
        spaced.replace(no_break_space, QLatin1Char(' '));
    return is_blank_line(text_from_line(spaced, broken));
}

bool has_filled_line(QStringView s) {
    bool found = false;
    for_each_line(s, [&](QStringView line, bool broken) {
        found = !converts_to_blank(line, broken);
        return !found;
    });
    return found;
}

std::size_t filled_line_count_of(QStringView s) {
    std::size_t count = 0;
    for_each_line(s, [&](QStringView line, bool broken) {
        count += converts_to_blank(line, broken) ? 0 : 1;
        return true;
    });
    return count;
}

Text filled_line_of(QStringView s, std::size_t index) {
    Text found;
    for_each_line(s, [&](QStringView line, bool broken) {
        if (converts_to_blank(line, broken))
            return true;
        if (index > 0) {
            --index;
            return true;
        }
        found = text_from_line(line, broken);
        return false;
    });
    return found;
}

Text text_from_line(QStringView line, bool broken) {
    if (!broken)
        return text_from_qstring(line.toString());
    // Converted with its break, as in the whole text: a CR before the break
    // goes with it, and a lone high surrogate at the end becomes the encoder's
    // substitute instead of waiting for a partner. Then the break goes.
    Text text = text_from_qstring(line.toString() + QLatin1Char('\n'));
    text.resize(text.size() - 2);
    return text;
}
