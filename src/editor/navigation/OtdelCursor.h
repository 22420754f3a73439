#pragma once

#include "core/record/CompartmentFile.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentRecord.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The description form's place in the project: which compartment data file is open and
// which record of it is shown. The open file is only ever read; every change rewrites
// the whole file through a temporary file and a rename and then reopens it, so an
// interruption leaves the old file or the new one, and bytes after the last whole
// record are carried along. A write of another program before the rename is kept: the
// change is made again on the file as it then is.
class OtdelCursor {
public:
    enum Direction { First = 0, Last = 1, Next = 2, Previous = 3 };
    enum class Opened { Records, Empty, Failed };

    void setProjectDir(const QString &projectDir) { projectDir_ = projectDir; }
    QString projectDir() const { return projectDir_; }
    // Off in the viewing configuration: a missing compartment file or folder is then
    // never created and nothing is written.
    void setWritable(bool writable) { writable_ = writable; }
    bool writable() const { return writable_; }

    // A data file opened from outside the project's numbered folders (yrdViewer can be
    // given any file): the moves to another compartment stay on it, where the path rule
    // would lead to a file that is not there.
    void setLooseFile(const QString &path) { looseFile_ = path; }

    uint16_t CurrentOtdel = 0;
    uint16_t FirstOtdel = 0;
    QString CurrentOtdelPath;
    bool IsNewPodotdel = false;
    int FoundPodotdelIndex = -1;

    // The finders of compartments with data; each sets CurrentOtdelPath to what it answers
    // and names in passedOver() each compartment it passed over as its file cannot be read.
    QString FindFirstOtdelFile();
    QString FindNextOtdelFile();
    QString FindPrevOtdelFile();

    // Opens a compartment file: Records when it holds records (positioned on the first),
    // Empty for an empty or missing file (the position past the end, where a new
    // subcompartment stands), Failed with error when its folder or the file cannot be
    // created or the file cannot be read.
    Opened open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const { return file_.isOpen(); }

    int count() const { return file_.recordCount(); }
    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }
    // The record at the position, read from the file now, so markers written by others
    // since the file was opened are seen, also when another program or a run replaced
    // the file meanwhile.
    bool current(TPodotdelRec &record);
    bool recordAt(int index, TPodotdelRec &record);
    // The shown subcompartment as the file holds it now: the record at the position when
    // it still has the shown name, else the first record of that name, which becomes the
    // position (another party may have added or removed records before it). False when
    // the file no longer holds it.
    bool shownAsInFile(const TPodotdelRec &shown, TPodotdelRec &now);
    // Tenths of a hectare over every record.
    qint64 SumOtdelArea();

    // What a move shows: nothing, or the record at the new position (Shown). After
    // a reopen of an empty file nothing can be shown either (Empty).
    enum class Moved { Nothing, Shown, Empty };
    Moved MovePodotdel(Direction direction);
    // The last move closed the file and opened a compartment file again (the next or
    // previous one with data, or the same one at the project's ends).
    bool lastMoveReopened() const { return reopened_; }
    // F4 / F5: the previous or next compartment with data, at its first record. A
    // compartment whose file cannot be read is passed over and named in passedOver(); when
    // none that way can be read, the file shown stays open where it stood (Nothing).
    Moved OpenPrevOtdel();
    Moved OpenNextOtdel();
    // The first compartment with data that can be read, passing over the others as the
    // moves do; Failed with error when none can.
    Opened OpenFirstOtdel(QString *error = nullptr);
    // The compartments the finders and moves passed over since last asked, each named
    // once with its path and reason; asking empties the list.
    QStringList takePassedOver();

    // The index of the first record with that name (also the new position), or -1 with
    // the position past the last record.
    int FindPodotdelByName(const QString &name);

    // "а" for an empty file; empty when no name follows the last record's.
    QString NextFreePodotdelName();

    // Writes. Each answers false with the message to show, the file unchanged.
    // A new record at its place in the sort order; the position then stands on it. A
    // record without a valid compartment number and name is never added, nor one whose
    // name the file holds at the moment of the write.
    bool InsertPodotdelSorted(const TPodotdelRec &record, QString *error);
    // The fields edited changed against shown (the form's read-back of the shown record,
    // see mergeRecordEdits) go onto the shown subcompartment as the file holds it at the
    // moment of the write (found by its name as shownAsInFile finds it); every other
    // field keeps what the file holds. Appended while a new one stands past the end, by
    // the rules of the insert. A forestry section given for all goes into every record
    // of the compartment in the same rewrite, so the compartment never holds two
    // sections. written, where given, receives the record as written.
    bool UpdatePodotdel(const TPodotdelRec &shown, const TPodotdelRec &edited, QString *error,
                        std::optional<uint8_t> gtuForAll = std::nullopt, TPodotdelRec *written = nullptr);
    // Removes the shown subcompartment (shown: its record as the form read it from the
    // file), found by its name in the file as it is at the moment of the write; a record
    // the file no longer holds as shown is not removed. The position stays on the record
    // that followed, or steps back when the last one went.
    bool DeletePodotdel(const TPodotdelRec &shown, QString *error);

private:
    Moved openAdjacentOtdel(bool next);
    // Opens path, and when it cannot be read the next compartment with data that way,
    // and so on; false when none can.
    bool openPassingOver(QString path, bool next, QString *error = nullptr);
    bool addable(const TPodotdelRec &record, QString *error) const;
    bool rewrite(const std::function<bool(QByteArray &bytes)> &change, QString *error);
    // The open file follows a replacement of the file under its name (a run or another
    // program writes a new file and renames it over the old one).
    void followReplacedFile();
    QString pathOf(uint16_t otdel) const;

    QString projectDir_;
    QString looseFile_;
    bool writable_ = true;
    OtdelFile file_;
    int position_ = 0;
    bool reopened_ = false;
    QStringList passed_;
};
