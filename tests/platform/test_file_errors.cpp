/*
 * Checks how file errors are turned into words for users. Each errno in the table must be known to
 * have its own words, and fileErrorReason must give those same words whether it is handed the
 * code, Qt's text for the code, or the C library's text for it. A second test takes a code with no
 * words of its own. It expects the system's text wrapped in a fixed phrase, and it expects any
 * text already in our words to pass through unchanged. A local helper checks that no expected
 * words contain a Latin letter.
 */
#include "platform/FileErrors.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Only ASCII a–z and A–Z count. Cyrillic letters, digits and punctuation pass, so this fails only
// if an expected reason still carries untranslated Latin text.
bool hasLatinLetter(const QString &text)
{
    for (const QChar c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    }
    return false;
}

} // namespace

// Every reason the checked writer and the readers can meet is said in the users' words,
// whether it comes as a code or as the system's text for it.
TEST(FileErrorReasons, EveryReasonUsersMeetIsInBulgarian)
{
    // Codes that share words, such as EACCES with EPERM and EBUSY with ETXTBSY, each get their own
    // row so every code is checked. The name field only labels a failing case.
    const struct {
        int code;
        const char *name;
        const char *words;
    } cases[] = {
        {ENOSPC, "ENOSPC", "няма свободно място на диска"},
        {EDQUOT, "EDQUOT", "квотата ви на диска е изчерпана"},
        {EFBIG, "EFBIG", "файлът е твърде голям"},
        {EOVERFLOW, "EOVERFLOW", "файлът е твърде голям за тази операция"},
        {EACCES, "EACCES", "нямате права за достъп до файла"},
        {EPERM, "EPERM", "нямате права за достъп до файла"},
        {EROFS, "EROFS", "файловата система е само за четене"},
        {ENOENT, "ENOENT", "няма такъв файл"},
        {ENOTDIR, "ENOTDIR", "част от пътя до файла не е папка"},
        {EISDIR, "EISDIR", "това е папка, а не файл"},
        {ENXIO, "ENXIO", "няма такова устройство"},
        {ENODEV, "ENODEV", "няма такова устройство"},
        {EBUSY, "EBUSY", "файлът е зает от друга програма"},
        {ETXTBSY, "ETXTBSY", "файлът е зает от друга програма"},
        {EAGAIN, "EAGAIN", "файлът е временно недостъпен; опитайте отново"},
        {EINTR, "EINTR", "операцията е прекъсната"},
        {ENAMETOOLONG, "ENAMETOOLONG", "името на файла е твърде дълго"},
        {ELOOP, "ELOOP", "твърде много символни връзки"},
        {EIO, "EIO", "грешка при четене или запис на диска"},
        {EINVAL, "EINVAL", "файловата система не допуска тази операция с файла"},
        {EOPNOTSUPP, "EOPNOTSUPP", "файловата система не поддържа тази операция"},
        {ENOSYS, "ENOSYS", "системата не поддържа тази операция"},
        {EEXIST, "EEXIST", "файл с това име вече съществува"},
        {ENOTEMPTY, "ENOTEMPTY", "папката не е празна"},
        {EXDEV, "EXDEV", "файлът не може да бъде преместен в друга файлова система"},
        {EMLINK, "EMLINK", "твърде много връзки към файла"},
        {EMFILE, "EMFILE", "програмата е отворила твърде много файлове"},
        {ENFILE, "ENFILE", "в системата са отворени твърде много файлове"},
        {ENOMEM, "ENOMEM", "няма достатъчно памет"},
        {ESTALE, "ESTALE", "файлът в мрежовата папка вече не е достъпен"},
        {EPIPE, "EPIPE", "връзката с получателя на данните е прекъсната"},
        {EBADF, "EBADF", "файлът не е отворен за тази операция"},
        {ETIMEDOUT, "ETIMEDOUT", "времето за достъп до файла изтече"},
    };
    for (const auto &c : cases) {
        const QString words = QString::fromUtf8(c.words);
        EXPECT_TRUE(hasOwnFileErrorWords(c.code)) << c.name;
        EXPECT_EQ(fileErrorReason(c.code), words) << c.name;
        // All three look-ups must agree: by code, by qt_error_string's text, and by strerror's
        // text decoded from the local 8-bit encoding.
        EXPECT_EQ(fileErrorReason(qt_error_string(c.code)), words) << c.name;
        EXPECT_EQ(fileErrorReason(QString::fromLocal8Bit(std::strerror(c.code))), words) << c.name;
        EXPECT_FALSE(hasLatinLetter(words)) << c.name;
    }
}

// A reason without words of its own is said as a system error, the system's text beside
// our words; words already ours are never wrapped again.
TEST(FileErrorReasons, AReasonWithoutWordsKeepsTheSystemTextBesideOurs)
{
    // The expectations below depend on EHOSTUNREACH having no words of its own, so the ASSERT ends
    // the test if it gains some.
    ASSERT_FALSE(hasOwnFileErrorWords(EHOSTUNREACH));
    const QString system = qt_error_string(EHOSTUNREACH);
    EXPECT_EQ(fileErrorReason(EHOSTUNREACH), QStringLiteral("системна грешка (%1)").arg(system));
    EXPECT_EQ(fileErrorReason(system), QStringLiteral("системна грешка (%1)").arg(system));

    // A reason fed back in must come out as it is, so wrapping never nests. This holds for one of
    // our own reasons, for a wrapped system error, for a byte-count message and for a null
    // QString.
    for (const QString &ours : {fileErrorReason(ENOSPC), fileErrorReason(EHOSTUNREACH),
                                QStringLiteral("записани са 100 от 700 байта"), QString()})
        EXPECT_EQ(fileErrorReason(ours), ours) << ours.toStdString();
}
