/*
 * Turns the system's reasons for a failed file operation into the program's own texts, taken from
 * a table of errno values and UTF-8 texts. A code is looked up row by row. A system text is
 * matched against what both qt_error_string and std::strerror give for each row's code, so either
 * source maps to the same words. A reason with no row is wrapped by systemErrorText, and a text
 * with any Cyrillic letter passes through, so a reason can go through the text overload more than
 * once.
 */
#include "platform/FileErrors.h"

#include <QDir>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

struct Reason {
    int code;
    const char *text;
};

// UTF-8 texts. Codes the user can do the same about share their words: EPERM reads as
// EACCES, EWOULDBLOCK as EAGAIN, ENOTSUP as EOPNOTSUPP (on Linux some are one value,
// which the look-up takes at its first row).
constexpr std::array kReasons{
    Reason{ENOSPC, "няма свободно място на диска"},
    Reason{EDQUOT, "квотата ви на диска е изчерпана"},
    Reason{EFBIG, "файлът е твърде голям"},
    Reason{EOVERFLOW, "файлът е твърде голям за тази операция"},
    Reason{EACCES, "нямате права за достъп до файла"},
    Reason{EPERM, "нямате права за достъп до файла"},
    Reason{EROFS, "файловата система е само за четене"},
    Reason{ENOENT, "няма такъв файл"},
    Reason{ENOTDIR, "част от пътя до файла не е папка"},
    Reason{EISDIR, "това е папка, а не файл"},
    Reason{ENXIO, "няма такова устройство"},
    Reason{ENODEV, "няма такова устройство"},
    Reason{EBUSY, "файлът е зает от друга програма"},
    Reason{ETXTBSY, "файлът е зает от друга програма"},
    Reason{EAGAIN, "файлът е временно недостъпен; опитайте отново"},
    Reason{EWOULDBLOCK, "файлът е временно недостъпен; опитайте отново"},
    Reason{EINTR, "операцията е прекъсната"},
    Reason{ENAMETOOLONG, "името на файла е твърде дълго"},
    Reason{ELOOP, "твърде много символни връзки"},
    Reason{EIO, "грешка при четене или запис на диска"},
    Reason{EINVAL, "файловата система не допуска тази операция с файла"},
    Reason{EOPNOTSUPP, "файловата система не поддържа тази операция"},
    Reason{ENOTSUP, "файловата система не поддържа тази операция"},
    Reason{ENOSYS, "системата не поддържа тази операция"},
    Reason{EEXIST, "файл с това име вече съществува"},
    Reason{ENOTEMPTY, "папката не е празна"},
    Reason{EXDEV, "файлът не може да бъде преместен в друга файлова система"},
    Reason{EMLINK, "твърде много връзки към файла"},
    Reason{EMFILE, "програмата е отворила твърде много файлове"},
    Reason{ENFILE, "в системата са отворени твърде много файлове"},
    Reason{ENOMEM, "няма достатъчно памет"},
    Reason{ESTALE, "файлът в мрежовата папка вече не е достъпен"},
    Reason{EPIPE, "връзката с получателя на данните е прекъсната"},
    Reason{EBADF, "файлът не е отворен за тази операция"},
    Reason{ETIMEDOUT, "времето за достъп до файла изтече"},
};

// Linear scan in table order: the first row with the code wins, so where two macros share one
// value the earlier row's text is used. Null when no row has the code.
const Reason *findReason(int code)
{
    for (const Reason &reason : kReasons) {
        if (reason.code == code)
            return &reason;
    }
    return nullptr;
}

QString systemErrorText(const QString &systemText)
{
    return QStringLiteral("системна грешка (%1)").arg(systemText);
}

// One Cyrillic character is enough. A wrapped text such as systemErrorText("Disk quota") begins
// with Cyrillic words, so when it is fed back in it returns unchanged instead of being wrapped
// twice.
bool hasCyrillic(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    }
    return false;
}

} // namespace

QString fileErrorReason(int code)
{
    if (const Reason *reason = findReason(code))
        return QString::fromUtf8(reason->text);
    return systemErrorText(qt_error_string(code));
}

bool hasOwnFileErrorWords(int code)
{
    return findReason(code) != nullptr;
}

QString fileErrorReason(const QString &systemText)
{
    for (const Reason &reason : kReasons) {
        // Both system sources are compared because QFile's errorString() and std::strerror may
        // word the same code differently; the first matching row decides.
        if (systemText == qt_error_string(reason.code) || systemText == QString::fromLocal8Bit(std::strerror(reason.code)))
            return QString::fromUtf8(reason.text);
    }
    // Our own words, or a text built from them, pass through as they are.
    if (systemText.isEmpty() || hasCyrillic(systemText))
        return systemText;
    // Any other non-empty text, such as a library's own message, is shown as a system error.
    return systemErrorText(systemText);
}

QString notRegularFileReason()
{
    return QStringLiteral("не е обикновен файл");
}

QString brokenLinkReason()
{
    return QStringLiteral("символната връзка сочи към файл, който не съществува");
}

QString fileOpenFailureText(const QString &name, const QString &reason)
{
    const QString text = QStringLiteral("Не може да бъде отворен файл %1").arg(QDir::toNativeSeparators(name));
    const QString why = fileErrorReason(reason);
    // The reason goes through the text overload, so a table text, an already translated reason and
    // a raw system text all come out the same way. Only an empty reason drops the parenthesis.
    return why.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, why);
}
