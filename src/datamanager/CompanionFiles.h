#pragma once

#include "core/record/CompartmentFiles.h"

#include <QString>

class ReplacedOtdelFiles;

// A compartment lies in its data file and up to three companion files beside it, named
// by the same path rule with their own extensions; each is a headerless file of
// fixed-size records holding the compartment number at a fixed offset. Beyond that
// number the companions are opaque: they are copied, moved and deleted whole.
struct OtdelFileKind {
    const char *extension;
    int recordSize;
    int otdOffset; // the u16 compartment number in every record
};

inline constexpr OtdelFileKind kOtdelYrd{"yrd", 700, 1};
inline constexpr OtdelFileKind kOtdelYrs{"yrs", 500, 10};
inline constexpr OtdelFileKind kOtdelYrg{"yrg", 3000, 2};
inline constexpr OtdelFileKind kOtdelYrdz{"yrdz", 100000, 0};
// In the order every operation handles them.
inline constexpr OtdelFileKind kOtdelFileKinds[] = {kOtdelYrd, kOtdelYrs, kOtdelYrg, kOtdelYrdz};

QString OtdelKindPath(const QString &projectDir, int otdel, const OtdelFileKind &kind);

// The sentence for a data or companion file that could not be read, naming it with the
// reason: "cannot be opened" (also for no regular file, or one too large), or "cannot be
// read" when reading it failed.
QString otdelKindReadFailureText(const QString &path, OtdelReadFailure failure, const QString &reason);

// True when the compartment's file of the kind exists and holds at least one whole
// record. A file that cannot be read (also one that is no regular file, which is not
// waited on) answers false with the message naming it and the reason; the message is
// empty otherwise, so that the caller can tell such a file from a missing one.
bool OtdelKindHasRecords(const QString &projectDir, int otdel, const OtdelFileKind &kind, QString *message);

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

// The file copied byte for byte over any file at destination, through a temporary file
// and a rename, and read back; false with the message when anything fails.
bool copyFileWhole(const QString &source, const QString &destination, QString *message);

// True when the file of the kind is absent afterwards.
bool DeleteOtdelKind(const QString &projectDir, int otdel, const OtdelFileKind &kind);

// Nothing but "." and "..".
bool DirectoryIsEmpty(const QString &path);

// The forestry section (GTU) of the compartment's first record; 0 when the file is
// missing, empty or unreadable.
quint8 GetGtuByOtdel(const QString &projectDir, int otdel);

// The compartment number a typed text stands for ("05" and "5" are one compartment);
// 0 for a text that is not a number.
int otdelNumber(const QString &text);
