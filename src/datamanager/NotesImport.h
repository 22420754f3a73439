#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbfTable;

// The subcompartments of the project's data files: compartment, name and marker.
struct ProjectPodotdel {
    int otd = 0;
    QString name;
    bool marked = false;
};
// Every record of the data files, in file order. The data files that could not be read
// are named in unread, one sentence each, and refusal is the box of a command that will
// not act on a list without their subcompartments.
struct ProjectPodotdels {
    QList<ProjectPodotdel> list;
    QStringList unread;
    QString refusal;
};
ProjectPodotdels projectPodotdels(const QString &projectDir);

struct NotesImportResult {
    bool imported = false;   // false: the file or the data files could not be used and nothing changed
    QString message;         // why, in the system's words, for a message box
    QStringList log;         // the lines of the message window
};

// The full import of "notes.dbf" from a CSV file ("Отдел", "Подотдел", "Ред1" … "Ред4").
// The file is read whole first; only a usable file changes the table. Lines with bad
// values are reported with their numbers and passed over; the good ones are kept.
// Without markedOnly every old note goes; with it only the notes of the marked
// subcompartments are replaced and every other note stays. The table is written anew
// and put in place whole: a table that cannot be written stays as it was, with the
// message.
NotesImportResult importNotesCsv(DbfTable &notes, const QString &path, const QString &projectDir, bool markedOnly);

// The one-row import ("Отдел", "Подотдел", "Ред1"): each line's text goes into the
// subcompartment's notes at the first row (the others moving down) or at the first empty
// row. The table is then written anew, ordered by compartment and name, without the
// notes of subcompartments the data files do not hold.
NotesImportResult importNotesOneRow(DbfTable &notes, const QString &path, const QString &projectDir, bool markedOnly,
                                    bool firstPosition);

// The line that heads a saved notes file: the six names of the import.
QString notesCsvHeader();

// Deletes every note, or only those of the marked subcompartments; answers the count,
// or -1 with the message when the table could not be written (it is then unchanged).
// Only the marked: -1 also when a data file could not be read, with the files in unread.
int deleteNotes(DbfTable &notes, const QString &projectDir, bool markedOnly, QString *error = nullptr,
                QStringList *unread = nullptr);
