/*
 * Builds the staging table zem.dbf in the project folder, which pairs each subcompartment
 * ("OTD:POD" in KEY) with a land-area number, read either from ARE files or from a CSV file. Rows
 * read are held in read_ and written to the new, empty table in one go by storeRows. check tests
 * the staged numbers against the land-area list. input then walks the compartment records, gives
 * each matched record its ZEM, EKNM and OBS, and sets DITA on the staged row it used, so that
 * staged rows left unmatched can be reported. Each ZemStaging keeps its own table and its own
 * caption for messages, so the ARE and CSV imports do not share state.
 */
#include "core/land/LandImportStaging.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/land/LandAreaText.h"
#include "core/land/LandAreas.h"
#include "core/land/LandCodePass.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/project/ProjectTables.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/AreaText.h"
#include "core/util/CsvText.h"
#include "core/util/ElapsedTime.h"
#include "platform/CodePage.h"
#include "platform/FileNames.h"
#include "platform/FileRead.h"
#include "platform/TableRewrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <array>
#include <set>
#include <utility>

namespace {

// Same bound as the land-area list uses; arrays sized kMaxZemId + 1 are indexed by number.
constexpr int kMaxZemId = 254;

const DbfFieldList &stagingFields()
{
    // KEY holds the "OTD:POD" text that input looks records up by. DITA starts at 0 and is set to
    // 1 when a record matches the row.
    static const DbfFieldList fields{
        DbfField::integer(QStringLiteral("OTD")),   DbfField::character(QStringLiteral("POD"), 10),
        DbfField::bcd(QStringLiteral("ZEMID"), 19, 1), DbfField::integer(QStringLiteral("TRELIS")),
        DbfField::integer(QStringLiteral("DITA")),  DbfField::character(QStringLiteral("KEY"), 12)};
    return fields;
}

// The lines of a text file, without their line ends.
QList<QByteArray> fileLines(const QByteArray &bytes)
{
    // Lines are split on '\n' only, and a trailing '\r' is then cut, so LF and CRLF files read
    // alike. A final line end leaves no empty last line.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

bool readWholeFile(const QString &path, QByteArray &bytes)
{
    // The failure is shown here, so callers just stop.
    if (!readRegularFile(path, bytes)) {
        showMessage(QStringLiteral("Неможе да бъде отворен файл ") + QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool parseInteger(const QString &text, qint64 &value)
{
    bool ok = false;
    // An empty or non-numeric text such as "12a" fails.
    value = text.toLongLong(&ok);
    return ok;
}

} // namespace

ZemStaging::ZemStaging(Source source)
    : caption_(source == Source::Are ? QStringLiteral("Импорт на землища от ARE файлове")
                                     : QStringLiteral("Импорт на землища от CSV файл"))
{
}

bool ZemStaging::recreate(const QString &folder)
{
    // The table is closed first so that its files can be removed. Both files are found by name
    // regardless of case, and one that cannot be deleted stops the import before anything is
    // created.
    table_.close();
    for (const char *name : {"zem.MDX", "zem.dbf"}) {
        const QString path = findFileNoCase(folder, QString::fromLatin1(name));
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            showError(QStringLiteral("Неможе да бъде изтрит файл %1.").arg(QString::fromLatin1(name).toLower()), caption_);
            return false;
        }
    }
    if (!table_.create(QDir(folder).filePath(QStringLiteral("zem.dbf")), stagingFields())) {
        table_.close();
        showError(QStringLiteral("Неможе да бъде отворена база zem.dbf."), caption_);
        return false;
    }
    return true;
}

void ZemStaging::dropTable()
{
    // The path is read before the table is closed.
    const QString path = table_.path();
    table_.close();
    QFile::remove(path);
}

bool ZemStaging::appendRow(qint64 otd, const QString &otdText, const QString &pod, qint64 zemId)
{
    DbfRow row = table_.newRow();
    // The && chain stops at the first value that does not fit. Such a row is not kept, and the
    // answer false makes the caller ask whether to go on. Example: otdText "12" and pod "3а" give
    // KEY "12:3а".
    const bool fits = row.setInteger(u"OTD", otd) && row.setText(u"POD", pod) && row.setInteger(u"ZEMID", zemId)
                      && row.setInteger(u"TRELIS", 0) && row.setInteger(u"DITA", 0)
                      && row.setText(u"KEY", otdText + QLatin1Char(':') + pod);
    if (fits)
        read_.append(row);
    return fits;
}

bool ZemStaging::storeRows()
{
    // std::exchange empties read_, so a second call cannot store the same rows again.
    const QList<DbfRow> rows = std::exchange(read_, {});
    if (rows.isEmpty())
        return true;
    // The rows go into the new, empty table in one write: on a full disk it stays empty,
    // never holding a part of the file.
    static const QList<QByteArray> none;
    QString error;
    if (appendRowsWhole(table_, rows, &none, &error))
        return true;
    showError(error, caption_);
    return false;
}

void ZemStaging::loadAreFiles(const QString &folder, const QStringList &paths)
{
    if (!recreate(folder))
        return;
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Моля изчакайте..."), QString(), int(paths.size()));
    progress.showWindow();
    bool cancelled = false;
    // A file's place in the list becomes its ZEMID (i + 1): the first file gives land area 1, the
    // third gives land area 3, so the order of the list sets the numbers.
    for (int i = 0; i < paths.size() && !cancelled; ++i) {
        const QString &path = paths.at(i);
        QByteArray bytes;
        if (QFileInfo(path).isFile() && readWholeFile(path, bytes)) {
            const QList<QByteArray> lines = fileLines(bytes);
            for (int n = 0; n < lines.size(); ++n) {
                progress.processEvents();
                const QByteArray &line = lines.at(n);
                // Lines that start with a space are passed over. Runs of spaces count as one
                // separator, and lines with fewer than two words are skipped. Example: "12  3a"
                // gives OTD 12 and POD "3a".
                if (line.startsWith(' '))
                    continue;
                const QList<QByteArray> tokens = line.split(' ');
                QList<QByteArray> words;
                for (const QByteArray &t : tokens) {
                    if (!t.isEmpty())
                        words.append(t);
                }
                if (words.size() < 2)
                    continue;
                const QString otdText = QString::fromLatin1(words.at(0));
                // The compartment number is read as Latin-1. The subcompartment name goes from MIK
                // to Windows-1251 and is then decoded.
                const QString pod = codepage::decodeWin1251(MikToWin1251(words.at(1)));
                qint64 otd = 0;
                if (parseInteger(otdText, otd) && appendRow(otd, otdText, pod, i + 1))
                    continue;
                // Cancel stops every remaining file, not only this one.
                if (!askOkCancel(QStringLiteral("Грешка в данните при четене от файл %1 в ред %2")
                                     .arg(QDir::toNativeSeparators(path), QString::number(n + 1)),
                                 caption_)) {
                    cancelled = true;
                    break;
                }
            }
        }
        // A path that is not a regular file, or cannot be read, still moves the gauge on.
        progress.setProgress(i + 1);
    }
    progress.closeWindow();
    if (cancelled) {
        // On cancel, both the rows read so far and the staging table are discarded.
        read_.clear();
        dropTable();
    } else {
        storeRows();
    }
}

int ZemStaging::loadCsvFile(const QString &folder, const QString &path)
{
    // 0 is answered both on failure and when no row was taken.
    if (!recreate(folder))
        return 0;
    QByteArray bytes;
    if (!readWholeFile(path, bytes))
        return 0;
    const QStringList lines = decodeLandAreaLines(bytes);

    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Зареждане на данни от файл..."), QString(), int(lines.size()));
    progress.showWindow();
    MessageLog &log = messageLog();
    log.clear();
    std::set<qint64> used;
    for (int n = 0; n < lines.size(); ++n) {
        progress.processEvents();
        progress.setProgress(n + 1);
        bool unclosed = false;
        // Fields are separated by ';': 0 is the compartment, 1 the subcompartment, 2 the land-area
        // number. A line with an unclosed quote is logged and skipped.
        QStringList fields = SplitCsvLine(lines.at(n), QLatin1Char(';'), &unclosed);
        if (unclosed) {
            log.addLine(unclosedQuoteLine(n + 1, QDir::toNativeSeparators(path)));
            continue;
        }
        for (QString &f : fields)
            f = f.trimmed();
        const QString otdText = fields.value(0);
        // An empty first field, or one holding '*', skips the line without a message.
        if (otdText.isEmpty() || otdText.contains(QLatin1Char('*')))
            continue;
        qint64 otd = 0, zemId = 0;
        if (!parseInteger(otdText, otd)) {
            log.addLine(QStringLiteral("Невалиднa стойност ('%1') за номер на отдел в ред %2").arg(quotedLineText(otdText), QString::number(n + 1)));
            continue;
        }
        if (!parseInteger(fields.value(2), zemId)) {
            log.addLine(QStringLiteral("Невалиднa стойност ('%1') за номер на землище в ред %2").arg(quotedLineText(fields.value(2)), QString::number(n + 1)));
            continue;
        }
        // Numbers outside 1..kMaxZemId are skipped without a message.
        if (zemId < 1 || zemId > kMaxZemId)
            continue;
        if (appendRow(otd, otdText, fields.value(1), zemId)) {
            // The set counts distinct numbers: kept rows with 3, 3 and 5 give 2.
            used.insert(zemId);
            continue;
        }
        // Cancel here stops the reading but still stores the rows taken so far, unlike the ARE
        // load.
        if (!askOkCancel(QStringLiteral("Грешка в данните в ред %1 при четене от файл %2. Натисне бутон OK за да продължите или CANCEL за отказ.")
                             .arg(QString::number(n + 1), QDir::toNativeSeparators(path)),
                         QStringLiteral("Землища")))
            break;
    }
    progress.closeWindow();
    const bool stored = storeRows();
    if (log.hasLines())
        log.showWindow();
    return stored ? int(used.size()) : 0;
}

bool ZemStaging::check()
{
    MessageLog &log = messageLog();
    log.clear();
    // With no rows, the answer is false and no message is shown.
    if (!hasRows())
        return false;
    std::array<bool, kMaxZemId + 1> used{};
    table_.forEachRow([&](int, const DbfRow &row) {
        const qint64 id = row.integer(u"ZEMID");
        // An out-of-range number, such as 0 or 300, is logged with its row's KEY.
        if (id < 1 || id > kMaxZemId)
            log.addLine(QStringLiteral("%1 - некоректна стойност (%2) за номер на землище").arg(row.text(u"KEY"), QString::number(id)));
        else
            used[id] = true;
        return true;
    });
    for (int id = 1; id <= kMaxZemId; ++id) {
        // Every land area a staged row names must have a row in the land-area list.
        if (used[id] && !HasZemRow(quint8(id)))
            log.addLine(QStringLiteral("Липсват въведени ЕКНМ и ИМЕ на НАСЕЛЕНО МЯСТО за номер на землище %1").arg(id));
    }
    if (!log.hasLines())
        return true;
    log.showWindow();
    return false;
}

void ZemStaging::input(const QString &folder, quint16 lastOtdel, bool writeRecords)
{
    if (!QDir(folder).exists()) {
        showError(QStringLiteral("Неможе да бъде намеренa директория %1").arg(QDir::toNativeSeparators(folder)),
                  QStringLiteral("Таблици"));
        return;
    }
    MessageLog &log = messageLog();
    log.clear();
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Въвеждане на землища..."), QString(), lastOtdel);
    progress.showWindow();
    // Start time for the elapsed time in the closing message.
    const QDateTime started = QDateTime::currentDateTime();

    // The list is read once, not once per record.
    std::array<qint32, 256> eknmOf{};
    // 256 entries cover every quint8 value, so record.ZEM below can index the array without a
    // bounds test.
    for (int zem = 0; zem < 256; ++zem)
        eknmOf[zem] = GetZemEknmCode(quint8(zem));
    // Rows are grouped by KEY so that each record needs only one hash lookup. Where a key has
    // several rows, only the first is applied and the record is reported as a duplicate.
    QHash<QString, QList<int>> rowsByKey;
    table_.forEachRow([&](int record, const DbfRow &row) {
        rowsByKey[row.text(u"KEY")].append(record);
        return true;
    });

    int compartments = 0, matched = 0;
    qint64 areaTenths = 0;
    int lastCounted = -1;
    const bool written = passOverZemRecords(folder, lastOtdel, writeRecords, [&](quint16 otdel, TPodotdelRec &record) {
        // The visitor is called for each record, compartment by compartment, so this counts the
        // compartments that have records: records in compartments 0, 0 and 2 give 2.
        if (otdel != lastCounted) {
            lastCounted = otdel;
            ++compartments;
        }
        const QString name = PodotdelCodeToName(record.POD);
        // Built like KEY in appendRow, so a match needs the same text: compartment 12 with
        // subcompartment "3а" gives "12:3а".
        const QString key = QString::number(otdel) + QLatin1Char(':') + name;
        const QList<int> rows = rowsByKey.value(key);
        if (rows.isEmpty()) {
            log.addLine(QStringLiteral("%1:%2 - липсва номер на землище за въвеждане").arg(QString::number(otdel), name));
            return false;
        }
        DbfRow first = table_.row(rows.first());
        // Only the low 8 bits of ZEMID are kept; check keeps staged numbers within 1..kMaxZemId.
        record.ZEM = quint8(first.integer(u"ZEMID") & 0xFF);
        record.EKNM = eknmOf[record.ZEM];
        record.OBS = quint16(EknmToObs(record.EKNM));
        // Areas are summed in tenths and formatted for the final message.
        areaTenths += qint32(record.AREA);
        ++matched;
        // Staged rows still at DITA 0 after the walk are reported as having no description.
        first.setInteger(u"DITA", 1);
        if (!table_.update(rows.first(), first))
            log.addLine(table_.errorString());
        if (rows.size() > 1)
            log.addLine(QStringLiteral("%1:%2 - дублиран подотдел в списъка за въвеждане").arg(QString::number(otdel), name));
        // With writeRecords off, no record counts as changed and no file is rewritten, but the
        // counting, the DITA marks and the reports still take place.
        return writeRecords;
    });
    progress.closeWindow();
    // A walk that stops early gives no summary; passOverZemRecords has already shown its message.
    if (!written)
        return;

    table_.forEachRow([&](int, const DbfRow &row) {
        if (row.integer(u"DITA") == 0)
            log.addLine(QStringLiteral("%1:%2 - липсва таксационно описание").arg(QString::number(row.integer(u"OTD")), row.text(u"POD")));
        return true;
    });
    const QString area = formatTenths(areaTenths);
    showMessage(QStringLiteral("Въведени землища в %1 подотдела (%2 отдела) с площ %3 xa за %4")
                    .arg(QString::number(matched), QString::number(compartments), area,
                         FormatElapsedSeconds(QDateTime::currentDateTime(), started)));
    if (log.hasLines())
        log.showWindow();
}
