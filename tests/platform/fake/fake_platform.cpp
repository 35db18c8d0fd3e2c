#include "tests/platform/fake/fake_platform.h"

#include "platform/clock.h"
#include "platform/core/form_check.h"
#include "platform/core/forms.h"
#include "platform/hotkey.h"
#include "platform/shell.h"
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace {

struct Control {
    Text text;
    ByteBlock picture = nullptr;
    bool visible = true;
};

struct Window {
    const WindowForm* form;
    int serial;
    Text caption;
    std::vector<Control> controls;
    bool pending = false;
    // Sorted by control as the desktop's windows sort them, so that the
    // handler tests run their events through the same table.
    FormBindings bindings{*form};
};

struct Queued {
    std::uint32_t due;
    std::uint64_t order;
    std::function<void()> action;
};

struct Granted {
    std::int32_t identifier;
    std::uintptr_t receiver;
};

struct State {
    std::uint32_t now = 0;
    std::vector<const WindowForm*> forms;
    std::vector<std::unique_ptr<Window>> windows; // open, or with their destruction queued
    int next_serial = 1;
    std::vector<Queued> queue;
    std::uint64_t next_order = 0;
    std::vector<std::string> log;
    int sounds = 0;
    std::vector<std::string> messages;
    bool refuse_hot_keys = false;
    std::int32_t hot_key_attempts = 0;
    std::vector<fake::HotKeyRegistration> registrations;
    std::vector<Granted> granted;
    std::vector<std::string> urls;
    int whole_reads = 0;
};

State& state() {
    static State s;
    return s;
}

void note(const std::string& what) {
    state().log.push_back(std::to_string(state().now) + " " + what);
}

// The form a reference names and the control's index in it (-1: the window),
// or nothing, after failing the test, when the forms have no such window or
// the window no such control.
struct Named {
    const WindowForm* form;
    int index;
    std::size_t form_number;
};

std::optional<Named> named(ControlRef ref) {
    const auto& forms = state().forms;
    for (std::size_t n = 0; n < forms.size(); ++n) {
        if (forms[n]->name != ref.window)
            continue;
        if (ref.name.empty())
            return Named{forms[n], -1, n};
        const int i = control_index(*forms[n], ref.name);
        if (i < 0) {
            ADD_FAILURE() << "the window " << ref.window << " has no control " << ref.name;
            return std::nullopt;
        }
        return Named{forms[n], i, n};
    }
    ADD_FAILURE() << "no form of a window named " << ref.window;
    return std::nullopt;
}

Window* open_named(std::string_view name) {
    for (const auto& w : state().windows)
        if (w->form->name == name)
            return w.get();
    return nullptr;
}

// The control's state in its open window, or null.
Control* control_of(ControlRef ref, const Named& n) {
    Window* w = open_named(ref.window);
    return w && n.index >= 0 ? &w->controls[std::size_t(n.index)] : nullptr;
}

// As on the desktop, the window's about-to-be-destroyed event runs while it
// still exists; then it is gone.
void destroy(Window* w) {
    note("destroy " + std::string(w->form->name));
    w->bindings.run_window(EventKind::destroying);
    auto& windows = state().windows;
    windows.erase(
        std::find_if(windows.begin(), windows.end(), [w](const auto& p) { return p.get() == w; }));
}

// A control reaches a mouse press only when it and every picture box it lies in show.
bool reachable(const Window& w, int index) {
    for (int i = index; i >= 0;) {
        if (!w.controls[std::size_t(i)].visible)
            return false;
        i = control_index(*w.form, w.form->controls[std::size_t(i)].parent);
    }
    return true;
}

// A handle holds the form's number and the control's index, plus one each
// (a window's own handle has 0 for the control).
std::uintptr_t handle_of(const Named& n) {
    return (n.form_number + 1) << 16 | std::uintptr_t(n.index + 1);
}

std::optional<ControlRef> control_with_handle(std::uintptr_t handle) {
    const auto& forms = state().forms;
    const std::size_t form_number = (handle >> 16) - 1;
    const std::size_t index = (handle & 0xFFFF) - 1;
    if (form_number >= forms.size() || index >= forms[form_number]->controls.size())
        return std::nullopt;
    return ControlRef{forms[form_number]->name, forms[form_number]->controls[index].name};
}

// The text of a control or window as the program left it; "" when it is not open.
Text stored_text(ControlRef ref) {
    const auto n = named(ref);
    if (!n)
        return {};
    if (n->index < 0) {
        const Window* w = open_named(ref.window);
        return w ? w->caption : Text{};
    }
    const Control* c = control_of(ref, *n);
    return c ? c->text : Text{};
}

std::optional<Queued> take_due(std::uint32_t before) {
    auto& queue = state().queue;
    auto next = queue.end();
    for (auto it = queue.begin(); it != queue.end(); ++it)
        if (std::int32_t(before - it->due) > 0 &&
            (next == queue.end() || std::int32_t(next->due - it->due) > 0 ||
             (next->due == it->due && it->order < next->order)))
            next = it;
    if (next == queue.end())
        return std::nullopt;
    Queued q = std::move(*next);
    queue.erase(next);
    return q;
}

void run(Queued& q) {
    if (std::int32_t(q.due - state().now) > 0)
        state().now = q.due;
    q.action();
}

} // namespace

// -- the platform's services ----------------------------------------------------

std::optional<StartFailure> platform_init(std::span<const WindowForm* const> forms, ByteBlock,
                                          std::string_view) {
    state().forms.assign(forms.begin(), forms.end());
    return check_forms(forms);
}

bool open_window(const WindowForm& form) {
    if (Window* w = open_named(form.name)) {
        if (!w->pending) {
            note("forward " + std::string(form.name));
            return true;
        }
        destroy(w);
    }
    auto w = std::make_unique<Window>(Window{&form, state().next_serial++, Text(form.caption), {}});
    for (const ControlForm& c : form.controls)
        w->controls.push_back({Text(c.text), nullptr, true});
    const Window* opened = w.get();
    state().windows.push_back(std::move(w));
    note("open " + std::string(form.name));
    opened->bindings.run_window(EventKind::created);
    return true;
}

void destroy_window(const WindowForm& form) {
    Window* w = open_named(form.name);
    if (!w || w->pending)
        return;
    w->pending = true;
    fake::at(0, [name = form.name, serial = w->serial] {
        Window* target = open_named(name);
        if (target && target->serial == serial)
            destroy(target);
    });
}

void run_event_loop() {
    fake::handle_events();
}

void wait_handling_events(int ms) {
    if (ms <= 0)
        return;
    note("wait " + std::to_string(ms));
    const std::uint32_t end = state().now + std::uint32_t(ms);
    // Like the real wait, it looks at the clock between events: a nested
    // handler that waited past this wait's end ends it.
    while (std::int32_t(end - state().now) > 0) {
        std::optional<Queued> q = take_due(end);
        if (!q)
            break;
        run(*q);
    }
    if (std::int32_t(end - state().now) > 0)
        state().now = end;
}

void end_program(int exit_code) {
    note("end " + std::to_string(exit_code));
    throw fake::ProgramEnded{exit_code};
}

void fatal_error(std::string_view message, const StartFailure&) {
    note("fatal " + std::string(message));
    throw fake::ProgramEnded{-1};
}

void show_message(std::string_view text, std::string_view caption) {
    note("message " + std::string(text));
    state().messages.push_back(std::string(caption) + "|" + std::string(text));
}

Text get_text(ControlRef ref) {
    ++state().whole_reads;
    return stored_text(ref);
}

bool text_is_blank(ControlRef ref) {
    const Text text = stored_text(ref);
    const std::vector<std::string_view> lines = text_lines(text);
    return std::all_of(lines.begin(), lines.end(), is_blank_line);
}

std::size_t filled_line_count(ControlRef ref) {
    const Text text = stored_text(ref);
    const std::vector<std::string_view> lines = text_lines(text);
    return std::size_t(std::count_if(lines.begin(), lines.end(),
                                     [](std::string_view line) { return !is_blank_line(line); }));
}

Text filled_line(ControlRef ref, std::size_t index) {
    const Text text = stored_text(ref);
    for (const std::string_view line : text_lines(text)) {
        if (is_blank_line(line))
            continue;
        if (index == 0)
            return Text(line);
        --index;
    }
    return {};
}

void set_text(ControlRef ref, const Text& text) {
    const auto n = named(ref);
    if (!n)
        return;
    note("text " + std::string(ref.name) + " " + text);
    if (n->index < 0) {
        if (Window* w = open_named(ref.window))
            w->caption = text;
    } else if (Control* c = control_of(ref, *n)) {
        c->text = text;
    }
}

void set_picture(ControlRef ref, ByteBlock block) {
    const auto n = named(ref);
    if (!n)
        return;
    note("picture " + std::string(ref.name));
    Control* c = control_of(ref, *n);
    if (c && block && n->form->controls[std::size_t(n->index)].kind == ControlKind::picture_box)
        c->picture = block;
}

void set_visible(ControlRef ref, bool visible) {
    const auto n = named(ref);
    if (!n)
        return;
    note("visible " + std::string(ref.name) + (visible ? " 1" : " 0"));
    if (Control* c = control_of(ref, *n))
        c->visible = visible;
}

std::uintptr_t window_handle(ControlRef ref) {
    const auto n = named(ref);
    return n && open_named(ref.window) ? handle_of(*n) : 0;
}

bool play_sound(ByteBlock block, bool) {
    note("sound");
    ++state().sounds;
    return block != nullptr;
}

void stop_all_sounds() {}

std::uint32_t tick_count() {
    return state().now;
}

std::int32_t register_hot_key(std::uintptr_t owner, std::uintptr_t receiver,
                              std::int32_t modifier_code, std::int32_t key_code, HotKeyName name) {
    State& s = state();
    s.registrations.push_back({owner, receiver, modifier_code, key_code, std::string(name.id),
                               std::string(name.description)});
    ++s.hot_key_attempts;
    if (s.refuse_hot_keys)
        return 0;
    const std::int32_t identifier = 33000 + s.hot_key_attempts;
    s.granted.push_back({identifier, receiver});
    return identifier;
}

void open_url(std::string_view url) {
    note("url " + std::string(url));
    state().urls.emplace_back(url);
}

// -- the test's side --------------------------------------------------------------

namespace fake {

void reset(std::uint32_t start_ms) {
    state() = State{};
    state().now = start_ms;
}

std::uint32_t now() {
    return state().now;
}

const std::vector<std::string>& log() {
    return state().log;
}

int find(std::initializer_list<std::string_view> parts) {
    const auto& lines = state().log;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::all_of(parts.begin(), parts.end(),
                        [&](std::string_view p) { return lines[i].find(p) != std::string::npos; }))
            return int(i);
    return -1;
}

Text text(ControlRef ref) {
    return stored_text(ref);
}

int whole_text_reads() {
    return state().whole_reads;
}

ByteBlock picture(ControlRef ref) {
    const auto n = named(ref);
    const Control* c = n ? control_of(ref, *n) : nullptr;
    return c ? c->picture : nullptr;
}

bool visible(ControlRef ref) {
    const auto n = named(ref);
    const Control* c = n ? control_of(ref, *n) : nullptr;
    return c && c->visible;
}

bool is_open(std::string_view window) {
    return open_named(window) != nullptr;
}

int sounds_played() {
    return state().sounds;
}

std::vector<std::string> messages() {
    return state().messages;
}

void type(ControlRef ref, const Text& text) {
    const auto n = named(ref);
    if (!n)
        return;
    Control* c = control_of(ref, *n);
    if (!c) {
        ADD_FAILURE() << "typing into " << ref.name << " of " << ref.window
                      << ", which is not open";
        return;
    }
    c->text = text;
}

namespace {

// An input event reaches a control of an open window that can be seen.
void input(ControlRef ref, EventKind event) {
    const auto n = named(ref);
    const Window* w = open_named(ref.window);
    if (n && w && n->index >= 0 && reachable(*w, n->index))
        w->bindings.run(std::size_t(n->index), event);
}

} // namespace

void press(ControlRef ref) {
    input(ref, EventKind::left_press);
}

void click(ControlRef ref) {
    input(ref, EventKind::clicked);
}

void close(std::string_view window) {
    if (Window* w = open_named(window))
        destroy(w);
}

void press_hot_key() {
    // A copy: a handler may register again.
    const std::vector<Granted> granted = state().granted;
    for (const Granted& g : granted)
        if (const auto receiver = control_with_handle(g.receiver))
            feedback(*receiver, g.identifier, 0);
}

void feedback(ControlRef receiver, std::int32_t hot_key_id, std::int32_t hot_key_detail) {
    const auto n = named(receiver);
    const Window* w = open_named(receiver.window);
    if (n && n->index >= 0 && w &&
        n->form->controls[std::size_t(n->index)].kind == ControlKind::label)
        w->bindings.run(std::size_t(n->index), EventKind::feedback,
                        {0, hot_key_id, hot_key_detail});
}

void at(std::uint32_t delay_ms, std::function<void()> action) {
    State& s = state();
    s.queue.push_back({s.now + delay_ms, s.next_order++, std::move(action)});
}

void handle_events() {
    while (std::optional<Queued> q = take_due(state().now + 1))
        run(*q);
}

void refuse_hot_keys(bool refuse) {
    state().refuse_hot_keys = refuse;
}

const std::vector<HotKeyRegistration>& hot_key_registrations() {
    return state().registrations;
}

const std::vector<std::string>& opened_urls() {
    return state().urls;
}

} // namespace fake
