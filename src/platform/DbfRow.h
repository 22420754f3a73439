#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>

// A field of a dBASE table. Types: 'C' character, 'N'/'F' numeric, 'L' logical,
// 'D' date, 'I' binary 4-byte integer (written by the old database engine; read and
// updated, never created).
struct DbfField {
    QString name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    int offset = 0; // in the raw record, after the deletion flag

    static DbfField character(const QString &name, int width);
    static DbfField numeric(const QString &name, int width, int decimals = 0);
    // Integer fields are stored as numeric 11.0, as the old engine wrote them.
    static DbfField integer(const QString &name);
    // A BCD field is a numeric field with its decimals.
    static DbfField bcd(const QString &name, int width, int decimals);
    static DbfField logical(const QString &name);
    static DbfField date(const QString &name);
};

using DbfFieldList = QList<DbfField>;

// One record: a copy of its raw bytes with typed access. Text is Windows-1251 in the
// file and Unicode here; reads trim trailing blanks. A field name that the table
// does not have reads as blank and refuses writes.
class DbfRow {
public:
    DbfRow() = default;
    DbfRow(std::shared_ptr<const DbfFieldList> fields, QByteArray raw, quint64 reading = 0);

    bool isValid() const { return fields_ != nullptr; }
    bool isDeleted() const { return !raw_.isEmpty() && raw_.at(0) == '*'; }
    const QByteArray &raw() const { return raw_; }
    // Which reading of its file the row's bytes come from (0: none, a new row); a
    // table refuses to write such a row over a record once the file was read afresh.
    quint64 reading() const { return reading_; }
    // The bytes as they were read (empty for a new row): a write over the record is
    // made only while the file still holds them.
    const QByteArray &asRead() const { return asRead_; }
    bool sameLayout(const DbfFieldList &fields) const;
    int fieldIndex(QStringView name) const;

    QByteArray bytes(int field) const; // the field's raw bytes, untrimmed
    QString text(int field) const;
    qint64 integer(int field) const;
    double real(int field) const;
    bool logical(int field) const;
    QDate date(int field) const;
    bool isBlank(int field) const;

    QString text(QStringView name) const { return text(fieldIndex(name)); }
    qint64 integer(QStringView name) const { return integer(fieldIndex(name)); }
    double real(QStringView name) const { return real(fieldIndex(name)); }
    bool logical(QStringView name) const { return logical(fieldIndex(name)); }
    QDate date(QStringView name) const { return date(fieldIndex(name)); }
    bool isBlank(QStringView name) const { return isBlank(fieldIndex(name)); }

    // Setters answer false when the field is unknown or the value does not fit its
    // width (text longer than a character field is cut to the width).
    bool setText(int field, const QString &value);
    bool setInteger(int field, qint64 value);
    bool setReal(int field, double value);
    bool setLogical(int field, bool value);
    bool setDate(int field, const QDate &value);
    bool setBlank(int field);

    bool setText(QStringView name, const QString &value) { return setText(fieldIndex(name), value); }
    bool setInteger(QStringView name, qint64 value) { return setInteger(fieldIndex(name), value); }
    bool setReal(QStringView name, double value) { return setReal(fieldIndex(name), value); }
    bool setLogical(QStringView name, bool value) { return setLogical(fieldIndex(name), value); }
    bool setDate(QStringView name, const QDate &value) { return setDate(fieldIndex(name), value); }
    bool setBlank(QStringView name) { return setBlank(fieldIndex(name)); }

private:
    const DbfField *field(int index) const;
    void put(const DbfField &f, const QByteArray &bytes);

    std::shared_ptr<const DbfFieldList> fields_;
    QByteArray raw_;
    QByteArray asRead_;
    quint64 reading_ = 0;
};
