#include "core/app/ProgressAndLog.h"

#include <QRegularExpression>

namespace {

ProgressSink *installedProgress = nullptr;
MessageLog *installedLog = nullptr;

} // namespace

void MemoryMessageLog::addLine(const QString &text)
{
    if (lines_.size() > kMessageLogLineCap)
        return;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    lines_.append(text.split(breaks));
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
