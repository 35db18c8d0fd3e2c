#include "platform/qt/accessibility_qt.h"

#include "platform/qt/form_window_qt.h"
#include "platform/qt/picture_box_qt.h"
#include "platform/qt/text_codec_qt.h"
#include "platform/qt/transparent_label_qt.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <vector>

namespace {

FormWindow* window_of(const QWidget* widget) {
    return qobject_cast<FormWindow*>(widget->window());
}

// The form of a control widget; null for the window and for widgets of no form.
const ControlForm* form_of(const QWidget* widget) {
    const FormWindow* window = window_of(widget);
    if (!window || window == widget)
        return nullptr;
    const int index = window->index_of(widget);
    return index < 0 ? nullptr : &window->form.controls[std::size_t(index)];
}

AccessibleRole role_of(const QWidget* widget) {
    const ControlForm* form = form_of(widget);
    return form ? form->accessible.role : AccessibleRole::usual;
}

// The child widgets a reader meets, in the toolkit's order (bottom to top).
std::vector<QWidget*> children_met(const QWidget* widget) {
    std::vector<QWidget*> met;
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && role_of(child) != AccessibleRole::none)
            met.push_back(child);
    }
    return met;
}

// Covered whole by a sibling that shows above it: nothing of it is on screen.
bool covered(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (!parent || widget->isWindow())
        return false;
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(widget) + 1; i > 0 && i < siblings.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(siblings[i]);
        if (above && !above->isWindow() && !above->isHidden() &&
            above->geometry().contains(widget->geometry()))
            return true;
    }
    return false;
}

// A window of a form, a picture box or a transparent label as its form
// describes it; the toolkit's own interface for everything else about it.
class FormAccessible : public QAccessibleWidget {
  public:
    explicit FormAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    int childCount() const override { return int(children_met(widget()).size()); }

    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> met = children_met(widget());
        if (index < 0 || std::size_t(index) >= met.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(met[std::size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        const std::vector<QWidget*> met = children_met(widget());
        for (std::size_t i = 0; i < met.size(); ++i)
            if (met[i] == child->object())
                return int(i);
        return -1;
    }

    QAccessible::Role role() const override {
        switch (role_of(widget())) {
        case AccessibleRole::push_button:
            return QAccessible::Button;
        case AccessibleRole::label:
            return QAccessible::StaticText;
        case AccessibleRole::link:
            return QAccessible::Link;
        case AccessibleRole::usual:
        case AccessibleRole::none:
            break;
        }
        return widget()->isWindow() ? QAccessible::Window : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text kind) const override {
        const Accessible* given = accessible();
        if (kind == QAccessible::Name) {
            if (given && !given->name.empty())
                return qstring_from_literal(given->name);
            if (const auto* label = qobject_cast<const TransparentLabel*>(widget()))
                return label->shown_text();
            // Not the blank title that stands in for an empty caption.
            if (const auto* window = qobject_cast<const FormWindow*>(widget()))
                return window->caption();
        }
        if (kind == QAccessible::Description && given && !given->description.empty())
            return qstring_from_literal(given->description);
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (covered(widget()))
            state.offscreen = true;
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && pressable()) {
            if (FormWindow* window = window_of(widget()))
                window->press(widget());
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    const Accessible* accessible() const {
        if (const ControlForm* form = form_of(widget()))
            return &form->accessible;
        if (const FormWindow* window = window_of(widget()); window == widget())
            return &window->form.accessible;
        return nullptr;
    }

    bool pressable() const {
        const AccessibleRole role = role_of(widget());
        return role == AccessibleRole::push_button || role == AccessibleRole::link;
    }
};

// The stage that carries a window's controls (and scales them in the
// projector view): a plain pane to a reader, which meets only the controls on
// it that their forms let it meet.
bool is_stage(const QWidget* widget) {
    const auto* window = qobject_cast<const FormWindow*>(widget->parentWidget());
    return window && window->stage == widget;
}

QAccessibleInterface* form_accessible(const QString& class_name, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const bool ours = class_name == QLatin1String(FormWindow::staticMetaObject.className()) ||
                      class_name == QLatin1String(PictureBox::staticMetaObject.className()) ||
                      class_name == QLatin1String(TransparentLabel::staticMetaObject.className()) ||
                      is_stage(widget);
    return ours ? new FormAccessible(widget) : nullptr;
}

QtMessageHandler toolkit_messages = nullptr;

// Once the accessibility bus has gone, the toolkit's bridge still hands every
// key to it first and, when the call fails, warns on the standard error before
// it delivers the key after all: a line a key for nothing the user can mend.
void quiet_about_a_lost_accessibility_bus(QtMsgType type, const QMessageLogContext& context,
                                          const QString& message) {
    if (type == QtWarningMsg && message.contains(u"QSpiApplication::keyEventError"))
        return;
    if (toolkit_messages)
        toolkit_messages(type, context, message);
}

} // namespace

void install_accessibility() {
    QAccessible::installFactory(form_accessible);
    toolkit_messages = qInstallMessageHandler(quiet_about_a_lost_accessibility_bus);
}

void describe_toolkit_control(QWidget* widget, const ControlForm& form) {
    if (!form.accessible.name.empty())
        widget->setAccessibleName(qstring_from_literal(form.accessible.name));
    if (!form.accessible.description.empty())
        widget->setAccessibleDescription(qstring_from_literal(form.accessible.description));
}
