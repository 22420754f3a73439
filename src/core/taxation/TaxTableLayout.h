#pragma once

#include <QString>
#include <QStringList>

// What the file of one taxation table holds: its name in the program folder, the fields
// the look-ups read, the ones without which the file is useless, and the ones that must
// read as numbers; and what the messages call the table.
struct TaxTableLayout {
    QString fileName;
    QStringList fields;
    QStringList requiredFields;
    QStringList integerFields;
    QStringList realFields;
    QString title; // "таблица на растежа"
};
