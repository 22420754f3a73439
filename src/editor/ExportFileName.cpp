/*
 * Builds the export dialog's filter list, the proposed file name and the final name; the filter
 * numbers 1..3 follow the order of ExportFilters.
 */
#include "editor/ExportFileName.h"

#include "core/util/Transliteration.h"
#include "platform/SaveFileName.h"

QStringList ExportFilters()
{
    return {QStringLiteral("Adobe PDF (*.pdf)"), QStringLiteral("Rich Text Format RTF (*.rtf)"),
            QStringLiteral("Windows Metafile (*.wmf)")};
}

QString ProposedExportName(const QString &projectTitleLine, int otdel, const QString &podotdelName)
{
    return TransliterateText(projectTitleLine) + QStringLiteral("_podotdel_") +
           QStringLiteral("%1_%2").arg(otdel).arg(podotdelName);
}

QString ExportSuffix(int filterIndex)
{
    static const char *const suffixes[] = {"pdf", "rtf", "wmf"};
    // Filter 2 gives "rtf"; 0 or 4 gives an empty text.
    return filterIndex < 1 || filterIndex > 3 ? QString() : QString::fromLatin1(suffixes[filterIndex - 1]);
}

QString ExportFileName(const QString &chosenName, int filterIndex)
{
    // An unknown filter leaves the chosen name as typed.
    if (ExportSuffix(filterIndex).isEmpty())
        return chosenName;
    // All three suffixes go in with the zero-based index of the chosen one, so "report" with
    // filter 1 becomes "report.pdf".
    return completedSaveName(chosenName, {ExportSuffix(1), ExportSuffix(2), ExportSuffix(3)}, filterIndex - 1,
                             SaveExtension::AppendUnlessExact)
        .path;
}
