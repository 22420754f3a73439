#include "editor/ExportFileName.h"

#include "core/util/Transliteration.h"
#include "printing/TaxOpisPrinting.h"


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

QString ExportFileName(const QString &chosenName, int filterIndex)
{
    static const char *const extensions[] = {".pdf", ".rtf", ".wmf"};
    if (filterIndex < 1 || filterIndex > 3)
        return chosenName;
    return TaxOpisExportPath(chosenName, QString::fromLatin1(extensions[filterIndex - 1]));
}
