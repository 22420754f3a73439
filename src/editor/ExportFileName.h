#pragma once

#include <QString>
#include <QStringList>

// The export of one description: the save dialog's filters, the name it proposes and
// the name a chosen file gets.

// "Adobe PDF (*.pdf)", "Rich Text Format RTF (*.rtf)", "Windows Metafile (*.wmf)":
// filter 1, 2 and 3.
QStringList ExportFilters();

// TransliterateText(title line) + "_podotdel_" + "<compartment>_<subcompartment name>";
// the subcompartment name keeps its Cyrillic letters.
QString ProposedExportName(const QString &projectTitleLine, int otdel, const QString &podotdelName);

// The extension of filter 1, 2 or 3 without its point: "pdf", "rtf", "wmf"; empty for
// any other number.
QString ExportSuffix(int filterIndex);

// The chosen name with the filter's extension appended unless it already ends in
// exactly that extension (letter case counts: "report.PDF" becomes "report.PDF.pdf").
QString ExportFileName(const QString &chosenName, int filterIndex);
