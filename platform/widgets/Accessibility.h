#pragma once

class QComboBox;
class QLineEdit;
class QWidget;

// What screen readers learn of the program's windows beyond what Qt tells them: each
// input of a sheet named after its label, the password field as a password field,
// and decoration and controls nobody can reach kept out of the tree.
namespace Accessibility {

// Makes Qt ask the program first for the interfaces of the widgets it marks; once
// per run, before any interface is asked for (controls call it when made).
void install();

// A widget that only decorates (a bevel): screen readers do not see it.
void markDecorative(QWidget* widget);
// A line edit that holds a password: a password field to screen readers, which then
// read neither its text nor the keys typed, also where it shows the text.
void markPassword(QLineEdit* field);

// A combo box named as any other input (after its label), its value apart.
void nameAsInput(QComboBox* combo);

// Names each input inside `window` (line edits, combo boxes, spin boxes) after the
// label that stands for it: the label to its left on the same row, or else the one
// above it, in the same parent; for the only input of a group box, the box's caption.
// An input the program named itself keeps its name. Runs again whenever called (a
// window shown again after its labels changed).
void nameInputsByLabels(QWidget* window);

} // namespace Accessibility
