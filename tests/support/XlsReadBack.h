#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// An ".xls" file as an independent reader sees it: Debian's xlrd, run by the system's
// Python. Cells are xlrd's: kind 0 empty, 1 text, 2 number; value a QString or a double;
// format the number format code of the cell ("General", "0.0" …).
struct XlsCell {
    int kind = 0;
    QVariant value;
    QString format;
};

struct XlsReadBack {
    bool opened = false;
    QString error; // what xlrd said when it refused the file
    QList<QList<XlsCell>> rows;
};

XlsReadBack readXlsWithXlrd(const QString &path);
