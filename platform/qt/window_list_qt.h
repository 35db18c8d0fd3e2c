#pragma once
// The windows the program can reach, open or with their destruction still
// queued, found by the name of their form.
#include <string_view>
#include <vector>

class FormWindow;

void add_window(FormWindow* window);
void remove_window(FormWindow* window);

// The window of the form of this name, or null.
FormWindow* find_window(std::string_view name);

// Every window the program can reach, as a copy that handlers opening and
// closing windows cannot disturb.
std::vector<FormWindow*> reachable_windows();
