#pragma once

class QCoreApplication;

// Qt's own dialogs and buttons (print, preview, page set-up, file dialogs, message-box
// buttons) speak Bulgarian like the rest of the program: installs Qt's Bulgarian
// translations from where Qt keeps them. False when they are not installed; the
// dialogs then stay in English.
bool installQtTranslations(QCoreApplication &app);
