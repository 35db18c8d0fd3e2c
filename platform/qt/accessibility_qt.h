#pragma once
// What assistive technology reads of the windows built from forms: names,
// roles, descriptions and actions as each form gives them.

// Lets the toolkit describe the program's own kinds of widget (the windows,
// picture boxes and transparent labels) from their forms. Costs nothing until
// a screen reader or the desktop asks for the windows' accessibility.
void install_accessibility();

class QWidget;
struct ControlForm;
// Gives a widget of the toolkit's own kind (button, edit box, label) the name
// and description of its form.
void describe_toolkit_control(QWidget* widget, const ControlForm& form);
