/*
 * Keeps one DbfTable open on a shared project table together with the record numbers of the
 * subcompartment last filtered and the table reading they were found in. filter must follow open
 * for any records to exist. rowAt reads through that saved reading, so numbers from an older
 * reading give no row. post stamps, writes and refilters; remove deletes one shown record.
 */
#include "editor/SubcompartmentRows.h"

#include "core/project/ProjectTables.h"

bool SubcompartmentRows::open(const QString &path)
{
    records_.clear();
    // A file that cannot be opened for writing is opened read-only; post then refuses every row.
    return table_.open(path, DbfTable::Mode::ReadWrite) || table_.open(path, DbfTable::Mode::ReadOnly);
}

void SubcompartmentRows::close()
{
    table_.close();
    records_.clear();
}

void SubcompartmentRows::filter(quint16 otd, const QString &name)
{
    otd_ = otd;
    name_ = name;
    // A table that was missing or unreadable for a moment is looked for again here: the
    // look-up re-checks the file and reads it once it is back.
    records_ = podotdelRecords(table_, otd, name);
    // The reading is taken after the look-up, so isCurrent compares against the very reading the
    // records came from.
    reading_ = table_.reading();
}

bool SubcompartmentRows::isCurrent() const
{
    return reading_ == table_.reading();
}

DbfRow SubcompartmentRows::rowAt(int index) const
{
    if (index < 0 || index >= records_.size())
        return {};
    return table_.rowOfReading(records_.at(index), reading_);
}

DbfRow SubcompartmentRows::newRow(const QString &otdText) const
{
    DbfRow row = table_.newRow();
    if (kind_ == Kind::OldSubcompartments) {
        bool isNumber = false;
        // Only a numeric compartment text is proposed: "12a" leaves OTD_OLD blank.
        const int otd = otdText.trimmed().toInt(&isNumber);
        if (isNumber)
            row.setInteger(u"OTD_OLD", otd);
    }
    return row;
}

bool SubcompartmentRows::isEmptyContent(const DbfRow &row) const
{
    if (kind_ == Kind::Properties)
        return row.text(u"IMOT_ID").isEmpty();
    return row.text(u"POD_OLD").isEmpty() && row.text(u"ZABELEJKA").isEmpty();
}

SubcompartmentRows::PostResult SubcompartmentRows::post(int record, DbfRow row, const QString &otdText,
                                                        const QString &name)
{
    PostResult result;
    if (!table_.isOpen() || table_.isReadOnly()) {
        // A read-only table gives its path as the message, a closed one an empty message.
        result.message = table_.isOpen() ? table_.path() : QString();
        return result;
    }
    bool isNumber = false;
    const int otd = otdText.trimmed().toInt(&isNumber);
    if (!isNumber) {
        result.message = QStringLiteral("'%1' is not a valid integer value").arg(otdText);
        return result;
    }
    // The row takes the compartment typed in the form, not otd_, so a row posted under another
    // compartment leaves the shown records after the refilter below.
    row.setInteger(u"OTD", otd);
    row.setText(u"POD", name);
    if (record < 0) {
        // append answers the new record number, negative when the write failed.
        record = table_.append(row);
        if (record < 0) {
            result.message = table_.errorString();
            return result;
        }
    } else if (!table_.update(record, row)) {
        result.message = table_.errorString();
        return result;
    }
    result.posted = true;
    // The row is written first and then removed when empty, so posted is true while record stays
    // -1.
    if (isEmptyContent(row)) {
        table_.remove(record);
    } else {
        result.record = record;
    }
    // Refilters by the stored otd_ and name_ so the records match the file after the write.
    filter(otd_, name_);
    return result;
}

bool SubcompartmentRows::remove(int record)
{
    // Only records of the current filter can be removed; a failed remove leaves records_
    // unchanged.
    if (!records_.contains(record) || !table_.remove(record))
        return false;
    records_.removeOne(record);
    return true;
}

QString SubcompartmentRows::imotiCaption(int count)
{
    // 0 or below gives "имоти"; 3 gives "имоти (3)".
    return count < 1 ? QStringLiteral("имоти") : QStringLiteral("имоти (%1)").arg(count);
}
