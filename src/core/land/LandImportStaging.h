#pragma once

#include "platform/DbfTable.h"

#include <QString>
#include <QStringList>

// The staging table "zem.dbf" of a land-area import: one row per listed subcompartment
// (OTD, POD, ZEMID, TRELIS, DITA, KEY), made anew by every load, then checked against
// the land-area list and matched to the records by KEY ("12:а"). The ARE and the CSV
// page each keep their own.
class ZemStaging {
public:
    enum class Source { Are, Csv };

    explicit ZemStaging(Source source);

    DbfTable &table() { return table_; }
    const DbfTable &table() const { return table_; }
    bool hasRows() const { return table_.isOpen() && table_.rowCount() > 0; }

    // One ARE file per land area, numbered by its position in the list from 1.
    void loadAreFiles(const QString &folder, const QStringList &paths);
    // A CSV of compartment;subcompartment;land area. Answers the number of distinct
    // land areas loaded.
    int loadCsvFile(const QString &folder, const QString &path);

    // Every land area of the rows must be 1..254 and in the land-area list; the faults
    // go to the message window, which is shown. False also for no rows.
    bool check();

    // Sets ZEM, EKNM and OBS of every record of compartments 0..lastOtdel that a row
    // lists, marks the rows it used and reports the rest.
    void input(const QString &folder, quint16 lastOtdel, bool writeRecords);

private:
    bool recreate(const QString &folder);
    // Takes a row read from the file; false when its values do not fit the table.
    bool appendRow(qint64 otd, const QString &otdText, const QString &pod, qint64 zemId);
    // Writes the rows taken into the table, whole; false after saying why it could not.
    bool storeRows();
    void dropTable();

    QString caption_;
    DbfTable table_;
    QList<DbfRow> read_; // taken, not yet written
};
