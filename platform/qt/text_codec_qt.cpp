#include "platform/qt/text_codec_qt.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The toolkit knows GB18030 through ICU by this name only (encodingForName
// does not list it).
constexpr const char* gb18030 = "GB18030";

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
    lines.replace(QChar(0x2029), QLatin1Char('\n'));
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
