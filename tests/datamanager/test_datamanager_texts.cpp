#include "core/record/SubcompartmentNames.h"
#include "datamanager/CsvTemplates.h"
#include "datamanager/CyrillicRepair.h"
#include "datamanager/OtdPodText.h"
#include "datamanager/ProjectArchive.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(OtdPodText, IsValidOtdPod)
{
    ASSERT_TRUE(BuildPodotdelNames());
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"1:а", true},   {"9999:б1", true}, {"0:а", true},  {"-3:а", true}, {"1а", false},
        {"10000:а", false}, {"x:а", false}, {"1:", false}, {"1: а", false}, {"1:я9999", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidOtdPod(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(ProjectArchive, LastDirectory)
{
    const struct {
        const char *path, *name;
    } cases[] = {
        {"/data/Проекти/ДГС Бяла", "ДГС Бяла"}, {"/data/Проекти/ДГС Бяла/", "ДГС Бяла"},
        {"C:\\proj\\dgs\\", "dgs"}, {"C:dgs", "dgs"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastDirectory(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(ProjectArchive, NameIsSafeForFiles)
{
    const QString name = ProjectArchiveName(QStringLiteral("/data/bqla"), QStringLiteral("ДГС Бяла"),
                                            QStringLiteral("2024"), QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    EXPECT_TRUE(name.startsWith(QStringLiteral("bqla_DGS_Byala_2024_(")));
    EXPECT_EQ(name, QStringLiteral("bqla_DGS_Byala_2024_(04_03_2026_09_05_07).zip"));
    for (const QChar c : name.mid(0, name.size() - 4))
        EXPECT_TRUE(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('(')
                    || c == QLatin1Char(')'))
            << name.toStdString();
}

TEST(CsvTemplates, EachKindWritesItsHeaderInWindows1251)
{
    TestDir dir;
    for (const CsvTemplateKind &kind : kCsvTemplates) {
        const QString path = dir.write(QString::fromLatin1(kind.fileName), "old contents that are longer");
        ASSERT_TRUE(GetCsvTemplate(QString::fromLatin1(kind.kind), path));
        EXPECT_EQ(TestDir::read(path), codepage::encodeWin1251(QString::fromUtf8(kind.header)) + "\r\n") << kind.kind;
    }
    EXPECT_EQ(TestDir::read(dir.file(QStringLiteral("qta_notes_import.csv"))),
              QByteArray("\xCE\xF2\xE4\xE5\xEB;\xCF\xEE\xE4\xEE\xF2\xE4\xE5\xEB;\xD0\xE5\xE4" "1;"
                         "\xD0\xE5\xE4" "2;\xD0\xE5\xE4" "3;\xD0\xE5\xE4" "4\r\n"));
    const QString other = dir.write(QStringLiteral("x.csv"), "old");
    EXPECT_TRUE(GetCsvTemplate(QStringLiteral("unknown"), other));
    EXPECT_EQ(TestDir::read(other), QByteArray());
    EXPECT_FALSE(GetCsvTemplate(QStringLiteral("area"), dir.file(QStringLiteral("no/such/folder.csv"))));
    EXPECT_EQ(csvTemplateFileName(QStringLiteral("oldpod")), QStringLiteral("qta_oldpod_import.csv"));
}

TEST(CyrillicRepair, FixCyrillicRaisesOnlyTheDamagedRange)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QByteArray fixed = FixCyrillic(all);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(quint8(fixed[b]), b >= 0x80 && b <= 0xBF ? b + 0x40 : b) << b;
}

TEST(CyrillicRepair, OnlyTextThatShowsTheDamageIsRepaired)
{
    const auto damaged = [](const QString &text) {
        QByteArray bytes = codepage::encodeWin1251(text);
        for (char &c : bytes)
            if (quint8(c) >= 0xC0)
                c = char(quint8(c) - 0x40);
        return codepage::decodeWin1251(bytes);
    };
    const struct {
        QString text;
        QString repaired;
    } cases[] = {
        {damaged(QStringLiteral("ОБЕКТ")), QStringLiteral("ОБЕКТ")},
        {damaged(QStringLiteral("пиене")), QStringLiteral("пиене")},
        // "а" and "р" lose their bit to the no-break space and "°", which sound text
        // holds too: such a text cannot be told from a sound one and stays.
        {damaged(QStringLiteral("гора")), damaged(QStringLiteral("гора"))},
        {damaged(QStringLiteral("б1")), QStringLiteral("б1")},
        {QStringLiteral("вече е на кирилица"), QStringLiteral("вече е на кирилица")},
        {QStringLiteral("№ 12"), QStringLiteral("№ 12")},
        {QStringLiteral("ёж"), QStringLiteral("ёж")},
        {QStringLiteral("45°"), QStringLiteral("45°")},
        {QStringLiteral("12\u00A05"), QStringLiteral("12\u00A05")},
        {QStringLiteral("«A»"), QStringLiteral("«A»")},
        {QStringLiteral("1–5"), QStringLiteral("1–5")},
        {QStringLiteral("plain 123"), QStringLiteral("plain 123")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(repairCyrillicText(c.text), c.repaired) << c.text.toStdString();
}

TEST(CyrillicRepair, TableFieldsAreRepairedInPlace)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("podotd.dbf"));
    DbfTable table;
    ASSERT_TRUE(table.create(path, {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                    DbfField::character(QStringLiteral("ZABELEJKA"), 10)}));
    DbfRow row = table.newRow();
    row.setInteger(u"OTD", 4);
    row.setText(u"POD", codepage::decodeWin1251("\xA2" "1")); // "в1" without its 0x40 bit
    row.setText(u"ZABELEJKA", QStringLiteral("№ 5"));
    ASSERT_GE(table.append(row), 0);
    table.close();

    QString message;
    ASSERT_TRUE(repairTableCyrillic(path, {QStringLiteral("POD"), QStringLiteral("ZABELEJKA")}, &message));
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(table.row(0).text(u"POD"), QStringLiteral("в1"));
    EXPECT_EQ(table.row(0).text(u"ZABELEJKA"), QStringLiteral("№ 5"));
    EXPECT_EQ(table.row(0).integer(u"OTD"), 4);

    EXPECT_FALSE(repairTableCyrillic(dir.file(QStringLiteral("none.dbf")), {QStringLiteral("POD")}, &message));
    EXPECT_TRUE(message.contains(QStringLiteral("none.dbf")));
}

} // namespace
