#pragma once

#include "platform/RtfTemplate.h"

#include <QList>
#include <QPair>
#include <QString>

struct TPodotdelRec;

// What one description gives the RTF template: the 33 named texts in the order the
// template engine receives them, and the composition rows as the dataset "L".
struct TaxOpisRtfTexts {
    QList<QPair<QString, QString>> variables;
    RtfDataset rows;

    QString value(const QString &name) const;
};

// The texts of one record, built by the rules of the printed description.
// protectedSites is the export form's "защитени местности" switch.
TaxOpisRtfTexts BuildTaxOpisRtfTexts(const TPodotdelRec &rec, bool naturaFullNames, const QString &title,
                                     bool protectedSites = true);

// The template the export fills: <program folder>/templates/taxopis_template.rtf.
QString TaxOpisTemplatePath(const QString &exeDir);

// Fills the template with one record and writes outFile; the record is never written
// back. A failure (missing template, an output that cannot be created) answers false
// with the message to show.
bool ExportTaxOpisRTF(const QString &exeDir, const QString &outFile, const TPodotdelRec &rec,
                      bool naturaFullNames, const QString &title, QString *error, bool protectedSites = true);

// The file name the export proposes: the transliterated project title and year, then
// "_podotdel_", the compartment number, "_" and the subcompartment name.
QString TaxOpisExportFileName(const QString &projectTitle, const QString &projectYear, const TPodotdelRec &rec);
