#include "core/batch/RefusedFiles.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"

#include <QDir>

RefusedFiles::RefusedFiles(const QString &caption, const QString &unknownReason)
    : caption_(caption), unknownReason_(unknownReason)
{
}

QString RefusedFiles::refusalText(const QString &path, const QString &reason) const
{
    const QString shown = QDir::toNativeSeparators(path);
    if (reason.isEmpty())
        return unknownReason_.arg(shown);
    return QStringLiteral("Не може да бъде отворен файл %1 (%2).").arg(shown, reason);
}

bool RefusedFiles::refuse(const QString &path, const QString &reason)
{
    if (stopped_)
        return false;
    const QString text = refusalText(path, reason);
    lines_.append(text);
    if (asked_)
        return true;
    asked_ = true;
    if (askYesNo(text + QStringLiteral("\n\nДа продължи ли операцията с останалите файлове? Файловете, които не могат "
                                       "да бъдат записани, ще бъдат изброени в края."),
                 caption_, UserMessages::Icon::Warning))
        return true;
    stopped_ = true;
    stopLine_ = QStringLiteral("Операцията е спряна при файл %1; следващите файлове не са променени.")
                    .arg(QDir::toNativeSeparators(path));
    return false;
}

void RefusedFiles::leaveAlone(const QString &line)
{
    lines_.append(line);
}

void RefusedFiles::report(const QString &header, const QString &countText) const
{
    if (count() == 0)
        return;
    MessageLog &log = messageLog();
    log.addLine(header);
    for (const QString &line : lines_)
        log.addLine(line);
    if (!stopLine_.isEmpty())
        log.addLine(stopLine_);
    log.addLine(countText.arg(count()));
    log.showWindow();
}
