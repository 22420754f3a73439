/*
 * Keeps the installed progress sink and message log behind accessors that fall back to a silent
 * sink and an in-memory log, and keeps a log's lines under a cap. appendCappedLines is the one
 * trimming rule shared by addLine and setLines. showEarlyMessages moves the lines the memory log
 * gathered before a real log was installed into that log.
 */
#include "core/app/ProgressAndLog.h"

#include <QRegularExpression>

namespace {

ProgressSink *installedProgress = nullptr;
MessageLog *installedLog = nullptr;

} // namespace

namespace {

QStringList splitLogLines(const QString &text)
{
    // CRLF comes first in the alternation, so it counts as one break rather than two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

} // namespace

QString messageLogCutLine(int leftOut)
{
    if (leftOut == 1)
        return QStringLiteral("… списъкът е съкратен: тук 1 ред не е показан.");
    return QStringLiteral("… списъкът е съкратен: тук %1 реда не са показани.").arg(leftOut);
}

void appendCappedLines(QStringList &lines, int &leftOut, const QStringList &added)
{
    lines.append(added);
    // Nothing is trimmed until the list passes the cap plus one: at 15002 lines the cut line goes
    // in at index 13000, 2 lines after it are removed and leftOut becomes 2, leaving 15001 lines.
    if (leftOut == 0 && lines.size() <= kMessageLogLineCap + 1)
        return;
    // The cut line is inserted only once; later calls reuse its slot at kMessageLogKeptFirst.
    if (leftOut == 0)
        lines.insert(kMessageLogKeptFirst, QString());
    const qsizetype drop = lines.size() - (kMessageLogKeptFirst + 1 + kMessageLogKeptLast);
    if (drop > 0) {
        lines.remove(kMessageLogKeptFirst + 1, drop);
        leftOut += int(drop);
    }
    // Rewritten on each trim, so the count it shows stays current.
    lines[kMessageLogKeptFirst] = messageLogCutLine(leftOut);
}

void MemoryMessageLog::addLine(const QString &text)
{
    appendCappedLines(lines_, leftOut_, splitLogLines(text));
}

void MemoryMessageLog::setLines(const QStringList &lines)
{
    // Starts from empty, so leftOut restarts at 0, and appends all the split lines in one call, so
    // a single trim applies.
    clear();
    QStringList all;
    for (const QString &line : lines)
        all.append(splitLogLines(line));
    appendCappedLines(lines_, leftOut_, all);
}

ProgressSink &progressSink()
{
    static ProgressSink silent;
    return installedProgress ? *installedProgress : silent;
}

void setProgressSink(ProgressSink *sink)
{
    installedProgress = sink;
}

MemoryMessageLog &memoryMessageLog()
{
    static MemoryMessageLog log;
    return log;
}

MessageLog &messageLog()
{
    return installedLog ? *installedLog : memoryMessageLog();
}

void showEarlyMessages()
{
    MemoryMessageLog &early = memoryMessageLog();
    // There is nothing to move when no log is installed, when the installed log is the memory log
    // itself, or when the memory log holds no lines.
    if (!installedLog || installedLog == &early || !early.hasLines())
        return;
    for (const QString &line : early.lines())
        installedLog->addLine(line);
    early.clear();
    installedLog->showWindow();
}

void setMessageLog(MessageLog *log)
{
    installedLog = log;
}
