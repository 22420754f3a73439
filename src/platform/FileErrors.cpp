#include "platform/FileErrors.h"

#include <QtGlobal>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

struct Reason {
    int code;
    const char *text;
};

// UTF-8 texts; EPERM reads as EACCES does, as the user can do the same about either.
constexpr std::array kReasons{
    Reason{ENOSPC, "няма свободно място на диска"},
    Reason{EFBIG, "файлът е твърде голям"},
    Reason{EACCES, "нямате права за достъп до файла"},
    Reason{EPERM, "нямате права за достъп до файла"},
    Reason{EROFS, "файловата система е само за четене"},
    Reason{ENOENT, "няма такъв файл"},
    Reason{ENAMETOOLONG, "името на файла е твърде дълго"},
    Reason{ELOOP, "твърде много символни връзки"},
    Reason{EIO, "грешка при четене или запис на диска"},
};

} // namespace

QString fileErrorReason(int code)
{
    for (const Reason &reason : kReasons) {
        if (reason.code == code)
            return QString::fromUtf8(reason.text);
    }
    return qt_error_string(code);
}

QString fileErrorReason(const QString &systemText)
{
    for (const Reason &reason : kReasons) {
        if (systemText == qt_error_string(reason.code) || systemText == QString::fromLocal8Bit(std::strerror(reason.code)))
            return QString::fromUtf8(reason.text);
    }
    return systemText;
}

QString notRegularFileReason()
{
    return QStringLiteral("не е обикновен файл");
}
