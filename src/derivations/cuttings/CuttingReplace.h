#pragma once

#include "derivations/cuttings/CuttingRules.h"
#include "core/record/SubcompartmentRecord.h"

#include <QList>
#include <QString>

// The rules of a list, in table order.
QList<CuttingRule> readCuttingRules(const DbfTable &table);

// Applies the rules in their order to the cuttings of one record. A rule with one old
// code changes every cutting of that kind; a rule with two old codes changes a pair of
// them within one storey (the cuttings before and after 211): the first old code's slot
// takes the new code and keeps its percentage (the other's when it has none), the second
// one's slot goes. A new code 0 deletes the old cuttings. A slot a rule has written is not
// taken up by a later rule, so rules never chain. The slots stay packed in their order.
// True when a cutting changed.
bool applyCuttingRules(TPodotdelRec &record, const QList<CuttingRule> &rules);

// The run over every record of the project (or the marked ones), with one line per
// changed subcompartment: its cuttings before and after. With recalcUse the use of every
// changed subcompartment is worked out again from its new cuttings.
bool SechReplace(const QString &projectDir, const QList<CuttingRule> &rules, bool markedOnly, bool recalcUse,
                 bool write = true);

// Lists in the message window every subcompartment whose cuttings hold an old code (a
// "vs" code up to 100: the current codes start at 101), with those cuttings; writes
// nothing. False when the run did not start or stopped on a file.
bool OldSechCheck(const QString &projectDir);
