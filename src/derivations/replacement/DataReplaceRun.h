#pragma once

#include "derivations/replacement/DataReplace.h"
#include "derivations/replacement/DataReplaceKinds.h"
#include "derivations/report/ChangeReport.h"

#include <QString>
#include <QStringList>

// One replacement run over the records of a project: which records take part, what is
// written, and the texts of its confirmation and its report.
class DataReplaceRun {
public:
    // The choices must have passed checkDataReplace.
    DataReplaceRun(int kind, const DataReplaceChoice &oldChoice, const DataReplaceChoice &newChoice, bool markedOnly);

    uint16_t oldCode() const { return oldCode_; }
    uint16_t newCode() const { return newCode_; }

    // Works on one record of the compartment's file; true when it is to be written back.
    bool visit(uint16_t otdel, TPodotdelRec &record);

    const ChangeReport &report() const { return report_; }
    bool changedAny() const { return report_.changed > 0; }

    // "Промяна на данни за " + the kind in capitals + "..."
    QString progressMessage() const;
    // The message-window report of a run that changed something.
    QStringList summary(const QString &projectTitle, const QString &projectYear, const QString &elapsed) const;
    // The information box of a run that found nothing.
    QString nothingFoundCaption(const QString &projectTitle, const QString &projectYear) const;
    QString nothingFoundText() const;

    // The confirmation box before a run.
    static QString confirmationCaption(int kind, const QString &projectTitle, const QString &projectYear);
    static QString confirmationText(int kind);

private:
    QString upperCaption() const;

    int kind_;
    DataReplaceChoice old_, new_;
    bool markedOnly_;
    uint16_t oldCode_ = 0, newCode_ = 0;
    ChangeReport report_;
};
