#pragma once

#include <QString>
#include <QStringList>

// The data files a run over the project could not open for writing, or left as they
// were for a reason of its own, said once: the first refusal asks whether the run goes
// on with the other files, the later ones are only gathered, and at the end the list
// goes once into the message window with how many files the run left as they were.
// Never a box per file: a project on a read-only disk would otherwise ask for an OK
// per compartment. The search's marker write-back, the batch runs and the land-code
// pass all report through it.
class RefusedFiles {
public:
    // caption: the question's caption. unknownReason: the run's own sentence for a file
    // refused for a reason the system does not give, with %1 for the path.
    RefusedFiles(const QString &caption, const QString &unknownReason);

    // A data file that could not be opened for writing, with the reason in the users'
    // words. At the first one the user is asked whether to go on: false when the answer
    // was to stop, and from then on.
    bool refuse(const QString &path, const QString &reason);
    // A file left as it was for a reason the run says in its own sentence; no question.
    void leaveAlone(const QString &line);
    // Files the run did not reach after the user chose to stop, left as they were too.
    void addNotReached(int files) { notReached_ += files; }

    bool stoppedByUser() const { return stopped_; }
    // The files left as they were: refused, left alone and not reached.
    int count() const { return int(lines_.size()) + notReached_; }
    const QStringList &lines() const { return lines_; }

    // The text said of a refused file: its path and reason, or the run's own sentence
    // when there is no reason to give.
    QString refusalText(const QString &path, const QString &reason) const;

    // Into the message window, when any file was left as it was: the header, one line per
    // file, where the run stopped when the user chose so, and the closing line made of
    // countText with %1 for count(); the window is shown.
    void report(const QString &header, const QString &countText) const;

private:
    QString caption_;
    QString unknownReason_;
    QStringList lines_;
    QString stopLine_;
    int notReached_ = 0;
    bool asked_ = false;
    bool stopped_ = false;
};
