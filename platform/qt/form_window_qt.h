#pragma once
// The top-level window of a form: its controls, its key rules, and the signals
// through which the window backend learns what happened to them.
#include "platform/core/forms.h"
#include "platform/form.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class Control;
class ProjectorView;

class FormWindow : public QWidget {
    Q_OBJECT
  public:
    explicit FormWindow(const WindowForm& form);
    ~FormWindow() override;

    const WindowForm& form;
    // The form's bindings sorted by control, for the window's life.
    const FormBindings bindings;
    // The parent of the controls that lie on the client area: the whole client
    // area in the window, the board scaled and centred in the projector view.
    QWidget* stage;
    // Only for a form with the projector view.
    ProjectorView* projector = nullptr;
    // One widget per control of the form, in the form's order.
    std::vector<QWidget*> controls;
    // The controls that Tab visits, in the order it visits them.
    std::vector<QWidget*> focus_cycle;
    bool destruction_pending = false;
    // Destroyed as far as the program can tell; the widget itself goes later.
    bool gone = false;

    // Once every control's widget is built: each control gets the handle the
    // services use from then on, found by its name or its widget.
    void index_controls();
    // The control of this name (empty: the window itself); null when the form
    // has none of that name.
    Control* control(std::string_view name) const;
    // The form's index of a control widget, or -1.
    int index_of(const QObject* widget) const;

    // A press on a control through assistive technology: the control's left
    // press, taken from the queue like the mouse's, on a control that shows.
    void press(QWidget* control);

    // The caption of the form; an empty one shows nothing in the title bar.
    QString caption() const;
    void set_caption(const QString& caption);

  signals:
    // A close request reached the window: its close box, its window menu, Esc.
    void close_requested();
    // The left mouse button went down on the control at this index of the form.
    void control_left_pressed(int index);
    // The button at this index of the form was clicked.
    void control_clicked(int index);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The window watches its own controls: key rules and left presses.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<std::unique_ptr<Control>> handles_; // in the form's order
    std::unique_ptr<Control> itself_;
    std::unordered_map<std::string_view, std::size_t> index_by_name_;
    std::unordered_map<const QObject*, std::size_t> index_by_widget_;

    bool apply_key_rules(QKeyEvent* key);
    // A key held down that has done its one thing (F11 toggled the projector
    // view, Esc left it): its repeats do nothing more until it is released.
    void hold(int key);
    int held_key_ = 0;
    bool held_released_ = false;
    quint64 held_released_at_ = 0; // the release's time, from the X server

    void move_focus(bool forward);
};
