#pragma once

#include "core/record/SubcompartmentRecord.h"
#include "platform/FileRead.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// The files of a compartment: its data file of TPodotdelRec records and the companion
// files beside it, all kept in the subfolder numbered compartment div 40 of the project
// folder. Their names, paths, the one way they are opened, their record checks, the
// sentences for a file that cannot be read, and their deletion all live here.

inline constexpr int kMaxOtdel = 9999;
inline constexpr int kOtdelsPerFolder = 40;
inline constexpr int kMaxOtdelFolder = kMaxOtdel / kOtdelsPerFolder; // 249
// The editor's sorted insert rewrites a file from a buffer of this many records.
inline constexpr int kMaxPodotdelsPerOtdel = 301;

// A compartment lies in its data file and up to three companion files beside it, named
// by the same path rule with their own extensions; each is a headerless file of
// fixed-size records holding the compartment number at a fixed offset. Beyond that
// number the companions are opaque: they are copied, moved and deleted whole.
struct OtdelFileKind {
    const char *extension;
    int recordSize;
    int otdOffset; // the u16 compartment number in every record
};

inline constexpr OtdelFileKind kOtdelYrd{"yrd", kPodotdelRecSize, 1};
inline constexpr OtdelFileKind kOtdelYrs{"yrs", 500, 10};
inline constexpr OtdelFileKind kOtdelYrg{"yrg", 3000, 2};
inline constexpr OtdelFileKind kOtdelYrdz{"yrdz", 100000, 0};
// In the order every operation handles them: the data file first.
inline constexpr OtdelFileKind kOtdelFileKinds[] = {kOtdelYrd, kOtdelYrs, kOtdelYrg, kOtdelYrdz};

// "<project>/<otdel div 40>/<otdel>.<extension>"; an existing file whose name differs
// only in letter case (copied from Windows) is answered instead.
QString OtdelFilePath(const QString &projectDir, int otdel,
                      const QString &extension = QString::fromLatin1(kOtdelYrd.extension));
// The same for the compartment's file of the kind.
QString OtdelKindPath(const QString &projectDir, int otdel, const OtdelFileKind &kind);

bool IsValidOtdel(uint16_t number);

// True when the compartment's data file exists and holds at least one whole record.
// Only the size is looked at; the file is opened read-only, so a project on read-only
// media still has data. Something under the name that cannot be read (no regular file,
// a link loop, no permission) has none, and passed, when given, gets the sentence that
// names it with its reason.
bool OtdelFileHasData(const QString &projectDir, uint16_t otdel, QString *passed = nullptr);

// The nearest compartment after `from` (before it, when not ascending) with data, or 0.
// A compartment's file is looked for by its name first; a folder is listed at most
// once, for the names that differ in letter case. Each compartment passed over because
// its file cannot be read is named in passed, when given.
uint16_t AdjacentOtdelWithData(const QString &projectDir, uint16_t from, bool ascending,
                               QStringList *passed = nullptr);

// What a command that moves through the compartments says of one it passed over:
// "Пропуснат е отдел <n>: файлът <path> не може да бъде прочетен (<reason>)."
QString passedOtdelText(int otdel, const QString &path, const QString &reason);

// The lowest / highest compartment 1..9999 with data; 0 when there is none. They bound
// the loops over the project, so a file too large to be read counts here, for the loop
// to name it; the has-data test and the moves between compartments pass it over.
uint16_t GetFirstOtdel(const QString &projectDir);
uint16_t GetLastOtdel(const QString &projectDir);

// Existing data files of compartments 0..9999, empty ones included.
int CountOtdelFiles(const QString &projectDir);

struct OtdelFileEntry {
    uint16_t otdel;
    QString path;
};
// The existing data files of compartments 0..9999 (empty ones included) in ascending
// compartment order, found with one listing per existing folder: cheaper than looking
// up each of 10,000 compartments for a loop over the whole project. Another extension
// lists the compartments' companion files instead.
QList<OtdelFileEntry> listOtdelFiles(const QString &projectDir,
                                     const QString &extension = QString::fromLatin1(kOtdelYrd.extension));
struct OtdelFileLists {
    QList<OtdelFileEntry> data;       // ".yrd"
    QList<OtdelFileEntry> calipering; // ".yrdz"
};
// Both kinds from one listing of each folder, as the search's load reads both.
// dataListed, when given, sees the data files listed so far after each folder, so that
// a reader can start on the first folders while the others are listed.
OtdelFileLists listOtdelAndCaliperingFiles(const QString &projectDir,
                                           const std::function<void(const QList<OtdelFileEntry> &)> &dataListed = {});

// Every whole record of a data file, opened read-only. Bytes past the last whole record
// are left alone. A missing file reads as no records. False with an error text when the
// file exists but cannot be read, or is no regular file.
bool readOtdelRecords(const QString &path, QList<TPodotdelRec> &records, QString *error = nullptr);

// Replaces the whole file through the checked file replacement, creating the folder
// when it is missing. False with a message that names the file and the reason.
bool writeOtdelRecords(const QString &path, const QList<TPodotdelRec> &records, QString *error = nullptr);

// A data file whole: its records and the bytes after the last whole record, which a
// rewrite of the records carries over unchanged. Contents read from the file keep the
// bytes it held then (no bytes when it was missing): their rewrite replaces the file only
// while it still holds them, so that another program's write since the read is kept.
// Contents made anew have nothing to compare and replace whatever is there.
struct OtdelFileContents {
    QList<TPodotdelRec> records;
    QByteArray tail;
    std::optional<QByteArray> read;
};

// How a data file is opened for a read: only to read it, or for writing as well, which
// a file that is read-only or that another program holds refuses.
enum class OtdelFileOpen { ReadOnly, ReadWrite };
// Where a read failed: the file could not be opened, it is no regular file (a FIFO or a
// device under a data file's name), it is larger than any data file can be, or it could
// not be read through.
enum class OtdelReadFailure { None, Open, NotRegular, TooLarge, Read };

// A compartment holds at most 301 records of 700 bytes; a larger file is refused before
// anything is sized from it, with the same limit the single-file viewer has always had.
inline constexpr qint64 kMaxOtdelFileSize = kMaxReadFileSize;

// A data file opened to be read, by the one way every reader opens one: without waiting
// (a FIFO under a data file's name is refused, not waited on) and only when it is a
// regular file of at most kMaxOtdelFileSize bytes. fd is the open file (the caller
// closes it) and size its size; on a failure fd is -1, failure says where and error
// holds the reason to show. A missing file is no failure: fd -1 and missing.
struct OpenedOtdelFile {
    int fd = -1;
    qint64 size = 0;
    bool missing = false;
    OtdelReadFailure failure = OtdelReadFailure::None;
    QString error;
};
OpenedOtdelFile openOtdelFileToRead(const QString &path, OtdelFileOpen mode = OtdelFileOpen::ReadOnly);

// The sentence a reader that goes on with the other files says of one it refused
// (no regular file, or too large); empty for other failures.
QString skippedOtdelFileText(const QString &path, OtdelReadFailure failure);
// The sentence for any failed read, naming the file: the skipped file's sentence, or that
// the file could not be opened or read, with the reason.
QString otdelFileReadFailureText(const QString &path, OtdelReadFailure failure, const QString &reason);

// What a run that stops at a data file it cannot read says after "at compartment n: ":
// the file could not be opened (a failed open) or read (any other failure), with the reason.
QString otdelFileStopReason(const QString &path, OtdelReadFailure failure, const QString &reason);

// The sentence for a data or companion file that could not be read, naming it with the
// reason: "cannot be opened" (also for no regular file, or one too large), or "cannot be
// read" when reading it failed.
QString otdelKindReadFailureText(const QString &path, OtdelReadFailure failure, const QString &reason);

// The readers open, stat, read and close each file once. A missing file reads as no
// records; false, with the system's reason in error and the stage in failure, when the
// file exists but cannot be opened or read, or is no regular file.
bool readOtdelFile(const QString &path, OtdelFileContents &contents, QString *error = nullptr,
                   OtdelFileOpen open = OtdelFileOpen::ReadOnly, OtdelReadFailure *failure = nullptr);
// The same as the file's bytes, the tail included.
bool readOtdelBytes(const QString &path, QByteArray &bytes, QString *error = nullptr,
                    OtdelFileOpen open = OtdelFileOpen::ReadOnly, OtdelReadFailure *failure = nullptr);
// The contents written through the checked file replacement (see writeOtdelRecords);
// contents that were read are refused, with the file named, when the file no longer
// holds what was read right before the new file takes its place.
bool writeOtdelFile(const QString &path, const OtdelFileContents &contents, QString *error = nullptr);

// True when the compartment's file of the kind exists and holds at least one whole
// record. A file that cannot be read (also one that is no regular file, which is not
// waited on) answers false with the message naming it and the reason; the message is
// empty otherwise, so that the caller can tell such a file from a missing one.
bool OtdelKindHasRecords(const QString &projectDir, int otdel, const OtdelFileKind &kind, QString *message);

// A file of any kind whole, opened as every data file is: a FIFO or a device under its
// name is refused, not waited on. A missing file reads as empty. False, with the
// sentence of otdelKindReadFailureText in message when given, when it cannot be read.
bool readOtdelKindFile(const QString &path, QByteArray &bytes, QString *message);

// True when the compartment's file of the kind is absent afterwards.
bool DeleteOtdelKind(const QString &projectDir, int otdel, const OtdelFileKind &kind);
