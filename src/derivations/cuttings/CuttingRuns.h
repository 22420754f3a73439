#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QString>
#include <QStringList>

// Deleting every cutting of the marked subcompartments.
class SechDeleteRun {
public:
    // Only marked records take part; true when the record changed and is to be written.
    bool visit(uint16_t otdel, TPodotdelRec &record);

    int marked() const { return marked_; }
    int withCuttings() const { return withCuttings_; }

    static QString progressMessage();
    // The message window's text: title, project, the deleted cuttings, the counts.
    QStringList log(const QString &projectTitle, const QString &projectYear, const QString &elapsed) const;

private:
    int marked_ = 0;
    int withCuttings_ = 0;
    QStringList lines_;
};

// Deriving the management direction SECHN from the leading cutting.
class NasokaSechRun {
public:
    NasokaSechRun(bool onlyWhenMissing, bool markedOnly);

    // True when the record changed and is to be written.
    bool visit(uint16_t otdel, TPodotdelRec &record);

    int count() const { return count_; }

    static QString progressMessage();
    // The text of the tab's memo after the run.
    QStringList memo(const QString &projectTitle, const QString &projectYear, const QString &elapsed) const;

private:
    bool onlyWhenMissing_;
    bool markedOnly_;
    int count_ = 0;
    QStringList errors_;
    QStringList withoutDirection_;
};
