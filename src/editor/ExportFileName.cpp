#include "editor/ExportFileName.h"

#include "core/util/Transliteration.h"

#include <QFileInfo>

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
    const QString extension = QString::fromLatin1(extensions[filterIndex - 1]);
    const QString suffix = QFileInfo(chosenName).suffix();
    if (!suffix.isEmpty() && QLatin1Char('.') + suffix == extension)
        return chosenName;
    return chosenName + extension;
}
