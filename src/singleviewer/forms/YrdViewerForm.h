#pragma once

#include "editor/forms/TfrmEdit.h"

#include <QString>
#include <QStringList>

// The description form of yrdViewer: one compartment data file, shown read-only. Every
// edit is read-only and frameless, every menu command but "Файл" -> "Изход" is hidden,
// and the user pages with PageUp, PageDown, F4 and F5. The project is the folder above
// the data file's folder; its "project.ini" and tables are used when they are there.
// Nothing is written anywhere.
class YrdViewerForm : public TfrmEdit {
    Q_OBJECT
public:
    YrdViewerForm();

    // The viewer's creation steps after the form's own; loads the nomenclatures from the
    // program folder. False (after the message) when the program must end.
    bool ViewerFormCreate(const QString &exeDir);
    // Takes the command line: false when the program must end before any window shows
    // (no argument: silently; a path that does not exist: after the message).
    bool takeArguments(const QStringList &arguments);

    // The showing ended at a message (the main nomenclature or the data file could not
    // be opened): the program ends instead of leaving an empty window.
    bool startFailed() const { return startFailed_; }

    // Tag-0 menu items enabled and shown, or disabled and hidden.
    void EditMenuControl(bool enable);
    // Removes the edits' change, enter, exit and key handlers; the property grids become
    // read-only and their delete actions disabled.
    void EditEventControl();

    QString ExeDir;
    QString ProjectDir;
    QString ProjectTitle;
    QString ProjectYear;
    QString DataFile;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ViewerFormShow();

    bool startFailed_ = false;
};

// The folder above the given one, without a trailing separator; empty for a root.
QString ParentDir(const QString &folder);
