#include "platform/qt/text_codec_qt.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

// Where the line that starts at from ends: at the next break, or at the end.
qsizetype line_end(QStringView s, qsizetype from) {
    while (from < s.size() && !is_break(s[from]))
        ++from;
    return from;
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

bool converts_to_empty(QStringView s) {
    // The encoder holds a high surrogate at the very end back for a partner
    // that never comes; every other character gives bytes.
    return s.isEmpty() || (s.size() == 1 && s.front().isHighSurrogate());
}

std::size_t line_count_of(QStringView s) {
    std::size_t breaks = 0;
    qsizetype rest = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (is_break(s[i])) {
            ++breaks;
            rest = i + 1;
        }
    }
    return breaks + (converts_to_empty(s.sliced(rest)) ? 0 : 1);
}

Text line_of(QStringView s, std::size_t index) {
    qsizetype start = 0;
    for (; index > 0; --index) {
        const qsizetype end = line_end(s, start);
        if (end == s.size())
            return {};
        start = end + 1;
    }
    const qsizetype end = line_end(s, start);
    return text_from_line(s.sliced(start, end - start), end < s.size());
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
