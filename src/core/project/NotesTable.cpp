/*
 * Keeps the project's notes table as one static DbfTable and reads or writes the four note lines
 * of a subcompartment, chosen by compartment number and name. Every read and save goes through
 * firstRow, which takes only the first matching row, so later rows for the same subcompartment are
 * ignored. SavePodotdNotes appends a row when none exists and there is text to store; otherwise it
 * overwrites the four lines of the first row.
 */
#include "core/project/NotesTable.h"

#include "core/app/UserMessages.h"
#include "core/project/ProjectTables.h"

namespace {

const QString kCaption = QStringLiteral("Таблица ДОПЪЛНИТЕНА ИНФОРМАЦИЯ");
// Field names in line order, so rows[i] maps to field ROW(i+1).
const char16_t *const kRowFields[4] = {u"ROW1", u"ROW2", u"ROW3", u"ROW4"};

const ProjectTableSchema &schema()
{
    static const ProjectTableSchema s{
        QStringLiteral("notes.dbf"),
        {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
         DbfField::character(QStringLiteral("ROW1"), kPodotdNotesRowWidth),
         DbfField::character(QStringLiteral("ROW2"), kPodotdNotesRowWidth),
         DbfField::character(QStringLiteral("ROW3"), kPodotdNotesRowWidth),
         DbfField::character(QStringLiteral("ROW4"), kPodotdNotesRowWidth)},
        kCaption};
    return s;
}

// The subcompartment's first row and its record number, or none and -1.
DbfRow firstRow(quint16 otd, const QString &name, int *record = nullptr)
{
    QList<int> records;
    const QList<DbfRow> rows = podotdelRows(podotdNotesTable(), otd, name, &records);
    // The record is -1 when the subcompartment has no row.
    if (record)
        *record = records.isEmpty() ? -1 : records.first();
    return rows.isEmpty() ? DbfRow() : rows.first();
}

QStringList nonEmptyRows(quint16 otd, const QString &name)
{
    QStringList list;
    for (const QString &row : GetPodotdNotesRows(otd, name)) {
        // Lines are kept as stored, untrimmed, and only fully empty ones are dropped. A line of
        // spaces therefore still appears here, although HasPodotdNotes, which trims, answers false
        // for it.
        if (!row.isEmpty())
            list.append(row);
    }
    return list;
}

} // namespace

DbfTable &podotdNotesTable()
{
    static DbfTable table;
    return table;
}

bool OpenPodotdNotesTable(const QString &folder)
{
    return openProjectTable(podotdNotesTable(), folder, schema());
}

bool CreatePodotdNotesTable(const QString &folder)
{
    return createProjectTable(podotdNotesTable(), folder, schema());
}

void ClosePodotdNotesTable()
{
    podotdNotesTable().close();
}

PodotdNotesRows GetPodotdNotesRows(quint16 otd, const QString &name)
{
    PodotdNotesRows rows;
    const DbfRow row = firstRow(otd, name);
    // No row gives four empty strings.
    if (!row.isValid())
        return rows;
    for (int i = 0; i < 4; ++i)
        rows[i] = row.text(kRowFields[i]);
    return rows;
}

bool HasPodotdNotes(quint16 otd, const QString &name)
{
    for (const QString &row : GetPodotdNotesRows(otd, name)) {
        if (!row.trimmed().isEmpty())
            return true;
    }
    return false;
}

QString GetPodotdNotesText(quint16 otd, const QString &name)
{
    return nonEmptyRows(otd, name).join(QStringLiteral("; "));
}

QStringList GetPodotdNotesList(quint16 otd, const QString &name)
{
    return nonEmptyRows(otd, name);
}

bool SavePodotdNotes(quint16 otd, const QString &name, const PodotdNotesRows &rows)
{
    DbfTable &table = podotdNotesTable();
    if (!table.isOpen()) {
        showMessage(QStringLiteral("Неможе да бъде установен достъп до таблица ДОПЪЛНИТЕНА ИНФОРМАЦИЯ!"));
        return false;
    }
    int record = -1;
    DbfRow found = firstRow(otd, name, &record);
    bool stored = true;
    if (record < 0) {
        QString joined;
        for (const QString &row : rows)
            joined += row.trimmed();
        // With no row yet, all-blank lines store nothing and count as success, so clearing notes
        // that never existed adds no row.
        if (joined.isEmpty())
            return true;
        DbfRow row = table.newRow();
        row.setInteger(u"OTD", otd);
        row.setText(u"POD", name);
        // A new row gets the lines untrimmed, while an update trims each one.
        for (int i = 0; i < 4; ++i)
            row.setText(kRowFields[i], rows[i]);
        stored = table.append(row) >= 0;
    } else {
        // An existing row is overwritten even when every line is blank, so the row stays, with
        // empty lines.
        for (int i = 0; i < 4; ++i)
            found.setText(kRowFields[i], rows[i].trimmed());
        stored = table.update(record, found);
    }
    if (!stored)
        showError(table.errorString(), kCaption);
    return stored;
}
