#include "derivations/habitats/HabitatCsv.h"

#include "derivations/habitats/HabitatCodes.h"

#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"
#include "core/util/ImportFile.h"
#include "platform/CodePage.h"

HabitatCsvResult readHabitatCsv(const QString &path, HabitatCsv &csv, const HabitatCsvErrorQuestion &askContinue,
                                QString *error)
{
    // The result is reset first, so a failed or cancelled read leaves no entries from an earlier
    // call.
    csv = {};
    QByteArray bytes;
    QString refusal;
    QString readError;
    if (!readImportTextFile(path, bytes, &refusal, &readError)) {
        if (error)
            *error = refusal.isEmpty() ? readError : refusal;
        // A non-empty refusal means the file was rejected as unsuitable rather than failing to be
        // read, and the caller shows the two cases differently.
        return refusal.isEmpty() ? HabitatCsvResult::Unreadable : HabitatCsvResult::Refused;
    }
    QString text = codepage::decodeTextFile(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing newline leaves an empty last element, so "a\nb\n" counts 2 lines. An empty file
    // gives one empty string, which is removed here, so it reports Empty.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    csv.lineCount = int(lines.size());
    if (lines.isEmpty())
        return HabitatCsvResult::Empty;

    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QString &line = lines.at(i);
        // The text up to the first ";", then up to the next; a missing ";" leaves the
        // rest in the field. Fields are taken as they stand.
        const qsizetype first = line.indexOf(QLatin1Char(';'));
        const QString otdText = first < 0 ? line : line.left(first);
        const QString rest = first < 0 ? QString() : line.mid(first + 1);
        const qsizetype second = rest.indexOf(QLatin1Char(';'));
        const QString podText = second < 0 ? rest : rest.left(second);
        // Any further ";" stays in the code field: "5;а;91E0;x" gives the code "91E0;x", which
        // matches no "mesto" entry and is logged.
        const QString codeText = second < 0 ? QString() : rest.mid(second + 1);
        if (otdText.isEmpty() || podText.isEmpty() || codeText.isEmpty())
            continue;
        bool isNumber = false;
        const int otd = otdText.toInt(&isNumber);
        // The range check keeps the value inside quint16 before the cast below.
        if (!isNumber || otd < 0 || otd > 65535) {
            if (lineNumber == 1)
                continue;
            if (!askContinue(lineNumber))
                return HabitatCsvResult::Cancelled;
            continue;
        }
        HabitatCsvEntry entry;
        entry.otd = quint16(otd);
        entry.pod = PodotdelNameToCode(podText);
        entry.code = habitatNameCode(codeText);
        if (entry.pod == 0)
            csv.log.append(QStringLiteral("CSV файл: невалидно име на подотдел \"%1\" в ред %2").arg(quotedLineText(podText)).arg(lineNumber));
        if (entry.code == 0)
            csv.log.append(QStringLiteral("CSV файл: невалидeн код за местообитание \"%1\" в ред %2").arg(quotedLineText(codeText)).arg(lineNumber));
        csv.entries.append(entry);
    }
    return HabitatCsvResult::Read;
}
