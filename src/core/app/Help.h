#pragma once

class QWidget;

// F1: the help page of a context number from the program folder's "help" folder; a
// missing page is reported as a missing file.
void ShowHelpContext(int context, QWidget *parent);
