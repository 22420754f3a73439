#pragma once

class QWidget;

// Shows a form modally and returns when it is closed or hidden. Dialogs run their own
// loop; other windows (forms with a main menu) get an application-modal one.
void showModalForm(QWidget *form);
// Shows a modeless form and brings it to the front.
void showModelessForm(QWidget *form);
