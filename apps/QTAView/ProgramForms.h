#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TfrmMain;

// The forms of QTAView, created in the program's order, reachable through their global
// instances and the form registry, and kept until the program ends.
class ProgramForms {
public:
    // programDir: the program folder; arguments: the command line without the program.
    ProgramForms(const QString &programDir, const QStringList &arguments);
    ~ProgramForms();
    ProgramForms(const ProgramForms &) = delete;
    ProgramForms &operator=(const ProgramForms &) = delete;

    // Creates the forms, main window first; false when one of the main window's loaders
    // failed and the program must end (its message has been shown).
    bool create();
    TfrmMain *mainWindow() const;

private:
    struct Forms;
    QString programDir_;
    QStringList arguments_;
    std::unique_ptr<Forms> forms_;
};
