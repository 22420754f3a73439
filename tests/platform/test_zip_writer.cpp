/*
 * These tests check that ZipWriter writes its archive only when close succeeds. Entries are added
 * after open and read back with libzip. A close that fails leaves no file, and a writer dropped
 * without close leaves any existing file at its path as it was.
 */
#include "platform/FileErrors.h"
#include "platform/ZipArchive.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

TEST(ZipWriter, WritesTheEntriesOnClose)
{
    TestDir dir;
    const QString source = dir.write(QStringLiteral("a.txt"), "alpha");
    const QString path = dir.file(QStringLiteral("out.zip"));
    ZipWriter zip;
    ASSERT_TRUE(zip.open(path));
    ASSERT_TRUE(zip.addDirectory(QStringLiteral("Проект/")));
    ASSERT_TRUE(zip.addFile(source, QStringLiteral("Проект/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(path)); // nothing is written before close
    ASSERT_TRUE(zip.close());

    int error = 0;
    // The archive is read back with libzip directly, not through ZipWriter; encodeName gives the
    // path in the local file-name encoding.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    // There are two entries: the directory and the file inside it.
    EXPECT_EQ(zip_get_num_entries(archive, 0), 2);
    // The Cyrillic name is looked up as UTF-8, so this passes only if it was stored in that
    // encoding.
    const zip_int64_t index = zip_name_locate(archive, "Проект/a.txt", ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    // The buffer is zeroed and larger than the five bytes read, so the text stays terminated for
    // EXPECT_STREQ.
    char text[8] = {};
    EXPECT_EQ(zip_fread(file, text, sizeof text), 5);
    EXPECT_STREQ(text, "alpha");
    zip_fclose(file);
    zip_close(archive);
}

TEST(ZipWriter, AFailureWhileWritingLeavesNoFile)
{
    TestDir dir;
    const QString source = dir.write(QStringLiteral("a.txt"), "alpha");
    const QString path = dir.file(QStringLiteral("out.zip"));
    ZipWriter zip;
    ASSERT_TRUE(zip.open(path));
    ASSERT_TRUE(zip.addFile(source, QStringLiteral("a.txt")));
    // The source is read only on close, so removing it here makes close fail with ENOENT.
    ASSERT_TRUE(QFile::remove(source)); // gone before it is read
    EXPECT_FALSE(zip.close());
    EXPECT_EQ(zip.errorString(), QStringLiteral("Файл %1 не може да бъде архивиран (%2)")
                                     .arg(source, fileErrorReason(ENOENT)));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The source is gone as well, so an empty listing also means close left no partial or
    // temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(ZipWriter, DiscardWritesNothing)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("out.zip"), "previous");
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.open(path));
        ASSERT_TRUE(zip.addDirectory(QStringLiteral("x/")));
    } // dropped without close
    EXPECT_EQ(TestDir::read(path), QByteArray("previous"));
}

} // namespace
