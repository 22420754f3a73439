#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"
#include "datamanager/CsvTemplates.h"
#include "datamanager/CyrillicRepair.h"
#include "datamanager/OtdPodText.h"
#include "datamanager/ProjectArchive.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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

// A text as it reads after its Cyrillic letters lost their 0x40 bit.
QString damaged(const char *utf8)
{
    QByteArray bytes = codepage::encodeWin1251(QString::fromUtf8(utf8));
    for (char &c : bytes)
        if (quint8(c) >= 0xC0)
            c = char(quint8(c) - 0x40);
    return codepage::decodeWin1251(bytes);
}

TEST(CyrillicRepair, DamagedTextIsMendedAndSoundTextLeftAlone)
{
    // Whole words and sentences: their letters land on bytes that sound text uses for
    // signs too (а on the no-break space, р on "°", ш on "ё", щ on "№", Ш on the byte
    // Windows-1251 leaves undefined), and the whole text is mended all the same.
    const char *words[] = {"подотдел", "гора", "а", "сухи дървета", "Шумака", "Цер, бук и габър: 70%", "ОБЕКТ",
                           "лъщящи ъгли", "ы ь э ю я", "б1"};
    for (const char *word : words)
        EXPECT_EQ(repairCyrillicText(damaged(word)), QString::fromUtf8(word)) << word;

    // A text that holds a Windows-1251 letter is sound, also beside signs of 0x80..0xBF;
    // so is one without any byte above 0x7F.
    const char *sound[] = {"вече е на кирилица", "№ 12 – гора", "ёж", "45° наклон", "«Бяла»", "plain 123", ""};
    for (const char *text : sound)
        EXPECT_EQ(repairCyrillicText(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;

    // Without a Cyrillic letter, lone typographic signs of the code page are sound too;
    // the bytes they share with damaged letters (щ, л, ы, Ц, Ч, Д, У, Ф) are no reason.
    // Signs side by side between digits, blanks or punctuation are signs as well.
    const char *signs[] = {"№ 15", "«Natura»", "10–20", "10 — 20", "„Natura 2000“", "”x”", "§ 3", "5 ±1", "45°", "(c) © 2024",
                           "a…b", "• 1", "15°–20°", "10%–20%", "t = 15°–20°", "(«§ 3»)", "1 №§ 2"};
    for (const char *text : signs)
        EXPECT_EQ(repairCyrillicText(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;

    // A damaged text is still mended where its bytes look like signs: lone (the word
    // "с" on "±") or in a run (a damaged word such as "лес" starts on "«").
    const char *withSigns[] = {"бук с габър", "лес", "щом", "Цех", "рЦ", "15 рЦ", "в Цех 5"};
    for (const char *word : withSigns)
        EXPECT_EQ(repairCyrillicText(damaged(word)), QString::fromUtf8(word)) << word;
    // Two signs side by side read as a damaged word, one sign beside a letter of another
    // Cyrillic alphabet as a damaged text.
    EXPECT_EQ(repairCyrillicText(QString::fromUtf8("«»")), QString::fromUtf8("лы"));

    // Short damaged words between numbers are words, not signs; signs glued to numbers
    // stay as they are.
    const struct {
        QString stored;
        const char *expected;
    } besideNumbers[] = {{damaged("15 до 20"), "15 до 20"},
                         {damaged("1 СТ 2"), "1 СТ 2"},
                         {QString::fromUtf8("15°–20°"), "15°–20°"},
                         {QString::fromUtf8("10%–20%"), "10%–20%"}};
    for (const auto &c : besideNumbers)
        EXPECT_EQ(repairCyrillicText(c.stored), QString::fromUtf8(c.expected)) << c.expected;
    EXPECT_EQ(repairCyrillicText(QString::fromUtf8("№ ў")), QString::fromUtf8("щ в"));

    // A mended text holds letters, so a second repair changes nothing.
    const QString once = repairCyrillicText(damaged("сухи дървета"));
    EXPECT_EQ(repairCyrillicText(once), once);
}

// Damaged texts mended exactly, whatever their letters look like beside numbers, and sound
// texts left byte for byte; signs glued to a Latin letter are the only signs a damaged text
// keeps.
TEST(CyrillicRepair, DamagedTextsAreMendedWholeAndSignsTouchingLatinLettersStay)
{
    // Units glued to numbers land on "±¬" (см), "°" (р), "«" (л), "№" (щ), "—" (Ч);
    // single-letter words beside numbers and runs at either end of the text.
    const char *mended[] = {"диаметър 30см", "дъб 2ра", "по 10лв", "жълт 5щ", "Rila 30см", "30см",
                            "см 30", "бук 2 с габър", "а 5 и 7 в", "щ 5 на 3 м", "10Ч20 мм", "лес 3 р",
                            "15 до 20", "1 СТ 2", "бук с габър", "лес", "щом", "Цех", "рЦ", "15 рЦ", "в Цех 5",
                            "гора «Rila»", "връх „Rila“ 30см"};
    for (const char *text : mended)
        EXPECT_EQ(repairCyrillicText(damaged(text)), QString::fromUtf8(text)) << text;

    // Any Cyrillic letter, or high bytes that are all signs standing alone, between
    // numbers, blanks or punctuation, or touching a Latin letter.
    const char *sound[] = {"диаметър 30±м", "вече 30см", "«Бяла»", "«Rila»–5", "„Rila“", "Rila™—BG", "„Natura 2000“",
                           "«A»", "№5, §3, ±2°", "15°–20°", "10%–20%", "1 №§ 2", "(«§ 3»)", "x™", "™x"};
    for (const char *text : sound)
        EXPECT_EQ(codepage::encodeWin1251(repairCyrillicText(QString::fromUtf8(text))),
                  codepage::encodeWin1251(QString::fromUtf8(text)))
            << text;
}

TEST(CyrillicRepair, TableFieldsAreRepairedInPlace)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("notes.dbf"));
    DbfTable table;
    ASSERT_TRUE(table.create(path, {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                    DbfField::character(QStringLiteral("ROW1"), 254),
                                    DbfField::character(QStringLiteral("ROW2"), 254),
                                    DbfField::character(QStringLiteral("ROW3"), 254)}));
    DbfRow row = table.newRow();
    row.setInteger(u"OTD", 4);
    row.setText(u"POD", damaged("в1"));
    row.setText(u"ROW1", damaged("сухи дървета в подотдела"));
    row.setText(u"ROW2", QStringLiteral("гора № 5"));
    row.setText(u"ROW3", damaged("гора")); // not a listed field
    ASSERT_GE(table.append(row), 0);
    row.setText(u"POD", damaged("а"));
    row.setText(u"ROW1", damaged("подотдел"));
    row.setText(u"ROW2", QStringLiteral("15°–20°"));
    ASSERT_GE(table.append(row), 0);
    table.close();

    const QList<CyrillicRepairField> fields{{QStringLiteral("POD"), CyrillicFieldKind::Name},
                                            {QStringLiteral("ROW1"), CyrillicFieldKind::FreeText},
                                            {QStringLiteral("ROW2"), CyrillicFieldKind::FreeText}};
    QString message;
    ASSERT_TRUE(repairTableCyrillic(path, fields, &message));
    const QByteArray once = TestDir::read(path);
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(table.row(0).integer(u"OTD"), 4);
    EXPECT_EQ(table.row(0).text(u"POD"), QStringLiteral("в1"));
    EXPECT_EQ(table.row(0).text(u"ROW1"), QStringLiteral("сухи дървета в подотдела"));
    EXPECT_EQ(table.row(0).text(u"ROW2"), QStringLiteral("гора № 5"));
    EXPECT_EQ(table.row(0).text(u"ROW3"), damaged("гора"));
    EXPECT_EQ(table.row(1).text(u"POD"), QStringLiteral("а"));
    EXPECT_EQ(table.row(1).text(u"ROW1"), QStringLiteral("подотдел"));
    EXPECT_EQ(table.row(1).text(u"ROW2"), QStringLiteral("15°–20°"));
    table.close();

    // A second repair finds nothing left to mend.
    ASSERT_TRUE(repairTableCyrillic(path, fields, &message));
    EXPECT_EQ(TestDir::read(path), once);

    EXPECT_FALSE(repairTableCyrillic(dir.file(QStringLiteral("none.dbf")), cyrillicRepairFields(u"imoti.dbf"_s), &message));
    EXPECT_TRUE(message.contains(QStringLiteral("none.dbf")));
}

// The three tables the data manager repairs, with the fields it repairs in each: sound
// texts with signs stay byte for byte in the free-text fields, sound names in the name
// fields, and damaged ones beside them are mended.
TEST(CyrillicRepair, SignsInTheRepairedTablesAreLeftAlone)
{
    const struct {
        const char *file;
        QStringList names;
        QStringList texts;
    } tables[] = {
        {"notes.dbf", {u"POD"_s}, {u"ROW1"_s, u"ROW2"_s, u"ROW3"_s, u"ROW4"_s}},
        {"imoti.dbf", {u"POD"_s}, {}},
        {"podotd.dbf", {u"POD"_s, u"POD_OLD"_s}, {u"ZABELEJKA"_s}},
    };
    const char *sound[] = {"№ 15", "«Natura»", "10–20", "„Бяла“ – 3", "§ 5, т. 2"};
    const char *hurt[] = {"гора", "сухи дървета", "лес", "а", "щом"};
    const char *soundNames[] = {"а", "б1", "3-12"};
    const char *hurtNames[] = {"щ", "р1", "с-2"};
    for (const auto &t : tables) {
        SCOPED_TRACE(t.file);
        // The fields the page's link repairs, and what each holds.
        QStringList expected;
        for (const CyrillicRepairField &field : cyrillicRepairFields(QString::fromUtf8(t.file))) {
            expected << field.name;
            EXPECT_EQ(field.kind, t.names.contains(field.name) ? CyrillicFieldKind::Name : CyrillicFieldKind::FreeText)
                << field.name.toStdString();
        }
        EXPECT_EQ(expected, t.names + t.texts);

        TestDir dir;
        const QString path = dir.file(QString::fromUtf8(t.file));
        QList<DbfField> fields;
        for (const QString &name : t.names)
            fields += DbfField::character(name, 10);
        for (const QString &name : t.texts)
            fields += DbfField::character(name, 254);
        DbfTable table;
        ASSERT_TRUE(table.create(path, fields));
        const auto put = [&](const char *const *names, const char *const *texts, bool damage) {
            DbfRow row = table.newRow();
            for (qsizetype i = 0; i < t.names.size(); ++i)
                row.setText(t.names[i], damage ? damaged(names[i]) : QString::fromUtf8(names[i]));
            for (qsizetype i = 0; i < t.texts.size(); ++i)
                row.setText(t.texts[i], damage ? damaged(texts[i]) : QString::fromUtf8(texts[i]));
            return table.append(row) >= 0;
        };
        ASSERT_TRUE(put(soundNames, sound, false));
        ASSERT_TRUE(put(hurtNames, hurt, true));
        table.close();

        QString message;
        ASSERT_TRUE(repairTableCyrillic(path, cyrillicRepairFields(QString::fromUtf8(t.file)), &message));
        ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
        for (qsizetype i = 0; i < t.names.size(); ++i) {
            EXPECT_EQ(table.row(0).text(t.names[i]), QString::fromUtf8(soundNames[i]));
            EXPECT_EQ(table.row(1).text(t.names[i]), QString::fromUtf8(hurtNames[i]));
        }
        for (qsizetype i = 0; i < t.texts.size(); ++i) {
            EXPECT_EQ(table.row(0).text(t.texts[i]), QString::fromUtf8(sound[i]));
            EXPECT_EQ(table.row(1).text(t.texts[i]), QString::fromUtf8(hurt[i]));
        }
    }
}

// The repair over the demo project's real rows: tables that are sound keep every byte;
// the same tables with every field the links repair damaged (every Cyrillic letter without
// its 0x40 bit, as a wrong code page leaves it) come back byte for byte.
TEST(CyrillicRepair, TheDemoProjectsTablesAreMendedExactly)
{
    ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
    ASSERT_TRUE(BuildPodotdelNames());
    TestDir dir;
    DemoOptions demo;
    demo.folder = dir.file(u"demo"_s);
    demo.seed = 5;
    demo.size = 600;
    QString error;
    ASSERT_TRUE(writeDemoProject(demo, QTA_PROGRAM_DIR, error)) << error.toStdString();
    for (const char *file : {"imoti.dbf", "podotd.dbf", "notes.dbf"}) {
        SCOPED_TRACE(file);
        const QString path = QDir(demo.folder).filePath(QString::fromLatin1(file));
        const QList<CyrillicRepairField> fields = cyrillicRepairFields(QString::fromLatin1(file));
        const QByteArray sound = TestDir::read(path);
        QString message;
        ASSERT_TRUE(repairTableCyrillic(path, fields, &message)) << message.toStdString();
        EXPECT_EQ(TestDir::read(path), sound);

        int rows = 0, cyrillic = 0;
        {
            DbfTable table;
            ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadWrite));
            for (int record : table.liveRecords()) {
                DbfRow row = table.row(record);
                for (const CyrillicRepairField &field : fields) {
                    const QString text = row.text(field.name);
                    if (text != damaged(text.toUtf8().constData()))
                        ++cyrillic;
                    row.setText(field.name, damaged(text.toUtf8().constData()));
                }
                ASSERT_TRUE(table.update(record, row));
                ++rows;
            }
        }
        ASSERT_GT(rows, 10);
        ASSERT_GT(cyrillic, 10);
        ASSERT_NE(TestDir::read(path), sound);
        ASSERT_TRUE(repairTableCyrillic(path, fields, &message)) << message.toStdString();
        EXPECT_EQ(TestDir::read(path), sound);
    }
}

} // namespace
