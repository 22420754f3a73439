#include "datamanager/CompartmentOperations.h"

#include "core/app/AppState.h"
#include "core/batch/BatchRun.h"
#include "core/record/CompartmentFiles.h"
#include "core/util/ElapsedTime.h"
#include "core/project/ProjectTables.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/project/ProjectLeftovers.h"
#include "datamanager/CompanionFiles.h"
#include "datamanager/CompartmentOperationMessages.h"
#include "datamanager/ReplacedOtdelFiles.h"
#include "datamanager/TransferJournal.h"
#include "platform/DbfTable.h"
#include "platform/FileErrors.h"
#include "platform/FileRead.h"
#include "platform/FileReplace.h"
#include "platform/IniFile.h"
#include "platform/TableRewrite.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

namespace {

const QString kRangeCaption = QStringLiteral("Преместване на ГРУПА отдели");
const QString kToProjectCaption = QStringLiteral("Копиране на отдели в съществуващ проект");

// A copy or a move of compartments changes up to four files per compartment and three
// side tables, which no single rename can change together. So the operation is planned
// first and written to a journal in the project folder, and every step after that can
// be done again without harm: a run that is killed at any moment is completed from the
// journal (the next time the data manager starts or a copy or move is asked for), and
// never leaves side-table rows that name compartments without data.
//
// Files: the transfers are done in the planned order. Before the journal says that a
// transfer is begun, the target's files it will write over are kept aside under their
// kept names (the journal says which; the others had no file), and whatever lies under
// the kept names of a move's source is cleared away: nothing names it, so it is stale.
// Then the transfer's files are copied; then a move's source files are set aside under
// their kept names, all or none, and their folder synced; then the journal is told that
// the transfer is done (and, in the same write, which files the next one keeps); only
// then do the kept copies go, the target's old files and the source's. So while the
// journal says a transfer is begun, a source file under its kept name that holds what
// the target's copy holds was set aside by that transfer, once every copy was written:
// the transfer is finished, and undone only when every file of the source can first be
// put back under its own name. What of the source is not aside is copied again, which
// writes the same bytes over a copy already made. One that cannot be done is undone: the
// source's files go back, the kept target files go back and the ones its runs created
// are removed; when any of that fails, the journal keeps the transfer for later and the
// user is told what is where.
// An operation with no transfer done is undone whole (and its journal removed).
// The old files of the targets done before are gone, so a range move the user runs that
// fails part-way ends with the transfers done before the one that failed, their
// side-table rows following them at once; when those rows cannot be written, or the run
// is killed meanwhile, the journal keeps the whole range the user asked for, and a later
// start finishes all of it. A completion that fails keeps the whole plan too.
// Side tables: the rows of the transfers done are written whole into new tables beside
// the old ones and synced, then the journal says they are ready, then each is renamed
// over its table, only while the table holds the bytes its new rows were made from. A
// completion prepares the tables left again.

void logWhenAny(const QString &line)
{
    if (messageLog().hasLines())
        messageLog().addLine(line);
}

// Lines for the message window of a range move, each once: the journal remembers them,
// so that the report at the end leaves them out.
void logLines(TransferJournal &journal, const QStringList &lines)
{
    for (const QString &line : lines) {
        messageLog().addLine(line);
        journal.logged.append(line);
    }
}

QByteArray nameOf(const QString &path)
{
    return QFile::encodeName(path);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The source's kinds a move sets aside and deletes: those it copied, so that a file that
// came under the source's name after the plan was made is never deleted unseen.
QList<int> kindsSetAside(const Transfer &t)
{
    QList<int> kinds;
    for (int k : t.deleteKinds) {
        if (t.copyKinds.contains(k))
            kinds.append(k);
    }
    return kinds;
}

QString sourcePath(const TransferJournal &journal, const Transfer &t, int k)
{
    return OtdelKindPath(journal.projectDir, t.src, kOtdelFileKinds[k]);
}

QString sourceKeptPath(const TransferJournal &journal, const Transfer &t, int k)
{
    return ReplacedOtdelFiles::keptCopyPath(sourcePath(journal, t, k));
}

// What stands under a name that was to be free, in the shared words.
QString occupantReason(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return fileErrorReason(EISDIR);
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return fileErrorReason(EEXIST);
    return notRegularFileReason();
}

QString keptNameTakenText(const QString &source, const QString &kept, const QString &reason)
{
    return QStringLiteral("Файл %1 не може да бъде изтрит: мястото, където се премества до изтриването, е заето от %2 (%3)")
        .arg(shown(source), shown(kept), reason);
}

// Before the journal says a move's transfer is begun, its source's kept names are made
// free: what is there (a copy an interrupted operation of another time left, or another
// name of the source's own file, which a rename onto it would leave in place) is stale.
// False with the message when one cannot be cleared (a folder); the others are cleared
// all the same.
bool clearSourceKeptNames(const TransferJournal &journal, const Transfer &t, QString *message)
{
    bool cleared = true;
    for (int k : kindsSetAside(t)) {
        const QString kept = sourceKeptPath(journal, t, k);
        struct stat st {};
        if (::lstat(nameOf(kept).constData(), &st) != 0 || ::unlink(nameOf(kept).constData()) == 0)
            continue;
        if (message && cleared)
            *message = keptNameTakenText(sourcePath(journal, t, k), kept, fileErrorReason(errno));
        cleared = false;
    }
    return cleared;
}

// Keeps aside the target's files that the transfer will write over. A transfer that
// the journal says was begun keeps what its interrupted run kept, and takes what that
// run created for no old file; one that begins now first clears every stale copy beside
// its targets and under its source's kept names, so that when a target cannot be kept
// (a FIFO at its name) none is left behind.
bool prepareTransfer(const TransferJournal &journal, const Transfer &t, bool begun, ReplacedOtdelFiles &replaced,
                     QList<int> *keptKinds, QString *message)
{
    keptKinds->clear();
    if (!begun) {
        // Every stale copy goes, also where one cannot: what a kill left beside a target
        // before the journal named it must not outlive a transfer that does not begin.
        bool cleared = clearSourceKeptNames(journal, t, message);
        for (int k : t.copyKinds) {
            const QString target = OtdelKindPath(journal.projectDir, t.dst, kOtdelFileKinds[k]);
            if (!replaced.clearStaleCopy(target, cleared ? message : nullptr))
                cleared = false;
        }
        if (!cleared)
            return false;
    }
    for (int k : t.copyKinds) {
        const EarlierTarget earlier = !begun                          ? EarlierTarget::Unknown
                                      : journal.keptKinds.contains(k) ? EarlierTarget::Kept
                                                                      : EarlierTarget::Absent;
        bool old = false;
        if (!replaced.keep(OtdelKindPath(journal.projectDir, t.dst, kOtdelFileKinds[k]), earlier, message, &old))
            return false;
        if (old)
            keptKinds->append(k);
    }
    return true;
}

// The source's file of the kind under its kept name, holding what the transfer's copy
// of it holds: set aside by a run of this transfer, after every copy was written.
bool setAsideByTheTransfer(const TransferJournal &journal, const Transfer &t, int k)
{
    const QString kept = sourceKeptPath(journal, t, k);
    struct stat st {};
    if (::lstat(nameOf(kept).constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return false;
    QByteArray aside;
    QByteArray copy;
    return readOtdelKindFile(kept, aside, nullptr)
           && readOtdelKindFile(OtdelKindPath(journal.projectDir, t.dst, kOtdelFileKinds[k]), copy, nullptr)
           && otdelKindCopyBytes(aside, kOtdelFileKinds[k], t.dst) == copy;
}

// Where the source of a move the journal says was begun stands.
struct SourceState {
    QList<int> aside;  // kinds an interrupted run set aside, after they were copied
    bool lost = false; // a file is gone, neither under its name nor aside, while the target
                       // has one (an older build deleted before its journal said so)
    // The target holds the only copy of what is aside or gone: the transfer is never
    // undone unless all of it comes back.
    bool deletionBegun() const { return lost || !aside.isEmpty(); }
};

SourceState sourceState(const TransferJournal &journal, const Transfer &t)
{
    SourceState state;
    for (int k : kindsSetAside(t)) {
        if (setAsideByTheTransfer(journal, t, k)) {
            state.aside.append(k);
            continue;
        }
        struct stat st {};
        if (::lstat(nameOf(sourcePath(journal, t, k)).constData(), &st) != 0 && errno == ENOENT
            && ::lstat(nameOf(OtdelKindPath(journal.projectDir, t.dst, kOtdelFileKinds[k])).constData(), &st) == 0)
            state.lost = true;
    }
    return state;
}

// How a move's source went.
enum class SourceAside {
    SetAside, // every file of the source is under its kept name, and that is on the disk
    AtHome,   // every file is under its own name, as before the transfer
    Split,    // some are aside and cannot be put back, or gone: the move cannot be undone
};

// A move's source goes aside whole or not at all: its files are renamed to their kept
// names, which nothing else holds, and when one cannot be (a folder the user may not
// write, another owner's file in a shared folder, something under its kept name), those
// aside, also by an interrupted run, go back. What stands under a source's name that is
// no file (a folder, a FIFO) was put there by another hand and is left alone. The folder
// is synced, so that the disk holds what the journal is told next. message names the
// file and the reason, and what could not be put back.
SourceAside setSourceAside(const TransferJournal &journal, const Transfer &t, const SourceState &before,
                           QString *message)
{
    const QList<int> kinds = kindsSetAside(t);
    QList<int> aside = before.aside;
    QString failure;
    for (int k : kinds) {
        if (aside.contains(k))
            continue;
        const QString source = sourcePath(journal, t, k);
        const QString kept = sourceKeptPath(journal, t, k);
        struct stat st {};
        if (::lstat(nameOf(source).constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        if (::lstat(nameOf(kept).constData(), &st) == 0) {
            failure = keptNameTakenText(source, kept, occupantReason(st));
            break;
        }
        if (::rename(nameOf(source).constData(), nameOf(kept).constData()) != 0) {
            failure = QStringLiteral("Файл %1 не може да бъде изтрит (%2)").arg(shown(source), fileErrorReason(errno));
            break;
        }
        aside.append(k);
    }
    const QString folder = QFileInfo(OtdelKindPath(journal.projectDir, t.src, kOtdelYrd)).path();
    if (failure.isEmpty()) {
        QString reason;
        if (aside.isEmpty() || syncFileToDisk(folder, &reason))
            return SourceAside::SetAside;
        *message = fileWriteFailureText(folder, reason);
        return SourceAside::Split;
    }
    QStringList lines{failure};
    for (auto it = aside.crbegin(); it != aside.crend(); ++it) {
        const QString source = sourcePath(journal, t, *it);
        const QString kept = sourceKeptPath(journal, t, *it);
        struct stat st {};
        if (::lstat(nameOf(source).constData(), &st) == 0)
            lines.append(QStringLiteral("Файл %1 не може да бъде възстановен от %2: мястото му е заето (%3)")
                             .arg(shown(source), shown(kept), occupantReason(st)));
        else if (::rename(nameOf(kept).constData(), nameOf(source).constData()) != 0)
            lines.append(QStringLiteral("Файл %1 не може да бъде възстановен от %2 (%3)")
                             .arg(shown(source), shown(kept), fileErrorReason(errno)));
    }
    if (!aside.isEmpty())
        syncFileToDisk(folder);
    *message = lines.join(QLatin1Char('\n'));
    return lines.size() == 1 && !before.lost ? SourceAside::AtHome : SourceAside::Split;
}

// The source's kept copies of a transfer the journal says is done; the lines name those
// that could not be removed.
QStringList discardSourceAside(const TransferJournal &journal, const Transfer &t)
{
    QStringList failures;
    for (int k : kindsSetAside(t)) {
        if (const QString failure = ReplacedOtdelFiles::removeKeptCopy(sourceKeptPath(journal, t, k), sourcePath(journal, t, k));
            !failure.isEmpty())
            failures.append(failure);
    }
    return failures;
}

// What a move that could not set its source aside, nor put it back, leaves, and where.
QString sourceLeftText(const TransferJournal &journal, const Transfer &t)
{
    QStringList left;
    for (int k : kindsSetAside(t)) {
        for (const QString &path : {sourcePath(journal, t, k), sourceKeptPath(journal, t, k)}) {
            struct stat st {};
            if (::lstat(nameOf(path).constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
                left.append(shown(path));
        }
    }
    return QStringLiteral("Отдел %1 е записан във %2, но файловете на отдел %1 остават: %3")
        .arg(t.src)
        .arg(t.dst)
        .arg(left.join(QStringLiteral(", ")));
}

// The files of the transfers not yet done. A transfer is done when its target's files are
// written and, for a move, its source's files are aside. One that cannot be done stops
// the run: its source's files go back, every file it replaced is put back and the ones it
// created are removed, so that its target and its source stay as they were; the journal
// then keeps the transfers left for a later run, or goes when none was done. When a file
// cannot be put back, or the move's source is aside and cannot return (its target then
// holds the only whole copy of it), the journal keeps the transfer as begun, so that a
// later run finishes or undoes it.
bool transferFiles(TransferJournal &journal, QString *failure)
{
    ProgressSink &progress = progressSink();
    auto replaced = std::make_unique<ReplacedOtdelFiles>();
    bool targetsKept = false; // replaced holds the targets of the transfer, and the journal says so
    while (journal.done < journal.plan.size()) {
        const Transfer &t = journal.plan[journal.done];
        const bool begun = !targetsKept && journal.started == journal.done;
        QString message;
        // Every target of the transfer is in replaced, to be put back when it fails.
        bool allKept = targetsKept;
        if (!targetsKept) {
            QList<int> kinds;
            allKept = prepareTransfer(journal, t, begun, *replaced, &kinds, &message);
            if (allKept && !begun) {
                // Nothing is written over before the journal knows what was kept.
                journal.started = journal.done;
                journal.keptKinds = kinds;
                if (!journal.write(&message))
                    journal.started = -1;
            }
        }
        const SourceState source = begun && !t.deleteKinds.isEmpty() ? sourceState(journal, t) : SourceState{};
        if (message.isEmpty()) {
            for (int k : t.copyKinds) {
                // What is aside was copied before; the rest is copied again (a source
                // file that is gone has nothing to copy).
                if (source.aside.contains(k))
                    continue;
                const OtdelFileKind &kind = kOtdelFileKinds[k];
                if (CopyOtdelKind(journal.projectDir, t.src, t.dst, kind, &message, {}, replaced.get())
                    == OtdelCopyResult::Failed)
                    break;
                message.clear();
            }
        }
        const bool copied = message.isEmpty();
        // A transfer whose source an interrupted run set aside, and whose targets cannot be
        // taken up now, stays as it is for a later run.
        const SourceAside aside = !copied                    ? (source.deletionBegun() ? SourceAside::Split : SourceAside::AtHome)
                                  : t.deleteKinds.isEmpty() ? SourceAside::SetAside
                                                            : setSourceAside(journal, t, source, &message);
        if (!copied || aside != SourceAside::SetAside) {
            const QString undeleted = journal.range ? QStringLiteral("Oтдел %1 не може да бъде изтрит!").arg(t.src) // the system's Latin "O"
                                                    : QStringLiteral("Отдел %1 не може да бъде изтрит!").arg(t.src);
            QStringList lines = message.split(QLatin1Char('\n'));
            if (journal.range) {
                if (copied)
                    logLines(journal, {undeleted});
                logLines(journal, lines);
            } else if (copied) {
                lines.prepend(undeleted);
            }
            if (aside == SourceAside::Split) {
                // The target holds the only whole copy of what of the source is aside: it
                // stays, and so does the journal, until a later run finishes the move.
                lines.append(sourceLeftText(journal, t));
                replaced->leave();
                *failure = lines.join(QLatin1Char('\n'));
                return false;
            }
            const QStringList notRestored = replaced->restore();
            if (journal.range)
                logLines(journal, {QStringLiteral("Отдел %1 не е преместен във %2!").arg(t.src).arg(t.dst)});
            *failure = QStringList(lines + notRestored).join(QLatin1Char('\n'));
            // A target an earlier run wrote over and this one could not keep is not back:
            // the journal still says what that run kept.
            if (notRestored.isEmpty() && (allKept || !begun)) {
                journal.started = -1;
                journal.keptKinds.clear();
                if (journal.done == 0)
                    journal.remove();
                else
                    journal.write(nullptr);
            }
            return false;
        }
        if (journal.range)
            messageLog().addLine(QStringLiteral("Преместване на отдел %1 във %2").arg(t.src).arg(t.dst));
        // The next transfer's targets are kept before the journal says this one is done,
        // so that one write says both; a target that cannot be kept is tried again, and
        // said, when that transfer begins.
        const int started = journal.started;
        const QList<int> keptKinds = journal.keptKinds;
        ++journal.done;
        auto next = std::make_unique<ReplacedOtdelFiles>();
        for (int k : kindsSetAside(t))
            next->spare(sourceKeptPath(journal, t, k));
        journal.started = -1;
        journal.keptKinds.clear();
        targetsKept = false;
        if (journal.done < journal.plan.size()) {
            QList<int> kinds;
            if (prepareTransfer(journal, journal.plan[journal.done], false, *next, &kinds, nullptr)) {
                journal.started = journal.done;
                journal.keptKinds = kinds;
                targetsKept = true;
            } else {
                next->restore();
            }
        }
        if (!journal.write(&message)) {
            // The journal still says this transfer is begun, with its kept files.
            --journal.done;
            journal.started = started;
            journal.keptKinds = keptKinds;
            next->restore();
            replaced->leave();
            *failure = message;
            return false;
        }
        // The transfer is done only once its kept copies are gone; the journal stays
        // until a later run removes those that cannot be now.
        if (const QStringList left = replaced->discard() + discardSourceAside(journal, journal.plan[journal.done - 1]);
            !left.isEmpty()) {
            next->leave();
            *failure = left.join(QLatin1Char('\n'));
            return false;
        }
        replaced = std::move(next);
        progress.setProgress(journal.done);
        progress.processEvents();
    }
    return true;
}

// The kept copies that a kill between a transfer's end and their removal left behind;
// the lines name those that cannot be removed.
QStringList discardCopiesOfTransfersDone(const TransferJournal &journal)
{
    QStringList failures;
    for (int i = 0; i < journal.done; ++i) {
        const Transfer &t = journal.plan[i];
        for (int k : t.copyKinds) {
            if (const QString failure =
                    ReplacedOtdelFiles::discardLeftCopy(OtdelKindPath(journal.projectDir, t.dst, kOtdelFileKinds[k]));
                !failure.isEmpty())
                failures.append(failure);
        }
        failures += discardSourceAside(journal, t);
    }
    return failures;
}

// The side table's rows as the transfers done leave them (all of the plan, or those a
// range move that stopped ends with): a move gives each moved compartment's rows the new
// number, a copy replaces the target's rows by copies of the source's. read takes the
// table's bytes the rows were taken from, which its replacement is then checked against.
bool fillPreparedTable(const TransferJournal &journal, const QString &name, const QString &prepared, QString *error,
                       QByteArray *read)
{
    DbfTable old;
    const QString path = projectFilePath(journal.projectDir, name);
    if (!old.open(path, DbfTable::Mode::ReadOnly)) {
        *error = old.errorString();
        return false;
    }
    // The rows carried are the file's as it is now, whatever the stamp of a table already
    // open on it says of what it read before.
    QList<DbfRow> rows;
    bool taken = false;
    for (int attempt = 0; attempt < 5 && !taken; ++attempt) {
        QString reason;
        if (!readRegularFile(path, *read, &reason)) {
            *error = fileOpenFailureText(path, reason);
            return false;
        }
        taken = old.liveRowsAsIn(*read, rows);
    }
    if (!taken) {
        *error = DbfTable::changedOutsideText(path);
        return false;
    }
    DbfFieldList fields = old.fields();
    for (DbfField &field : fields) {
        if (field.type == 'I')
            field = DbfField::integer(field.name);
    }
    DbfTable fresh;
    if (!fresh.create(prepared, fields)) {
        *error = fresh.errorString();
        return false;
    }
    const QList<Transfer> transfers = journal.plan.mid(journal.rowsDone, journal.done - journal.rowsDone);
    QHash<int, int> renumber;
    for (const Transfer &t : transfers)
        renumber.insert(t.src, t.dst);
    const int otdField = old.fieldIndex(u"OTD");
    const int freshOtd = fresh.fieldIndex(u"OTD");
    QHash<int, QList<DbfRow>> copies;
    bool written = true;
    for (const DbfRow &row : rows) {
        if (!written)
            break;
        const int otd = int(row.integer(otdField));
        DbfRow carried = carriedRow(fresh, old, row);
        if (journal.move) {
            // Each row is looked at once, so numbers moved onto numbers of the map are
            // not moved again.
            const auto found = renumber.constFind(otd);
            if (found != renumber.constEnd())
                carried.setInteger(freshOtd, found.value());
        } else {
            for (const Transfer &t : transfers) {
                if (otd == t.src)
                    copies[t.dst].append(carried);
            }
            if (std::any_of(transfers.begin(), transfers.end(), [otd](const Transfer &t) { return t.dst == otd; }))
                continue;
        }
        written = fresh.append(carried) >= 0;
        progressSink().processEvents();
    }
    for (const Transfer &t : transfers) {
        for (DbfRow row : copies.value(t.dst)) {
            if (!written)
                break;
            row.setInteger(freshOtd, t.dst);
            written = fresh.append(row) >= 0;
            progressSink().processEvents();
        }
    }
    if (!written) {
        *error = fresh.errorString();
        return false;
    }
    fresh.close();
    QString reason;
    if (!syncFileToDisk(prepared, &reason)) {
        *error = fileWriteFailureText(prepared, reason);
        return false;
    }
    return true;
}

// The prepared table is this program's own: a failure to write it is said of the table.
bool writePreparedTable(const TransferJournal &journal, const QString &name, const QString &prepared, QString *error,
                        QByteArray *read)
{
    if (fillPreparedTable(journal, name, prepared, error, read))
        return true;
    const QString table = projectFilePath(journal.projectDir, name);
    error->replace(QDir::toNativeSeparators(prepared), QDir::toNativeSeparators(table));
    return false;
}

// The side-table rows of the transfers done, after their files: all tables written
// first, then put in place. The journal stays for the caller to end.
bool putSideRowsInPlace(TransferJournal &journal, QString *failure, const std::function<void(int)> &beforeTable = {})
{
    if (!journal.tablesReady && journal.rowsDone == journal.done)
        return true;
    // The bytes each prepared table was made from, in this run.
    QHash<QString, QByteArray> readFrom;
    if (!journal.tablesReady) {
        int step = 0;
        for (const QString &name : kOtdelSideTables) {
            const QString prepared = preparedTablePath(journal.projectDir, name);
            QFile::remove(prepared);
            if (beforeTable)
                beforeTable(++step);
            if (!QFileInfo::exists(projectFilePath(journal.projectDir, name)))
                continue;
            if (!writePreparedTable(journal, name, prepared, failure, &readFrom[name])) {
                for (const QString &other : kOtdelSideTables)
                    QFile::remove(preparedTablePath(journal.projectDir, other));
                return false;
            }
        }
        journal.tablesReady = true;
        if (!journal.write(failure)) {
            for (const QString &name : kOtdelSideTables)
                QFile::remove(preparedTablePath(journal.projectDir, name));
            journal.tablesReady = false;
            return false;
        }
    }
    for (const QString &name : kOtdelSideTables) {
        const QString prepared = preparedTablePath(journal.projectDir, name);
        const QString path = projectFilePath(journal.projectDir, name);
        // A table already renamed has no prepared file left.
        if (!QFileInfo::exists(prepared))
            continue;
        // Prepared by a run that was cut short: the table may have been written since (by
        // another program, or by the user before the completion), and the prepared file
        // may be one that run was still writing. Only which tables are left to put in
        // place is taken from it; their rows are prepared again from the tables as they
        // are now, which the plan alone says what to do with.
        if (!readFrom.contains(name) && !writePreparedTable(journal, name, prepared, failure, &readFrom[name]))
            return false;
        // Another program's write to the table since its rows were taken is kept: the
        // rows are taken and prepared again from the table as it is then.
        bool replaced = false;
        for (int attempt = 0; attempt < 5 && !replaced; ++attempt) {
            bool changed = false;
            if (attempt > 0 && !writePreparedTable(journal, name, prepared, failure, &readFrom[name]))
                return false;
            // A refusal that a retry mends is no failure.
            QString refusal;
            replaced = DbfTable::replaceFile(prepared, path, &refusal, unchangedSinceRead(path, readFrom[name], &changed));
            if (!replaced && !changed) {
                *failure = refusal;
                return false;
            }
        }
        if (!replaced) {
            *failure = DbfTable::changedOutsideText(path);
            return false;
        }
    }
    return true;
}

// A side table that cannot be read would leave its rows behind the files they follow
// (until the journal completes the move, which needs that table too): it is named with
// its reason before anything is moved. Empty when every table can be read.
QString unreadableSideTable(const QString &projectDir)
{
    for (const QString &name : kOtdelSideTables) {
        const QString path = projectFilePath(projectDir, name);
        if (!QFileInfo::exists(path))
            continue;
        DbfTable table;
        if (!table.open(path, DbfTable::Mode::ReadOnly))
            return table.errorString();
    }
    return {};
}

// What a copy or move that did not end whole leaves, for its report: the journal stays
// for the transfers left, and the user is told how to go on; or the operation was undone
// whole; or a range move ended with the compartments moved before the one that failed.
QStringList outcomeLines(const TransferJournal &journal, qsizetype planned)
{
    if (journal.exists())
        return {QStringLiteral("Операцията ще бъде довършена при следващото отваряне на управлението на данни."),
                QStringLiteral("Отстранете причината, посочена по-горе, и отворете отново управлението на данни: "
                               "дотогава копиране и преместване на отдели не се извършва.")};
    if (journal.done == 0)
        return {QStringLiteral("Операцията не е извършена: отделите са оставени както бяха преди нея.")};
    return {QStringLiteral("Операцията е спряна: преместени са %1 от %2 отдела заедно с редовете им в таблиците, "
                           "останалите отдели са оставени както бяха.")
                .arg(journal.done)
                .arg(planned)};
}

// The failure's lines for the message window, but for those that stand already beside
// their compartment.
QStringList unloggedLines(const TransferJournal &journal, const QString &failure)
{
    QStringList lines;
    for (const QString &line : failure.split(QLatin1Char('\n'))) {
        if (!journal.logged.contains(line) && !lines.contains(line))
            lines.append(line);
    }
    return lines;
}

// Files, then side tables. True only when the whole plan is done: every transfer's files
// and, after them, the side-table rows; the journal is then gone. Otherwise false with
// the reason; the journal is gone only when nothing was done.
bool runTransfer(TransferJournal &journal, QString *failure, const std::function<void(int)> &beforeTable = {})
{
    // The rows of the transfers a range move that stopped was ending with, prepared when
    // it was cut short: once they are in place, the rest of the range the user asked for
    // is finished.
    if (journal.tablesReady && journal.done < journal.plan.size()) {
        if (!putSideRowsInPlace(journal, failure, beforeTable))
            return false;
        journal.rowsDone = journal.done;
        journal.tablesReady = false;
        if (!journal.write(failure))
            return false;
    }
    if (!journal.tablesReady && !transferFiles(journal, failure))
        return false;
    if (!putSideRowsInPlace(journal, failure, beforeTable))
        return false;
    journal.remove();
    return !journal.exists();
}

// A range move the user asked for that fails part-way ends now rather than at a later
// start: the compartment that failed was put back, the ones moved before it stay moved,
// and their side-table rows follow them now; the rest of the range is not moved. When
// the rows cannot be put in place (a table that cannot be written), the journal keeps
// the whole range, with the reason, for a later start to finish; so does an undo that
// failed.
void endWithTransfersDone(TransferJournal &journal, QString *failure, const std::function<void(int)> &beforeTable)
{
    if (!journal.exists() || journal.started != -1 || journal.tablesReady || journal.done == 0)
        return;
    QString error;
    if (putSideRowsInPlace(journal, &error, beforeTable))
        journal.remove();
    else
        *failure += QLatin1Char('\n') + error;
}

// A copy or move is asked for while the journal of an interrupted one waits: that one is
// completed first. The one asked for is made only when nothing is left waiting; otherwise
// the message window and a box say it was not made, and why. False when it is not made.
bool completeWaitingTransfer(const QString &projectDir, const QString &asked, const QString &caption)
{
    if (!CompleteOtdelTransfer(projectDir))
        return true;
    MessageLog &log = messageLog();
    TransferJournal waiting;
    waiting.projectDir = projectDir;
    if (waiting.exists()) {
        const QString notMade = QStringLiteral("%1 не е извършено, защото прекъснатото копиране или преместване на "
                                               "отдели не е довършено.")
                                    .arg(asked);
        log.addLine(notMade);
        log.showWindow();
        if (caption.isEmpty())
            showMessage(notMade);
        else
            showError(notMade, caption + projectCaptionSuffix());
        return false;
    }
    log.showWindow();
    return true;
}

} // namespace

bool CompleteOtdelTransfer(const QString &projectDir)
{
    TransferJournal journal;
    journal.projectDir = projectDir;
    if (!journal.exists())
        return false;
    MessageLog &log = messageLog();
    // A journal that cannot be read whole says nothing sure of what was kept or done: the
    // project stays as it is, and the user is told what to look at.
    TransferJournal::Refusal refusal;
    if (const TransferJournal::Reading reading = journal.read(&refusal); reading != TransferJournal::Reading::Whole) {
        for (const QString &line : journalNotActedOnReport(journal, reading, refusal))
            log.addLine(line);
        return true;
    }
    log.addLine(QStringLiteral("Довършване на прекъснато %1 на отдели")
                    .arg(journal.move ? QStringLiteral("преместване") : QStringLiteral("копиране")));
    log.addLine(QString());
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Моля изчакайте..."), QString(), int(journal.plan.size()));
    progress.showWindow();
    const qsizetype planned = journal.plan.size();
    QString failure = discardCopiesOfTransfersDone(journal).join(QLatin1Char('\n'));
    if (failure.isEmpty() && runTransfer(journal, &failure)) {
        log.addLine(QStringLiteral("Операцията е довършена."));
    } else {
        for (const QString &line : unloggedLines(journal, failure) + outcomeLines(journal, planned))
            log.addLine(line);
    }
    log.addLine(QString());
    ClearEmptyOtdel(projectDir, false, GetLastOtdel(projectDir));
    progress.closeWindow();
    return true;
}

bool CopyOrMoveOtdel(const QString &projectDir, const OtdelCopyRequest &request, QString *status)
{
    MessageLog &log = messageLog();
    log.clear();
    const int src = request.src;
    const int dst = request.dst;
    const QString asked = request.move ? QStringLiteral("Преместването на отдел %1 във %2")
                                       : QStringLiteral("Копирането на отдел %1 във %2");
    if (!completeWaitingTransfer(projectDir, asked.arg(src).arg(dst), {}))
        return false;
    // After a completion's report, the operation asked for is named in the same window.
    logWhenAny((request.move ? QStringLiteral("Преместване на отдел %1 във %2") : QStringLiteral("Копиране на отдел %1 във %2"))
                   .arg(src)
                   .arg(dst));
    if (src == dst) {
        showMessage(QStringLiteral("Отдел %1 не може да бъде копиран или преместен в себе си!").arg(src));
        return false;
    }
    if (dst < 1 || dst > kMaxOtdel) {
        showMessage(QStringLiteral("Некоректен номер на отдел %1!").arg(dst));
        return false;
    }
    // Every file of both compartments is looked at before anything is written: one that
    // cannot be read is named, and nothing is copied, so that a move never leaves a file
    // of its source behind.
    bool srcHas[std::size(kOtdelFileKinds)] = {};
    bool dstHas[std::size(kOtdelFileKinds)] = {};
    for (int k = 0; k < int(std::size(kOtdelFileKinds)); ++k) {
        QString refusal;
        srcHas[k] = OtdelKindHasRecords(projectDir, src, kOtdelFileKinds[k], &refusal);
        if (refusal.isEmpty())
            dstHas[k] = OtdelKindHasRecords(projectDir, dst, kOtdelFileKinds[k], &refusal);
        if (!refusal.isEmpty()) {
            showMessage(refusal);
            return false;
        }
    }
    if (!srcHas[0]) {
        showMessage(QStringLiteral("Отдел %1 несъществува!").arg(src));
        return false;
    }
    if (dstHas[0] && !request.overwrite) {
        showMessage(QStringLiteral("Отдел %1 съществува!").arg(dst));
        return false;
    }
    if (const QString refusal = unreadableSideTable(projectDir); !refusal.isEmpty()) {
        showError(refusal, kRangeCaption);
        return false;
    }
    if (status)
        status->clear();

    // The data file always goes; a companion goes where the source has one and the
    // target has none, or may be overwritten.
    Transfer t{src, dst, {0}, {}};
    for (int k = 1; k < int(std::size(kOtdelFileKinds)); ++k) {
        if (srcHas[k] && (request.overwrite || !dstHas[k]))
            t.copyKinds.append(k);
    }
    if (request.move)
        t.deleteKinds = t.copyKinds;
    TransferJournal journal{projectDir, request.move, false, {t}, 0, false};
    QString failure;
    if (!journal.write(&failure)) {
        showMessage(failure);
        return false;
    }
    if (!runTransfer(journal, &failure)) {
        showMessage((QStringList{failure} + outcomeLines(journal, 1)).join(QLatin1Char('\n')));
        return false;
    }
    if (status)
        *status = QStringLiteral("Данните са записани!");

    logWhenAny(QString());
    ClearEmptyOtdel(projectDir, false, GetLastOtdel(projectDir));
    if (log.hasLines())
        log.showWindow();
    return true;
}

int MoveOtdelRange(const QString &projectDir, const OtdelRangeMove &move)
{
    const int from = move.from;
    const int to = move.to;
    const int offset = move.offset;
    if (from == 0 || to == 0) {
        showWarning(QStringLiteral("Некоректен диапазон \"от-до\" за група отдели!"), kRangeCaption);
        return -1;
    }
    if (offset == 0) {
        showWarning(QStringLiteral("Отместването трябва да бъде различно от 0!"), kRangeCaption);
        return -1;
    }
    if (offset > 0 && to + offset > kMaxOtdel) {
        showWarning(QStringLiteral("Отместването надвишава максималния номер на отдел 9999!"), kRangeCaption);
        return -1;
    }
    if (offset < 0 && from + offset <= 0) {
        showWarning(QStringLiteral("Отместването надвишава минималния номер на отдел 1!"), kRangeCaption);
        return -1;
    }

    MessageLog &log = messageLog();
    ProgressSink &progress = progressSink();
    log.clear();
    if (!completeWaitingTransfer(
            projectDir,
            QStringLiteral("Преместването на отдели от %1 до %2 със отместване %3").arg(from).arg(to).arg(offset),
            kRangeCaption))
        return -1;
    if (const QString refusal = unreadableSideTable(projectDir); !refusal.isEmpty()) {
        showError(refusal, kRangeCaption);
        return -1;
    }
    log.addLine(QStringLiteral("Преместване на отдели от %1 до %2 със отместване %3").arg(from).arg(to).arg(offset));
    log.addLine(QString());

    // Walking away from the direction of the move, no compartment of the range is
    // written over before it has itself been moved. The plan follows what the files
    // will hold when each compartment's turn comes.
    TransferJournal journal{projectDir, true, true, {}, 0, false};
    QSet<int> present;
    QSet<int> withRecords;
    QHash<int, QString> refused; // data files that cannot be read stay as they are
    const auto known = [&](int n) {
        if (QFileInfo::exists(OtdelKindPath(projectDir, n, kOtdelYrd)))
            present.insert(n);
        QString refusal;
        if (OtdelKindHasRecords(projectDir, n, kOtdelYrd, &refusal))
            withRecords.insert(n);
        if (!refusal.isEmpty())
            refused.insert(n, refusal);
    };
    const int step = offset > 0 ? -1 : 1;
    const int first = offset > 0 ? to : from;
    for (int n = first; from <= to && n >= from && n <= to; n += step) {
        known(n);
        known(n + offset);
    }
    for (int n = first; from <= to && n >= from && n <= to; n += step) {
        if (!present.contains(n))
            continue;
        const int target = n + offset;
        if (refused.contains(n) || refused.contains(target)) {
            log.addLine(refused.value(refused.contains(n) ? n : target));
            log.addLine(QStringLiteral("Отдел %1 не е преместен във %2!").arg(n).arg(target));
            continue;
        }
        if (!move.overwrite && withRecords.contains(target)) {
            log.addLine(QStringLiteral("Отдел %1 не е преместен, защото е открит отдел %2").arg(n).arg(target));
            continue;
        }
        Transfer t{n, target, {}, {0, 1, 2, 3}};
        for (int k = 0; k < int(std::size(kOtdelFileKinds)); ++k) {
            if (QFileInfo::exists(OtdelKindPath(projectDir, n, kOtdelFileKinds[k])))
                t.copyKinds.append(k);
        }
        journal.plan.append(t);
        present.insert(target);
        if (withRecords.contains(n))
            withRecords.insert(target);
        else
            withRecords.remove(target);
        present.remove(n);
        withRecords.remove(n);
    }

    progress.reset();
    progress.start(QStringLiteral("Преместване на отдели..."), QString(), to);
    progress.showWindow();
    QString failure;
    const qsizetype planned = journal.plan.size();
    if (journal.plan.isEmpty() || journal.write(&failure)) {
        const bool files = transferFiles(journal, &failure);
        log.addLine(QStringLiteral("---"));
        log.addLine(QStringLiteral("Общо преместени отдели: %1 броя").arg(journal.done));
        progress.start(QStringLiteral("Моля изчакайте..."), QString(), 5);
        const auto step = [&progress](int step) { progress.setProgress(step); };
        if (journal.plan.isEmpty() || (files && putSideRowsInPlace(journal, &failure, step)))
            journal.remove();
        else if (!files)
            endWithTransfersDone(journal, &failure, step);
    }
    const int moved = journal.done;
    if (!failure.isEmpty()) {
        QStringList outcome = outcomeLines(journal, planned);
        // The journal keeps the whole range: how far the files got, before it is finished.
        if (journal.exists() && journal.done > 0)
            outcome.prepend(QStringLiteral("Досега са преместени файловете на %1 от %2 отдела.").arg(journal.done).arg(planned));
        log.addLine(QString());
        for (const QString &line : unloggedLines(journal, failure) + outcome)
            log.addLine(line);
        showError((QStringList{QStringLiteral("Операцията е прекъсната: %1").arg(failure)} + outcome).join(QLatin1Char('\n')),
                  kRangeCaption + projectCaptionSuffix());
    }
    progress.setProgress(4);
    log.addLine(QString());
    ClearEmptyOtdel(projectDir, false, GetLastOtdel(projectDir));
    progress.setProgress(5);
    if (log.hasLines())
        log.showWindow();
    progress.closeWindow();
    return moved;
}

void ClearEmptyOtdel(const QString &projectDir, bool clearLog, int lastOtdel)
{
    if (!BatchRun::checkProjectFolder(projectDir))
        return;
    MessageLog &log = messageLog();
    ProgressSink &progress = progressSink();
    if (clearLog)
        log.clear();
    progress.reset();
    progress.start(QStringLiteral("Почистване на празни отдели..."), QString(), lastOtdel);
    progress.showWindow();
    const QDateTime started = QDateTime::currentDateTime();

    QStringList report;
    int deleted = 0;
    for (int otd = 0; otd <= lastOtdel; ++otd) {
        const QString path = OtdelFilePath(projectDir, otd);
        const QFileInfo info(path);
        if (info.isFile() && info.size() < kOtdelYrd.recordSize) {
            if (QFile::remove(path)) {
                report.append(QStringLiteral("Изтриване на празен отдел: ") + path);
                ++deleted;
            } else {
                report.append(QStringLiteral("Неуспешен опит за изтриване на празен отдел: ") + path);
            }
        }
        progress.setProgress(otd);
        progress.processEvents();
    }
    for (int folder = 0; folder <= kMaxOtdelFolder; ++folder) {
        const QString path = QDir(projectDir).filePath(QString::number(folder));
        if (!QFileInfo(path).isDir() || !DirectoryIsEmpty(path))
            continue;
        if (QDir().rmdir(path))
            report.append(QStringLiteral("Изтриване на празна директория: ") + path);
        else
            report.append(QStringLiteral("Неуспешен опит за изтриване на на празна директория: ") + path);
    }
    progress.closeWindow();

    log.addLine(QStringLiteral("Почистване на празни отдели"));
    log.addLine(QStringLiteral("%1 %2г.").arg(appState().ProjectTitle, appState().ProjectYear));
    log.addLine(QString());
    if (report.isEmpty()) {
        log.addLine(QStringLiteral("Данните са коректни!"));
    } else {
        for (const QString &line : report)
            log.addLine(line);
        log.addLine(QStringLiteral("---"));
        log.addLine(QStringLiteral("Общо изтрити %1 файла за %2")
                        .arg(deleted)
                        .arg(FormatElapsedSeconds(QDateTime::currentDateTime(), started)));
    }
    log.showWindow();
}

void CopyOtdelsToProject(const QString &projectDir, const QString &targetDir, int from, int to)
{
    if (from == 0 || to == 0 || to < from) {
        showWarning(QStringLiteral("Некоректен диапазон ОТ-ДО за номера на отдели!"), kToProjectCaption);
        return;
    }
    if (!QFileInfo(targetDir).isDir()) {
        showWarning(QStringLiteral("Не е открита директория със съществуващи данни за проект!"), kToProjectCaption);
        return;
    }
    if (QFileInfo(targetDir).canonicalFilePath() == QFileInfo(projectDir).canonicalFilePath()) {
        showWarning(QStringLiteral("Изберете директория различна то текущия проект!"), kToProjectCaption);
        return;
    }
    int copied = 0;
    for (int otd = from; otd <= to; ++otd) {
        const QString source = OtdelKindPath(projectDir, otd, kOtdelYrd);
        if (!QFileInfo(source).isFile())
            continue;
        const QString folder = QFileInfo(OtdelKindPath(targetDir, otd, kOtdelYrd)).path();
        if (!QDir().mkpath(folder)) {
            showWarning(QStringLiteral("Неможе да бъде създадена директория %1. Копирането на отдели неможе да продължи!")
                            .arg(folder),
                        kToProjectCaption);
            return;
        }
        QString message;
        if (!copyFileWhole(source, OtdelKindPath(targetDir, otd, kOtdelYrd), &message)) {
            showWarning(message + QStringLiteral(". Копирането на отдели неможе да продължи!"), kToProjectCaption);
            return;
        }
        ++copied;
        progressSink().processEvents();
    }
    if (copied > 0)
        showInformation(QStringLiteral("Бяха копирани %1 файла в директория %2.").arg(copied).arg(targetDir),
                        kToProjectCaption);
    else
        showWarning(QStringLiteral("Не бяха открити отдели в диапазона от %1 до %2.").arg(from).arg(to),
                    kToProjectCaption);
}
