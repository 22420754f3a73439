#pragma once

#include "core/record/SubcompartmentRecord.h"
#include "derivations/grazing/Grazing.h"

#include <QString>
#include <QStringList>

// Deciding grazing for the records of a project.
class PashaRun {
public:
    // onlyWhereMissing: only records whose PASHA is 0 are decided.
    PashaRun(GrazingTables tables, bool onlyWhereMissing);

    // True when the record changed and is to be written.
    bool visit(uint16_t otdel, TPodotdelRec &record);

    int64_t allowedTenths() const { return allowed_; }
    int64_t forbiddenTenths() const { return forbidden_; }

    static QString progressMessage();
    static QString confirmationCaption(const QString &projectTitle, const QString &projectYear);
    QStringList memo(const QString &projectTitle, const QString &projectYear) const;

private:
    GrazingTables tables_;
    bool onlyWhereMissing_;
    int64_t allowed_ = 0;
    int64_t forbidden_ = 0;
};
