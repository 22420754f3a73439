#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The subcompartments the project's data files hold, for the commands that judge the rows
// of a side table or a CSV file by whether the project has their subcompartment. A data
// file that cannot be read leaves its subcompartments out of the list; such a list must not
// call them outside the project, so it says which files it could not read, and the
// commands refuse to act on it.

struct ProjectSubcompartment {
    uint16_t otdel = 0; // the compartment of the data file the record is in
    uint16_t otd = 0;   // the record's own OTD
    uint16_t pod = 0;
    bool marked = false;
};

struct ProjectSubcompartments {
    QList<ProjectSubcompartment> records; // in compartment order, each file's in file order
    // Each data file that could not be read, in the sentence that names it with the reason.
    QStringList unread;
    // Where the first of them lies and why, in the words of a run that stops there.
    int firstUnreadOtdel = -1;
    QString firstUnreadReason;

    bool complete() const { return unread.isEmpty(); }
    // The box of a command that refuses an incomplete list: where it stopped, that the
    // files are listed in the message window and that nothing was changed.
    QString refusalText() const;
};

// Every record of every data file of compartments 0..9999, each file read once and only
// read. Every file is tried, so that all those that cannot be read are named at once.
// fileRead, when given, is called after each file with its compartment.
ProjectSubcompartments listProjectSubcompartments(const QString &projectDir,
                                                  const std::function<void(int otdel)> &fileRead = {});
