#pragma once

class QLineEdit;

// A line edit whose text is wider than the edit is never cut without a sign: the text
// takes a smaller font, down to kMinimumFittedPointSize, and a text too wide even then
// is drawn elided, the whole text in the edit's tooltip. A text set by the program is
// fitted at once, also while the edit has the focus; the user who enters, clicks into or
// types in the edit sees its whole text, and typing is left alone: the edit refits its
// text once the focus leaves it. Called again on a fitted edit, it binds the fit to the
// edit's changes again (after a configuration took the edit's change handlers away).
inline constexpr double kMinimumFittedPointSize = 7.0;
void fitLineEditText(QLineEdit *edit);
// Whether the edit shows its text elided (its tooltip then holds the whole text).
bool lineEditTextElided(const QLineEdit *edit);
