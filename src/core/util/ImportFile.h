#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The largest file an import takes: far above any project's lists, far below what would
// hold the program for minutes.
inline constexpr qint64 kMaxImportFileSize = qint64(64) * 1024 * 1024;

// Why a file a user hands an import is refused before it is read, in the imports' words
// and naming the file: it is not a regular file (a FIFO would wait for a writer), or it is
// larger than kMaxImportFileSize. Empty when it may be read (or does not exist).
QString importFileRefusal(const QString &path);
// Why the bytes read are not text (a NUL byte); empty when they are.
QString importTextRefusal(const QString &path, QByteArrayView bytes);

// The bytes of a text file a user hands an import, read whole. False when the file cannot
// be read; with the refusal's text when it is refused (see importFileRefusal,
// importTextRefusal), or with the reason it could not be read in readError.
bool readImportTextFile(const QString &path, QByteArray &bytes, QString *refusal = nullptr,
                        QString *readError = nullptr);
