#pragma once
// The projector view of a window: its client area scaled uniformly by the
// largest factor that fits the screen the window is on, centred, with the
// window's background in the margins; the window comes back as it was.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <vector>

class FormWindow;

class ProjectorView : public QObject {
    Q_OBJECT
  public:
    explicit ProjectorView(FormWindow* window);
    ~ProjectorView() override;

    // The screen a projector view is shown on, if one is: the windows opened
    // meanwhile (the preset window) are centred there, above it, rather than
    // on another screen that nobody in the room looks at.
    static QScreen* screen_in_view();

    // Asked for or shown: Esc and F11 then return to the window.
    bool on() const { return state_ != State::window; }
    void toggle();
    // Asks the window manager for the full screen; a window manager that does
    // not answer within a moment leaves the board a window.
    void enter();
    // Back to the window's place, size, fonts and focus.
    void leave();
    // The client area has its new size: the stage and its controls follow.
    void fit();

  private:
    enum class State { window, asked, shown };
    void lay_out(qreal factor);
    // leave(), with gone a screen on its way out, which the toolkit may still list.
    void leave_for(const QScreen* gone);
    void screen_gone(QScreen* screen);

    FormWindow* window_;
    State state_ = State::window;
    QRect normal_; // the window's client geometry before the view
    QSize base_;   // its client size, the size the controls' form places fill
    QPointer<QScreen> screen_;
    QPointer<QWidget> focus_;
    QTimer refusal_;
    // Each control's font in the window, recorded at the first view.
    std::vector<QFont> fonts_;
    std::vector<bool> own_font_;
};
