// The floor that the board's start-up is held to: the least a Qt program does
// to show a window of the board's client size with what makes the board's
// start dear in the toolkit (a Chinese label and a plain-text edit box, so that
// both load the Chinese font), on the board's yellow.
//
//   startup_floor WIDTH HEIGHT
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include <string>

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::stoi(argv[1]) : 1242;
    const int height = argc > 2 ? std::stoi(argv[2]) : 512;
    QApplication app(argc, argv);
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 0));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setFixedSize(width, height);
    QLabel label(QString::fromUtf8("请输入抽奖内容"), &window);
    label.move(20, 60);
    QPlainTextEdit edit(&window);
    edit.setGeometry(width - 106, 0, 88, height - 16);
    window.show();
    return app.exec();
}
