// key_window: a window of its own that prints "key <name>" for every key it
// receives ("key F1", "key B") and "focus" whenever it gets the keyboard.
// Runs until killed; run with the wayland platform it is a native Wayland
// client, the kind of application that must never see the hot key.
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <cstdio>

namespace {

class KeyWindow final : public QWidget {
  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString name = QKeySequence(event->key()).toString(QKeySequence::PortableText);
        std::printf("key %s\n", qPrintable(name));
        std::fflush(stdout);
    }
    void focusInEvent(QFocusEvent*) override {
        std::printf("focus\n");
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    KeyWindow window;
    window.setWindowTitle(QStringLiteral("keylog"));
    window.setFocusPolicy(Qt::StrongFocus);
    window.resize(300, 200);
    window.show();
    return app.exec();
}
