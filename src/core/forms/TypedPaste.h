#pragma once

class QLineEdit;

// Text pasted into the edit (the paste keys, its context menu, the middle button) is
// typed into it a character at a time, so the edit's key rules take or refuse every
// character as they do when the user types it; dropped text is not taken at all. Set up
// after the edit's own key filters, so that it sees the paste keys before they do.
void pasteAsTyping(QLineEdit *edit);
