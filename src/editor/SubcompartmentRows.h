#pragma once

#include "platform/DbfTable.h"

#include <QList>
#include <QString>

// The rows of one subcompartment in a project table that holds the rows of every
// subcompartment ("imoti.dbf", "podotd.dbf"): narrowed by comparing OTD and POD
// directly, and posted with the subcompartment stamped into them. A row left without
// its content is dropped after its post, as the description form's grids do.
class SubcompartmentRows {
public:
    enum class Kind {
        Properties,         // IMOT_ID; a row without a property number is dropped
        OldSubcompartments, // OTD_OLD, POD_OLD, ZABELEJKA; a row without POD_OLD and ZABELEJKA is dropped
    };

    struct PostResult {
        bool posted = false;  // false: the row stays unposted (message says why)
        int record = -1;      // the record written; -1 when the row was dropped or not posted
        QString message;
    };

    explicit SubcompartmentRows(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    bool open(const QString &path);
    void close();
    bool isOpen() const { return table_.isOpen(); }
    DbfTable &table() { return table_; }
    QString errorString() const { return table_.errorString(); }

    // Narrows the rows to one subcompartment; a closed table has none.
    void filter(quint16 otd, const QString &name);
    quint16 otd() const { return otd_; }
    QString name() const { return name_; }
    const QList<int> &records() const { return records_; }
    // Whether the records are those of the table as it is shown now: false once the file
    // was read afresh (by any table object on it), when they must be found again.
    bool isCurrent() const;
    int count() const { return int(records_.size()); }
    // The row at this place among the records, as the file holds it; none once they are
    // no longer current, also when reading it found it changed.
    DbfRow rowAt(int index) const;

    // A blank row for the grid's new line; an old subcompartment proposes the shown
    // compartment (the text of the compartment field) as its old compartment.
    DbfRow newRow(const QString &otdText) const;
    // Writes the row (record -1 appends) stamped with the compartment typed in the form
    // and the subcompartment name; the compartment text must be a number.
    PostResult post(int record, DbfRow row, const QString &otdText, const QString &name);
    bool remove(int record);

    // The title of the property grid: "имоти", or "имоти (n)" while rows are shown.
    static QString imotiCaption(int count);

private:
    bool isEmptyContent(const DbfRow &row) const;

    Kind kind_;
    DbfTable table_;
    quint16 otd_ = 0;
    QString name_;
    QList<int> records_;
    quint64 reading_ = 0; // the reading of the table the records were found in
};
