#pragma once
// A fake of the platform's window, sound, clock, hot-key and shell services, for
// running the program's handlers in-process and in milliseconds. It links in
// place of the real platform (fake_platform.cpp defines platform/window.h,
// sound.h, clock.h, hotkey.h and shell.h) and keeps every control as plain data.
//
// Time is the fake clock's alone: it stands still while a handler works and
// moves only through wait_handling_events, which handles the events queued with
// at() that fall due within the wait, nested handlers included, as the real
// wait does. The operator's actions (press, click, typing, the hot key) are
// either done at once or queued with at() to happen inside a draw's waits.
//
// A handler that names a control its window's form lacks fails the test.
#include "platform/window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fake {

// end_program and fatal_error end the program by throwing this.
struct ProgramEnded {
    int exit_code;
};

// Starts afresh: no forms and no windows, nothing queued or recorded, the
// clock at start_ms, hot keys granted.
void reset(std::uint32_t start_ms = 1000);

std::uint32_t now();

// What the program did, one line each, in order: "<ms> <what> [<control>]
// [<value>]", for instance "1000 picture 图片框4", "1200 sound",
// "2400 visible 图片框4 0", "2400 text 透明标签1 MM", "1000 message 请输入抽奖内容".
const std::vector<std::string>& log();
// The index of the first line of the log that contains every one of parts; -1 when none does.
int find(std::initializer_list<std::string_view> parts);

// The state of a control (or, with an empty name, of a window) as the
// program left it. Reading the text of a window that is not open gives "".
Text text(ControlRef control);
ByteBlock picture(ControlRef control);
bool visible(ControlRef control);
bool is_open(std::string_view window);
// How often the program read a text whole (get_text), rather than asking
// whether it is empty or taking it line by line.
int whole_text_reads();
int sounds_played();
std::vector<std::string> messages(); // "<caption>|<text>" of each message box

// The operator. A press on a control that is hidden, or inside a hidden one,
// reaches nothing, as on the desktop.
void type(ControlRef control, const Text& text); // replaces what the box holds
void press(ControlRef control);
void click(ControlRef control);
void close(std::string_view window); // its close box: destroyed at once
// F1 as the desktop delivers it: the feedback event of every registered key's receiver.
void press_hot_key();
// A feedback event on a label, with the values a notification would carry.
void feedback(ControlRef receiver, std::int32_t hot_key_id, std::int32_t hot_key_detail);

// Queues action to run delay_ms after now, inside whichever wait covers that moment.
void at(std::uint32_t delay_ms, std::function<void()> action);
// What the event loop does between handlers: runs every queued event that is
// due, queued destructions of windows included.
void handle_events();

// The next registrations of a hot key are refused (true) or granted.
void refuse_hot_keys(bool refuse);
// The owner, receiver, modifier code and key code of each registration.
struct HotKeyRegistration {
    std::uintptr_t owner, receiver;
    std::int32_t modifier_code, key_code;
    std::string id, description;
};
const std::vector<HotKeyRegistration>& hot_key_registrations();
const std::vector<std::string>& opened_urls();

} // namespace fake
