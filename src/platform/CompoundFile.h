#pragma once

#include <QByteArray>
#include <QString>

// A compound document (the container of Office 97-2003 files) holding one stream, as
// a workbook is held in an ".xls" file: 512-byte sectors, the stream in the regular
// sectors (a shorter stream is padded to the 4,096 bytes below which a reader looks
// for it in the mini stream), then the directory, the allocation table and, for a
// stream of more than about 6.8 MB, the further sectors that list the table's sectors.
QByteArray compoundFileWithStream(const QString &streamName, QByteArray stream);
