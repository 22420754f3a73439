#pragma once

#include "derivations/report/ChangeReport.h"

#include <QString>
#include <QStringList>

// One run over the purposes of a project's records: deleting one purpose, deleting
// repeated purposes, replacing one purpose, or adding one. Purposes are chosen by their
// PRINT texts; the codes come from the "nzn" group.
class PurposeRun {
public:
    enum class Operation { Delete, DeleteDuplicated, Replace, Add };

    static PurposeRun deletion(uint16_t code, const QString &text, bool markedOnly);
    // Every record takes part; repetitions are of codes 1 .. the largest "nzn" code.
    static PurposeRun duplicatesDeletion();
    static PurposeRun replacement(uint16_t oldCode, const QString &oldText, uint16_t newCode, const QString &newText,
                                  bool markedOnly);
    static PurposeRun addition(uint16_t code, const QString &text, bool markedOnly, bool leading);

    // Works on one record; true when it is to be written back.
    bool visit(uint16_t otdel, TPodotdelRec &record);

    const ChangeReport &report() const { return report_; }
    // The message window is shown when a record changed, and after an addition also when
    // records had no free slot, so that the user learns where the purpose is missing.
    bool hasReport() const { return report_.changed > 0 || !report_.lines.isEmpty(); }

    QString progressMessage() const;
    QStringList summary(const QString &projectTitle, const QString &projectYear, const QString &elapsed) const;
    QString nothingFoundCaption(const QString &projectTitle, const QString &projectYear) const;
    QString nothingFoundText() const;

private:
    PurposeRun(Operation operation, bool markedOnly);

    Operation operation_;
    bool markedOnly_;
    bool leading_ = false;
    uint16_t code_ = 0, newCode_ = 0;
    uint16_t maxCode_ = 0;
    QString text_, newText_;
    ChangeReport report_;
};

// The items of a purpose combo: "-", then the PRINT texts of the "nzn" entries with a code
// and a text other than "-", sorted.
QStringList purposeComboItems();

// The code of a chosen purpose text; 0 with the message "Не е открит код за
// предназначение "…"!" when the group has none.
uint16_t purposeCode(const QString &text, QString &error);

// The checks of a replacement, in their order: a purpose chosen, both texts with a code,
// two different purposes. Empty when the run may start.
QString checkPurposeReplace(int oldIndex, const QString &oldText, const QString &newText);
