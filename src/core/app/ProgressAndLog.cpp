#include "core/app/ProgressAndLog.h"

#include <QRegularExpression>

namespace {

ProgressSink *installedProgress = nullptr;
MessageLog *installedLog = nullptr;

} // namespace

QString messageLogCutLine(int leftOut)
{
    if (leftOut == 1)
        return QStringLiteral("… списъкът е съкратен: още 1 ред не е показан.");
    return QStringLiteral("… списъкът е съкратен: още %1 реда не са показани.").arg(leftOut);
}

void MemoryMessageLog::addLine(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    const QStringList added = text.split(breaks);
    if (leftOut_ > 0 || lines_.size() > kMessageLogLineCap) {
        if (leftOut_ > 0)
            lines_.removeLast();
        leftOut_ += int(added.size());
        lines_.append(messageLogCutLine(leftOut_));
        return;
    }
    lines_.append(added);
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
