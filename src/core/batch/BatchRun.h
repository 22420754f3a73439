#pragma once

#include "core/batch/RefusedFiles.h"
#include "core/record/SubcompartmentRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class FileReplaceGroup;

// The frame of every operation that runs over the project's compartment data files:
// the confirmation, the folder check, the progress window, the loop over every record
// of compartments 0..last, the log lines of the changed subcompartments and the closing
// summary with the elapsed time.
//
// Each data file is rewritten whole through a temporary file and a rename, and only
// when one of its records changed, so an interruption leaves every file old or new; the
// files are made durable in groups (FileReplaceGroup), not with a sync each. A
// file that cannot be read or written stops the run: the files done before stay
// complete, the rest untouched, and the report says where it stopped. So does a file
// that changed after the run read it (another writer's change is never undone). Only one run
// goes at a time in the program: a second one is refused while the first lets window
// messages through.
class BatchRun {
public:
    struct Options {
        QString caption;         // the operation's caption: error boxes and the summary header
        QString progressMessage; // the progress window's message
        bool writeBack = true;   // false: the records are visited, no file changes
        // A data file that cannot be opened: true goes on with the next compartment
        // (the first such file asks whether to go on, and all are listed in the message
        // window at the end); false stops the run.
        bool skipFilesInUse = false;
        bool clearLog = true;    // empties the message window at the start
        bool markedOnly = false; // only records with MARK set are visited
        // The loop's last compartment; -1 takes the highest compartment with data.
        int lastOtdel = -1;
    };

    // Answers true when the visitor changed the record.
    using RecordVisitor = std::function<bool(int otdel, int index, TPodotdelRec &record)>;
    // A whole compartment at once; answers true when it changed any record.
    using OtdelVisitor = std::function<bool(int otdel, QList<TPodotdelRec> &records)>;

    BatchRun(const QString &projectDir, const Options &options);
    ~BatchRun();
    BatchRun(const BatchRun &) = delete;
    BatchRun &operator=(const BatchRun &) = delete;

    // The Yes/No warning box before a run: caption followed by " - <title> <year>" of
    // the open project. False on No, and while another run is going.
    static bool confirm(const QString &caption, const QString &text);
    // The text of a confirmation that warns with the given words: "ВНИМАНИЕ! " + words,
    // an empty line and the question whether to go on.
    static QString warningText(const QString &words);
    // True while a run (or a compartment operation holding the guard) is going.
    static bool isBusy();
    // For a writer outside the runs (the editor's save, the search's marking): true, with
    // the user told in a box with the caption, while a run is going.
    static bool refuseWhileBusy(const QString &caption);
    // The text of that refusal.
    static QString busyText();
    // Told when a run starts (true) and ends (false), so that the main window holds its
    // commands meanwhile; one observer, none to stop.
    static void setBusyObserver(std::function<void(bool busy)> observer);

    // Takes the program's one run, checks the folder and opens the progress window.
    // False when another run is going (the user is told) or the folder is missing
    // (reported with "Липсват данни"; the program ends, as nothing can be done
    // without the project's data).
    bool start();
    // The folder check alone, for operations that walk the compartments themselves.
    static bool checkProjectFolder(const QString &projectDir);
    // The loop over every record; false when the run stopped on a file that could not
    // be read or written. For a visitor that keeps nothing of its own beyond the run's
    // counts and lines below.
    bool forEachRecord(const RecordVisitor &visit);
    bool forEachOtdel(const OtdelVisitor &visit);
    // The same for a run with totals of its own (counts, areas, lists, sets): the visitor
    // adds what it finds to a Totals of the file it visits, and the run adds that to
    // `totals` only once the file is written, or needed no write. A file that is not
    // written adds nothing, nor does any file after the one where the run stopped, so the
    // totals describe the files as they are on the disk. Totals is default-constructible
    // and has add(const Totals &file). The visitor is
    // bool(int otdel, int index, TPodotdelRec &, Totals &file), or for a whole
    // compartment bool(int otdel, QList<TPodotdelRec> &, Totals &file).
    template <typename Totals, typename Visit>
    bool forEachRecord(Totals &totals, Visit visit);
    template <typename Totals, typename Visit>
    bool forEachOtdel(Totals &totals, Visit visit);
    // The totals of a run that only counts.
    struct Count {
        int value = 0;
        void add(const Count &file) { value += file.value; }
    };
    // Closes the progress window; called by the destructor when not called before.
    void finish();

    // The run's own counts and lines. What a visitor adds to them while it visits a file
    // is the file's, taken into the run's as its totals are, once the file is written.
    // A changed subcompartment: counted with its area and given the log line
    // "<otdel>:<name> - <what>".
    void addChange(int otdel, const TPodotdelRec &record, const QString &what);
    // The same count, for a run that lists no subcompartment.
    void countChange(const TPodotdelRec &record);
    // A subcompartment left as it was that the summary's number counts, its area not:
    // the record gets the log line "<otdel>:<name> - <what>".
    void addCountedLine(int otdel, const TPodotdelRec &record, const QString &what);
    // A line about a subcompartment that does not count as a change.
    void addLine(int otdel, const TPodotdelRec &record, const QString &what);
    static QString linePrefix(int otdel, const TPodotdelRec &record);

    int changedCount() const { return counts_.changed; }
    qint64 changedArea() const { return counts_.area; } // tenths of a hectare
    const QStringList &lines() const { return counts_.lines; }
    QDateTime startTime() const { return startTime_; }
    QString elapsedText() const;
    int lastOtdel() const { return lastOtdel_; }
    int filesWritten() const { return filesWritten_; }

    bool stopped() const { return !stopMessage_.isEmpty(); }
    // Where and why the run stopped, in the system's words; empty when it did not.
    QString stopMessage() const { return stopMessage_; }

    // The closing report of the operations that summarise their changes: with at least
    // one change, a stop or a data file left as it was, the message window gets the header
    // "<title> - <project>", the option lines ("* …"), the summary line with the count,
    // the area and the elapsed time (of the files read), the stop line when the run
    // stopped, a line of hyphens and the collected lines, then the files left as they were
    // and how many, and is shown; otherwise an information box says that nothing was found.
    void reportSummary(const QString &title, const QStringList &optionLines, const QString &nothingCaption,
                       const QString &nothingText);
    // True when the run's closing report goes into the message window: nothing was found
    // only when every data file was read and nothing changed.
    bool reportsInWindow() const;
    // The closing text of a run that reports in a box of its own: success followed by
    // what was done when every file was read and written; otherwise what was done, how
    // many data files were left as they were and where the run stopped, never a success.
    QString closingText(const QString &success, const QString &done) const;

    // The data files the run passed over or could not open, gathered; listed in the
    // message window by reportSummary or, without it, when the run ends.
    const RefusedFiles &leftAlone() const { return refused_; }

private:
    // What one file added to the totals of the run and of its caller, to be added to
    // them once the file is written.
    using Contribution = std::function<void()>;
    using CountedVisitor = std::function<bool(int otdel, QList<TPodotdelRec> &records, Contribution &contribution)>;
    bool forEachCounted(const CountedVisitor &visit);
    bool visitRecords(int otdel, QList<TPodotdelRec> &records, const RecordVisitor &visit);

    void reportLeftAlone();
    QString leftAloneCount() const;
    bool visitFile(int otdel, const QString &path, const CountedVisitor &visit);
    void stop(int otdel, const QString &reason);
    void stopAtFailedWrite(const FileReplaceGroup &group);
    // Adds the contributions of the files settled: all, or with a file that could not be
    // written (its index among those handed to the writer), those of the files before it.
    void settle(int failedWrite);

    // The run's own counts: the summary's number and area and the collected lines.
    struct Counts {
        int changed = 0;
        qint64 area = 0;
        QStringList lines;
        void add(const Counts &file);
    };
    Counts &countsNow() { return visiting_ ? fileCounts_ : counts_; }
    Counts counts_;
    Counts fileCounts_; // of the file being visited
    bool visiting_ = false;
    // The files visited since the last settlement, in order, and those handed to the
    // writer, each with the number of contributions before its own.
    QList<Contribution> contributions_;
    struct Pending {
        int otdel;
        qsizetype contribution;
    };
    FileReplaceGroup *group_ = nullptr;
    QList<Pending> pending_;

    QString projectDir_;
    Options options_;
    bool started_ = false;
    bool finished_ = false;
    int lastOtdel_ = 0;
    QDateTime startTime_;
    int filesWritten_ = 0;
    QString stopMessage_;
    RefusedFiles refused_;
    bool leftAloneReported_ = false;
};

template <typename Totals, typename Visit>
bool BatchRun::forEachOtdel(Totals &totals, Visit visit)
{
    return forEachCounted([&](int otdel, QList<TPodotdelRec> &records, Contribution &contribution) {
        auto file = std::make_shared<Totals>();
        const bool changed = visit(otdel, records, *file);
        contribution = [&totals, file] { totals.add(*file); };
        return changed;
    });
}

template <typename Totals, typename Visit>
bool BatchRun::forEachRecord(Totals &totals, Visit visit)
{
    return forEachOtdel(totals, [&](int otdel, QList<TPodotdelRec> &records, Totals &file) {
        return visitRecords(otdel, records,
                            [&](int o, int index, TPodotdelRec &record) { return visit(o, index, record, file); });
    });
}

// Holds the program's one batch run for an operation that does not use the loop
// (copying and moving compartments, imports, archiving). When a run is going,
// acquired() is false and the user has been told, in a box with the caption.
class BatchGuard {
public:
    explicit BatchGuard(const QString &caption);
    ~BatchGuard();
    BatchGuard(const BatchGuard &) = delete;
    BatchGuard &operator=(const BatchGuard &) = delete;
    bool acquired() const { return acquired_; }

private:
    bool acquired_ = false;
};

// " - <title> <year>" of the open project, as operation captions end.
QString projectCaptionSuffix();
