#pragma once

#include <QString>

// Fills the summary sheet of one compartment of the project in dir from its data file
// and the project's old-subcompartment table, and prepares it. A compartment without a
// data file or without records gives false and an empty sheet, so that nothing of an
// earlier compartment is ever printed. A subcompartment code without a name is shown in
// a message box; the sheet is still made.
bool FillPredList(int otd, const QString &dir, const QString &title, QString *message = nullptr);

// Fills the sheet, then prints it or shows its preview through the page sink. False,
// with a message when there is one to show, when nothing was printed.
bool PrintPredList(int otd, const QString &dir, const QString &title, bool print, QString *message = nullptr);
