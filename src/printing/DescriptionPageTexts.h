#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Everything the fill writes on the description page, as plain data: label captions and
// memo lines by control name, the composition rows by column, and the few layout
// choices that follow the texts. The report form takes it over whole.
struct TaxOpisTexts {
    QString title;
    QHash<QString, QString> labels;
    QHash<QString, QStringList> memos;
    QList<QHash<QString, QString>> rows;
    bool totalsVisible = false;
    // Natura line of more than 85 characters: smaller and a little lower.
    bool naturaSmall = false;
    double futureCompositionPointSize = 9;
    enum class Notes { Keep, Show, Hide };
    Notes notes = Notes::Keep;

    QString label(const QString &name) const { return labels.value(name); }
    QString memo(const QString &name) const { return memos.value(name).join(QLatin1Char('\n')); }
};

// Builds the page of one subcompartment from the record, the title (project title and
// year) and whether Natura 2000 zones print with their full names. Reads the
// nomenclatures, the project's tables and the print options; a subcompartment code
// without a name is reported in a message box, problems of the cuttings go to the message
// window. Fractions use the decimal separator given.
TaxOpisTexts BuildTaxOpisTexts(TPodotdelRec Rec, const QString &Title, bool NaturaFullNames,
                               QChar decimalSeparator);
TaxOpisTexts BuildTaxOpisTexts(const TPodotdelRec &Rec, const QString &Title, bool NaturaFullNames);
