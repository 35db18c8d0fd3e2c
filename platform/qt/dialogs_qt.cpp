// The platform's two message boxes: the fatal error box and the program's message.
#include "platform/qt/keyboard_focus_qt.h"
#include "platform/qt/text_codec_qt.h"
#include "platform/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <string>

void fatal_error(std::string_view message, const StartFailure& failure) {
    std::string text = "运行时出错!\r\n\r\n错误信息：" + std::string(message);
    if (!failure.window.empty())
        text += "\r\n窗口：" + std::string(failure.window);
    if (!failure.reason.empty())
        text += "\r\n原因：" + failure.reason;
    if (qApp) {
        QMessageBox box(QMessageBox::Critical, qstring_from_literal("错误"),
                        qstring_from_literal(text), QMessageBox::Ok);
        // Whoever reports the failure can copy the message word for word.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    end_program(-1);
}

void show_message(std::string_view text, std::string_view caption) {
    QMessageBox box(QMessageBox::NoIcon, qstring_from_literal(caption), qstring_from_literal(text),
                    QMessageBox::Ok);
    // No icon anywhere in the box, the style's picture on its OK button included.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setIcon(QIcon());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    keyboard_to_a_remaining_window();
}
