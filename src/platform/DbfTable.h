#pragma once

#include "platform/DbfRow.h"
#include "platform/FileReplace.h"
#include "platform/TableFreshness.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// A dBASE III table over shapelib. Rows are addressed by their record number in file
// order (0-based); deleted rows stay in the file and are skipped by the walks.
// There is deliberately no filter language: look-ups compare field values in code.
// Table objects opened on one file share it: every write is in the file at once and
// every object sees it. Another program may change the file meanwhile: opening a table,
// a walk over its rows and a look-up first check the file (the writes to it the system
// reported as they ended, its identity, size and times) and read it afresh when it
// changed, and a write never puts back a row read before such a change. A write sets the
// times when it begins, file times are coarse on many file systems, and a share's clock
// may run ahead or behind: until the stamp vouches for the bytes (TableFreshness.h), each
// check compares the file's bytes with those read. Nothing waits for time to pass. The
// rows, record numbers and look-ups of one reading all come from one pass over the file,
// and a look-up checks the file once; a table too large to hold in memory is read row by
// row instead, and a row found with other bytes than it served under that number makes a
// new reading at once.
class DbfTable {
public:
    enum class Mode { ReadOnly, ReadWrite };
    enum class Error { None, Missing, CannotOpen, Damaged, CannotCreate, WriteFailed, NotOpen };

    DbfTable();
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;
    DbfTable(DbfTable &&other) noexcept;
    DbfTable &operator=(DbfTable &&other) noexcept;

    // The file name is matched without regard to letter case.
    bool open(const QString &path, Mode mode = Mode::ReadWrite);
    // Reads the file afresh when it is no longer what the table read or wrote last
    // (replaced, resized or written since, or other bytes under a stamp that cannot yet
    // vouch for them); every table object on it follows. Answers whether it did.
    bool syncWithFile() const;
    // Writes a new empty table in place of any existing file and opens it read-write.
    bool create(const QString &path, const DbfFieldList &fields);
    void close();
    // Puts the table file at source in place of the one at target by a rename, when the
    // check (see FileReplacement) lets it. Every table object open on target lets go of
    // the old file first and is on the new one afterwards; when the rename fails or is
    // refused the old file stays, open in them as before.
    static bool replaceFile(const QString &source, const QString &target, QString *error = nullptr,
                            const ReplaceCheck &check = {});

    // Marks this process as the only writer of the file, as of a new table filled beside
    // the file it will replace, whose name no other program knows: appends then skip the
    // check of the file on disk and are held and written in blocks. Any other use of the
    // table writes the held rows first; writeHeldRows() does it and answers whether they
    // are in the file (false with the error).
    void setOnlyWriter() { onlyWriter_ = true; }
    bool writeHeldRows();

    bool isOpen() const;
    // Which reading of the file the table shows; it changes whenever the file was read
    // afresh, so that a view holding record numbers finds them again.
    quint64 reading() const;
    bool isReadOnly() const { return mode_ == Mode::ReadOnly; }
    QString path() const { return path_; }
    Error error() const { return error_; }
    // A message in the system's words, naming the file.
    QString errorString() const { return errorString_; }
    // Why the last open failed, in the words of the shared reason table, for a message
    // that names the file its own way; empty after any other failure.
    QString errorReason() const { return errorReason_; }
    // The refusal of a write by what was read before another program changed the file.
    static QString changedOutsideText(const QString &path);

    const DbfFieldList &fields() const;
    int fieldIndex(QStringView name) const;
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }

    int recordCount() const; // deleted records included
    int rowCount() const;    // live rows only
    bool isDeleted(int record) const;
    QList<int> liveRecords() const;

    DbfRow row(int record) const;
    // The live rows, in file order, when the table reads them exactly as file (the table's
    // file read whole) holds them; false, with the table reading its file afresh, when it
    // does not. A writer that writes rows taken from the table takes them here, from the
    // bytes its write is then checked against.
    bool liveRowsAsIn(const QByteArray &file, QList<DbfRow> &rows) const;
    DbfRow newRow() const;
    // Answers the new record number, or -1.
    int append(const DbfRow &row);
    // A row read from the file is written only over the bytes it was read from, under
    // the layout it was read with; a new row and a removal only over a record this
    // table object found (by a walk, a count or a look-up) in the reading the file
    // still holds. Anything else is refused as changed by another program, and every
    // table object on the file reads it afresh.
    bool update(int record, const DbfRow &row);
    bool remove(int record);

    // The live records, in file order, whose numeric field holds `number` (a blank
    // field holds no number) and, when textField is given, whose character field reads
    // `text`. The first look-up on a pair of fields indexes the table in one pass; the
    // writes through any table object on the file keep the index. A table too large to
    // hold keeps its index through its readings and indexes again the rows whose bytes changed
    // whenever the rule of TableFreshness cannot let what it indexed stand, in a pass over the
    // file made again while another program's writes fell in it; it reads the rows found back
    // from the file: a row that no longer holds the key is left out, and the look-up made
    // again.
    QList<int> recordsWhere(int numberField, qint64 number, int textField = -1, const QString &text = {}) const;
    // The rows those records hold, as the file holds them, each read back holding the key,
    // all of one reading; records, when given, takes their numbers. A reader shows these,
    // never a row read by a number found before.
    QList<DbfRow> rowsWhere(int numberField, qint64 number, int textField = -1, const QString &text = {},
                            QList<int> *records = nullptr) const;
    // The same by the fields' names, found in the reading the look-up is made in: a file read
    // afresh may hold them in other places.
    QList<int> recordsWhere(QStringView numberField, qint64 number, QStringView textField, const QString &text) const;
    QList<DbfRow> rowsWhere(QStringView numberField, qint64 number, QStringView textField, const QString &text,
                            QList<int> *records = nullptr) const;
    // The row under a record number found in that reading; none once the file was read
    // afresh, also when reading this very row found it changed.
    DbfRow rowOfReading(int record, quint64 reading) const;

    // Visits the live rows in file order; the visitor answers false to stop.
    template <class Visitor>
    void forEachRow(Visitor &&visit) const
    {
        syncWithFile();
        forEachRowAsRead(visit);
    }

private:
    // forEachRow() over the reading the table has, with no further check of the file: a
    // pass that is part of one look-up answers from the one reading its check gave.
    template <class Visitor>
    void forEachRowAsRead(Visitor &&visit) const
    {
        const int n = recordCount();
        for (int r = 0; r < n; ++r) {
            DbfRow current = row(r);
            if (!current.isValid() || current.isDeleted())
                continue;
            if (!visit(r, current))
                break;
        }
    }

    bool fail(Error error, const QString &message, const QString &reason = QString());
    // syncWithFile(); a write checks the record itself and follows the stamp alone.
    bool followFile(Follow how) const;
    bool checkWritable();
    bool failStale();
    bool landedInTheTable();
    bool failLayout();
    // Whether the record in the file now is the one the caller saw (expected: its bytes
    // as read; empty: as this table object found it); refuses the write when not.
    bool checkOnDisk(int record, const DbfRow *row, bool appending);
    int count() const;
    // update() and append(): answers the record written, or -1. An appended row may come
    // from another reading or table.
    int writeRow(int record, const DbfRow &row, bool appending);
    void commitToFile();
    int holdRow(const DbfRow &row);
    static constexpr qsizetype kHeldRowsBytes = 1 << 20;

    struct Handle;
    // The fields a look-up is made by: by number, or by name in the reading it is made in.
    struct KeyFields {
        int number = -1;
        int text = -1;
        QStringView numberName;
        QStringView textName;
    };
    // recordsWhere(), and through rows the rows they hold.
    QList<int> findRows(KeyFields fields, qint64 number, const QString &text, QList<DbfRow> *rows) const;
    // The index's records on the reading the table has now.
    QList<int> indexedRecords(int numberField, qint64 number, int textField, const QString &text) const;
    static QHash<QString, std::weak_ptr<Handle>> &openHandles();
    const std::shared_ptr<const DbfFieldList> &fieldList() const;

    std::shared_ptr<Handle> handle_;
    QString path_;
    Mode mode_ = Mode::ReadOnly;
    Error error_ = Error::None;
    QString errorString_;
    QString errorReason_;
    mutable quint64 seen_ = 0; // the reading in which this object last found record numbers
    bool onlyWriter_ = false;
    QByteArray held_; // rows appended and not yet written (only writer)
    int heldCount_ = 0;
};
