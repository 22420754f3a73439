#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// What the journal of a transfer of compartments says of a target's file before the
// transfer that is being done.
enum class EarlierTarget {
    Unknown, // the transfer begins now: a kept copy found beside the target is stale
    Kept,    // the transfer's interrupted run kept the target's old file
    Absent,  // the target had no file: whatever is there, the interrupted run made
};

// The second name of a kept file: this prefix before the file's own name, beside it.
inline const QString kKeptCopyPrefix = QStringLiteral("~replaced_");

// The files a transfer of compartments replaces, kept under a second name beside them
// ("~replaced_<name>") until the whole transfer is done, so that a transfer that fails
// part-way puts every file back as it was: a replaced file returns whole (its bytes,
// owner and mode), a file the transfer created is removed, and what is no file there
// (a folder, a FIFO another hand put in its place) is left as it stands. Only the
// journal can say that a kept copy found beside a target is the old file of the
// transfer being done; any other is stale and makes way for a fresh one. What is no
// file is never kept as an old one: a transfer cannot write there.
class ReplacedOtdelFiles {
public:
    ReplacedOtdelFiles() = default;
    ~ReplacedOtdelFiles(); // discards what is kept
    ReplacedOtdelFiles(const ReplacedOtdelFiles &) = delete;
    ReplacedOtdelFiles &operator=(const ReplacedOtdelFiles &) = delete;

    // Keeps the file at path before it is written over; false with the message, which
    // names the file, when it could not be kept (and then it must not be written).
    // keptOld tells whether there is an old file to put back.
    bool keep(const QString &path, EarlierTarget earlier, QString *message, bool *keptOld = nullptr);
    // As for a transfer that begins now; a file already kept answers true at once.
    bool keep(const QString &path, QString *message) { return keep(path, EarlierTarget::Unknown, message); }
    // Puts back every file kept; the lines name those that could not be put back.
    QStringList restore();
    // The transfer is done: the kept copies are removed; the lines name those that could
    // not be.
    QStringList discard();
    // The kept copies stay for the journal that names them; this object forgets them.
    void leave() { kept_.clear(); }

    // Removes the stale kept copy beside path, which no journal names (a kill before the
    // journal said what was kept leaves one). A transfer about to begin clears those of
    // all its targets before it keeps any, so that one it cannot begin leaves none behind.
    // False with the message, which names the file, when one cannot be removed.
    bool clearStaleCopy(const QString &path, QString *message);
    // A name beside a target that is no stale copy and stays as it stands: in a range
    // move, where the next transfer's target is the source the transfer before it set
    // aside, that source's kept file, until the journal says that transfer is done.
    void spare(const QString &keptName) { spared_.append(keptName); }
    // Removes a kept copy left beside path by a transfer that is done; the line names it
    // when it could not be removed. What is no file there (a folder) is no kept copy, and
    // stays.
    static QString discardLeftCopy(const QString &path);
    // The same for the kept copy at kept itself, of the file at path.
    static QString removeKeptCopy(const QString &kept, const QString &path);
    // The kept copy's name beside path ("~replaced_<name>"), path taken as it is.
    static QString keptCopyPath(const QString &path);

private:
    struct Kept {
        QString path;   // the file itself, symbolic links resolved
        QString backup; // empty when there was no file
        // The old file's: a target that is still that file was never written over.
        dev_t device = 0;
        ino_t inode = 0;
    };
    QList<Kept> kept_;
    QStringList spared_;
};
