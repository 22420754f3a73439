#include "core/batch/BatchRun.h"

#include "core/app/AppState.h"
#include "core/util/AreaText.h"
#include "core/util/ElapsedTime.h"
#include "core/util/CsvText.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "platform/FileReplace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <utility>
#include <sys/stat.h>

namespace {

bool batchBusy = false;
std::function<void(bool)> busyObserver;

void setBusy(bool busy)
{
    batchBusy = busy;
    if (busyObserver)
        busyObserver(busy);
}

void tellBusy(const QString &caption)
{
    showInformation(BatchRun::busyText(), caption);
}


} // namespace

QString projectCaptionSuffix()
{
    return QStringLiteral(" - %1 %2").arg(appState().ProjectTitle, appState().ProjectYear);
}

BatchGuard::BatchGuard(const QString &caption)
{
    if (batchBusy)
        tellBusy(caption);
    else {
        acquired_ = true;
        setBusy(true);
    }
}

BatchGuard::~BatchGuard()
{
    if (acquired_)
        setBusy(false);
}

BatchRun::BatchRun(const QString &projectDir, const Options &options)
    : projectDir_(projectDir), options_(options),
      refused_(options.caption + projectCaptionSuffix(),
               QStringLiteral("Не може да бъде отворен файл %1. Вероятно файла е отворен от друг потребител!"))
{
}

void BatchRun::Counts::add(const Counts &file)
{
    changed += file.changed;
    area += file.area;
    lines += file.lines;
}

BatchRun::~BatchRun()
{
    finish();
    reportLeftAlone();
    if (started_)
        setBusy(false);
}

bool BatchRun::isBusy()
{
    return batchBusy;
}

QString BatchRun::busyText()
{
    return QStringLiteral("Изчакайте да завърши операцията, която се изпълнява.");
}

bool BatchRun::refuseWhileBusy(const QString &caption)
{
    if (!batchBusy)
        return false;
    tellBusy(caption);
    return true;
}

void BatchRun::setBusyObserver(std::function<void(bool busy)> observer)
{
    busyObserver = std::move(observer);
}

bool BatchRun::confirm(const QString &caption, const QString &text)
{
    if (batchBusy) {
        tellBusy(caption);
        return false;
    }
    return askYesNo(text, caption + projectCaptionSuffix(), UserMessages::Icon::Warning);
}

QString BatchRun::warningText(const QString &words)
{
    return QStringLiteral("ВНИМАНИЕ! ") + words + QStringLiteral("\n\nСигурни ли сте, че желаете да продължите?");
}

bool BatchRun::checkProjectFolder(const QString &projectDir)
{
    if (QFileInfo(projectDir).isDir())
        return true;
    // The Latin "a" that ends "намеренa" is the system's own text.
    showError(QStringLiteral("Не може да бъде намеренa директория %1").arg(projectDir), QStringLiteral("Липсват данни"));
    // Nothing of the project can be worked on any more.
    if (QCoreApplication::instance())
        QCoreApplication::quit();
    return false;
}

bool BatchRun::start()
{
    if (started_)
        return true;
    if (batchBusy) {
        tellBusy(options_.caption);
        return false;
    }
    if (!checkProjectFolder(projectDir_))
        return false;
    started_ = true;
    setBusy(true);
    lastOtdel_ = options_.lastOtdel >= 0 ? options_.lastOtdel : GetLastOtdel(projectDir_);
    if (options_.clearLog)
        messageLog().clear();
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(options_.progressMessage, QString(), lastOtdel_);
    progress.showWindow();
    startTime_ = QDateTime::currentDateTime();
    return true;
}

void BatchRun::finish()
{
    if (started_ && !finished_) {
        finished_ = true;
        progressSink().closeWindow();
    }
}

bool BatchRun::forEachRecord(const RecordVisitor &visit)
{
    return forEachCounted([&](int otdel, QList<TPodotdelRec> &records, Contribution &) {
        return visitRecords(otdel, records, visit);
    });
}

bool BatchRun::forEachOtdel(const OtdelVisitor &visit)
{
    return forEachCounted(
        [&](int otdel, QList<TPodotdelRec> &records, Contribution &) { return visit(otdel, records); });
}

bool BatchRun::visitRecords(int otdel, QList<TPodotdelRec> &records, const RecordVisitor &visit)
{
    bool changed = false;
    for (int i = 0; i < records.size(); ++i) {
        progressSink().processEvents();
        if (options_.markedOnly && records[i].MARK == 0)
            continue;
        if (visit(otdel, i, records[i]))
            changed = true;
    }
    return changed;
}

bool BatchRun::forEachCounted(const CountedVisitor &visit)
{
    if (!start())
        return false;
    QHash<int, QString> paths;
    for (const OtdelFileEntry &entry : listOtdelFiles(projectDir_))
        paths.insert(entry.otdel, entry.path);
    ProgressSink &progress = progressSink();
    FileReplaceGroup group;
    // A data file with other names is replaced: the other names, as a snapshot backup
    // makes them, keep the contents they had.
    group.allowOtherNames();
    group_ = &group;
    pending_.clear();
    contributions_.clear();
    bool completed = true;
    int otdel = 0;
    for (; otdel <= lastOtdel_ && completed; ++otdel) {
        const auto found = paths.constFind(otdel);
        if (found != paths.constEnd() && !visitFile(otdel, found.value(), visit))
            completed = false;
        else {
            progress.setProgress(otdel);
            progress.processEvents();
        }
    }
    // The files after the one where the user chose to stop are left as they were too.
    if (refused_.stoppedByUser()) {
        for (auto it = paths.constBegin(); it != paths.constEnd(); ++it) {
            if (it.key() >= otdel && it.key() <= lastOtdel_)
                refused_.addNotReached(1);
        }
    }
    // The files of a run stopped by a read failure that were written before are kept.
    if (!group.commit() && !stopped())
        stopAtFailedWrite(group);
    filesWritten_ += group.committed();
    // Only now is it known which files are on the disk as the run made them.
    settle(group.failedIndex());
    group_ = nullptr;
    return completed && !stopped();
}

void BatchRun::settle(int failedWrite)
{
    const qsizetype settled = failedWrite >= 0 && failedWrite < pending_.size() ? pending_[failedWrite].contribution
                                                                                : contributions_.size();
    for (qsizetype i = 0; i < settled; ++i)
        contributions_[i]();
    contributions_.clear();
    pending_.clear();
}

void BatchRun::stopAtFailedWrite(const FileReplaceGroup &group)
{
    // What the failed file and those after it added is not reported as made (settle).
    stop(pending_[group.failedIndex()].otdel,
         QStringLiteral("не може да бъде записан файл %1 (%2)").arg(group.failedPath(), group.errorString()));
}

bool BatchRun::visitFile(int otdel, const QString &path, const CountedVisitor &visit)
{
    QByteArray bytes;
    QString reason;
    OtdelReadFailure failure = OtdelReadFailure::None;
    // The old programs opened every data file for writing; a file that refuses it is in
    // another user's hands.
    if (!readOtdelBytes(path, bytes, &reason, options_.writeBack ? OtdelFileOpen::ReadWrite : OtdelFileOpen::ReadOnly,
                        &failure)) {
        if (failure == OtdelReadFailure::Open && options_.skipFilesInUse) {
            if (refused_.refuse(path, reason))
                return true;
            // The user chose to stop at the first refused file: the files before it are
            // kept, and the message window says where the run stopped.
            if (!group_->commit()) {
                stopAtFailedWrite(*group_);
                return false;
            }
            stopMessage_ = QStringLiteral("операцията е спряна при отдел %1").arg(otdel);
            finish();
            return false;
        }
        // A FIFO or a file far past any compartment's size holds no records to work on:
        // the run names it at the end and goes on, as the project's summary and the
        // search do.
        if (failure == OtdelReadFailure::NotRegular || failure == OtdelReadFailure::TooLarge) {
            refused_.leaveAlone(skippedOtdelFileText(path, failure));
            return true;
        }
        // The files before this one are written before the stop says they are.
        if (!group_->commit()) {
            stopAtFailedWrite(*group_);
            return false;
        }
        stop(otdel, otdelFileStopReason(path, failure, reason));
        return false;
    }
    const int count = int(bytes.size() / kPodotdelRecSize);
    if (count == 0)
        return true;
    progressSink().setProgressText(QStringLiteral("отдел %1").arg(otdel));

    QList<TPodotdelRec> records(count);
    std::memcpy(records.data(), bytes.constData(), size_t(count) * kPodotdelRecSize);
    Contribution contribution;
    visiting_ = true;
    const bool changed = visit(otdel, records, contribution);
    visiting_ = false;
    // What the file added waits, in the order of the files, for the file to be written.
    const auto queue = [&] {
        contributions_.append([this, own = std::exchange(fileCounts_, Counts{}), contribution] {
            counts_.add(own);
            if (contribution)
                contribution();
        });
    };
    if (!changed || !options_.writeBack) {
        queue();
        return true;
    }

    // Bytes past the last whole record are carried over unchanged.
    QByteArray updated = bytes;
    std::memcpy(updated.data(), records.constData(), size_t(count) * kPodotdelRecSize);
    if (updated == bytes) {
        queue();
        return true;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_nlink > 1)
        fileCounts_.lines.append(
            QStringLiteral("%1 - файлът има и други имена (твърди връзки), които запазват старото съдържание").arg(path));
    pending_.append({otdel, contributions_.size()});
    queue();
    // Other writers may have changed the file while the run let window messages through
    // since it was read: their change is kept, and the run stops there.
    if (!group_->add(path, updated, unchangedSinceRead(path, bytes))) {
        stopAtFailedWrite(*group_);
        return false;
    }
    return true;
}

void BatchRun::stop(int otdel, const QString &reason)
{
    stopMessage_ = QStringLiteral("операцията е прекъсната при отдел %1: %2").arg(otdel).arg(reason);
    finish();
    showError(QStringLiteral("Операцията е прекъсната при отдел %1: %2.\n\n"
                             "Файловете на предходните отдели са записани, на следващите не са променени.")
                  .arg(otdel)
                  .arg(reason),
              options_.caption + projectCaptionSuffix());
}

QString BatchRun::linePrefix(int otdel, const TPodotdelRec &record)
{
    return QStringLiteral("%1:%2 - ").arg(otdel).arg(PodotdelCodeToName(record.POD));
}

void BatchRun::addChange(int otdel, const TPodotdelRec &record, const QString &what)
{
    countChange(record);
    addLine(otdel, record, what);
}

void BatchRun::countChange(const TPodotdelRec &record)
{
    Counts &counts = countsNow();
    ++counts.changed;
    counts.area += record.AREA;
}

void BatchRun::addCountedLine(int otdel, const TPodotdelRec &record, const QString &what)
{
    ++countsNow().changed;
    addLine(otdel, record, what);
}

void BatchRun::addLine(int otdel, const TPodotdelRec &record, const QString &what)
{
    countsNow().lines.append(linePrefix(otdel, record) + what);
}

QString BatchRun::elapsedText() const
{
    return FormatElapsedSeconds(QDateTime::currentDateTime(), startTime_);
}

void BatchRun::reportSummary(const QString &title, const QStringList &optionLines, const QString &nothingCaption,
                             const QString &nothingText)
{
    finish();
    if (!reportsInWindow()) {
        showInformation(nothingText, nothingCaption);
        reportLeftAlone();
        return;
    }
    MessageLog &log = messageLog();
    log.addLine(title + projectCaptionSuffix());
    for (const QString &line : optionLines)
        log.addLine(line);
    log.addLine(QStringLiteral("* общо променени %1 подотдела с площ %2 xa за %3")
                    .arg(counts_.changed)
                    .arg(formatTenths(counts_.area), elapsedText()));
    if (stopped())
        log.addLine(QStringLiteral("* ") + stopMessage_);
    log.addLine(QString(54, QLatin1Char('-')));
    for (const QString &line : counts_.lines)
        log.addLine(line);
    log.showWindow();
    reportLeftAlone();
}

bool BatchRun::reportsInWindow() const
{
    // A file left unread may hold what the run looks for: "nothing found" would be untrue.
    return counts_.changed != 0 || stopped() || refused_.count() != 0;
}

QString BatchRun::closingText(const QString &success, const QString &done) const
{
    if (!stopped() && refused_.count() == 0)
        return success + done;
    QString text = done;
    if (refused_.count() != 0)
        text += QStringLiteral("\n\n") + leftAloneCount().arg(refused_.count());
    if (stopped())
        text += QStringLiteral("\n\n") + stopMessage_;
    return text;
}

QString BatchRun::leftAloneCount() const
{
    return QStringLiteral("%1 файла с данни не са променени.");
}

void BatchRun::reportLeftAlone()
{
    if (std::exchange(leftAloneReported_, true))
        return;
    refused_.report(options_.caption + projectCaptionSuffix(), leftAloneCount());
}
