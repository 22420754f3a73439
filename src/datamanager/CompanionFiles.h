#pragma once

#include "core/record/CompartmentFiles.h"

#include <QString>

class ReplacedOtdelFiles;

// What the data manager does with a compartment's files beyond finding and reading them
// (which core/record/CompartmentFiles answers for every kind): copying them between
// compartments and projects.

// Copies the file of the kind from compartment src to dst (also into another project
// folder), writing dst's number into every record. The new file replaces any old one
// through a temporary file and a rename and is read back before the answer is true;
// the old one stays when anything fails. A source that is not 1..9999 or has no file
// is "nothing to copy". With replaced, the destination is kept there before it is
// written over.
enum class OtdelCopyResult { Copied, NothingToCopy, Failed };
OtdelCopyResult CopyOtdelKind(const QString &projectDir, int src, int dst, const OtdelFileKind &kind,
                              QString *message, const QString &targetDir = {},
                              ReplacedOtdelFiles *replaced = nullptr);

// What a copy of the kind's file to compartment dst holds: its whole records, each
// carrying dst's number.
QByteArray otdelKindCopyBytes(QByteArray bytes, const OtdelFileKind &kind, int dst);

// The file copied byte for byte over any file at destination, through a temporary file
// and a rename, and read back; false with the message when anything fails.
bool copyFileWhole(const QString &source, const QString &destination, QString *message);

// Nothing but "." and "..".
bool DirectoryIsEmpty(const QString &path);

// The forestry section (GTU) of the compartment's first record; 0 when the file is
// missing, empty or unreadable.
quint8 GetGtuByOtdel(const QString &projectDir, int otdel);

// The compartment number a typed text stands for ("05" and "5" are one compartment);
// 0 for a text that is not a number.
int otdelNumber(const QString &text);
