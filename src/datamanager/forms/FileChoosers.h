#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QObject;
class QWidget;

// The folder button at the right end of a file or folder edit; a click runs choose,
// for as long as receiver lives.
void addChooserButton(QLineEdit *edit, QObject *receiver, const std::function<void()> &choose);

// The folder browser of the data manager's pages: the chosen folder, or an empty text
// when the user cancels (a cancelled choice must read nothing).
QString BrowseForFolder(QWidget *parent, const QString &title, const QString &initialFolder);

// "Изтегли шаблон": offers the kind's template name in a save dialog and writes the
// template where the user confirms; a file that cannot be written is reported.
void saveCsvTemplate(QWidget *parent, const QString &kind);
