/*
 * Exercises the land-area list in zemname.dbf through the LandProject fixture. It covers the
 * number look-ups, the selection lists built from the rows, the duplication check that logs
 * problems in the list and in the subcompartment records, and UpdateEknmData, which rewrites the
 * EKNM and OBS codes in the data files. Each test first adds list rows with addZem and records
 * with writeOtdel, then makes the call. Results are read back through zemTable, readOtdel,
 * memoryMessageLog and recordedMessages.
 */
#include "LandProject.h"

#include <QDir>
#include <QFileInfo>

namespace {

using LandAreas = LandProject;

// Collects field names in table order, so the comparison also checks the column order.
QStringList fieldNames(const DbfTable &table)
{
    QStringList names;
    for (const DbfField &f : table.fields())
        names.append(f.name);
    return names;
}

// The fixture opens a project that has no zemname.dbf; the table must then exist with exactly
// ZEMID, EKNM and IME and no rows.
TEST_F(LandAreas, MissingListIsCreatedOnOpen)
{
    EXPECT_TRUE(QFileInfo::exists(dir.file("zemname.dbf")));
    EXPECT_EQ(fieldNames(zemTable()), (QStringList{"ZEMID", "EKNM", "IME"}));
    EXPECT_EQ(zemTable().rowCount(), 0);
}

TEST_F(LandAreas, NumberLookups)
{
    addZem("3", "65231", "гр. САМОКОВ");
    addZem("4", "12345", "с. ОСТРОВ");
    // A second row with number 3 shows that, for a duplicated number, the look-ups use the first
    // row.
    addZem("3", "02676", "второ три");

    struct Case {
        quint8 number;
        QString name, eknm;
        int code;
        QString obsName;
    };
    // Each case gives the expected name, EKNM text, numeric code and municipality name. An
    // unlisted number such as 7 reads its name as "7", with an empty EKNM and code 0.
    const Case cases[] = {
        {3, "гр. САМОКОВ", "65231", 65231, "Самоков"}, // first row wins
        {4, "с. ОСТРОВ", "12345", 12345, ""},          // settlement without municipality
        {7, "7", "", 0, ""},                           // no row
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetZemName(c.number), c.name) << int(c.number);
        EXPECT_EQ(GetZemEknm(c.number), c.eknm) << int(c.number);
        EXPECT_EQ(GetZemEknmCode(c.number), c.code) << int(c.number);
        EXPECT_EQ(GetZemObsName(c.number), c.obsName) << int(c.number);
    }

    // Once the table is closed, the look-ups behave as for an unlisted number.
    CloseZemTable();
    EXPECT_EQ(GetZemName(3), QStringLiteral("3"));
    EXPECT_EQ(GetZemEknm(3), QString());
    EXPECT_EQ(GetZemEknmCode(3), 0);
}

TEST_F(LandAreas, EknmThatIsNotANumberReadsAsNoCode)
{
    // The EKNM text comes back as stored, but text that is not a number gives code 0 and no
    // municipality name.
    addZem("1", "12a45", "x");
    EXPECT_EQ(GetZemEknm(1), QStringLiteral("12a45"));
    EXPECT_EQ(GetZemEknmCode(1), 0);
    EXPECT_EQ(GetZemObsName(1), QString());
}

TEST_F(LandAreas, ZemList)
{
    addZem("2", "02676", "гр. БАНСКО");
    addZem("", "65231", "без номер");
    addZem("0", "65231", "нула");
    addZem("1", "65231", "гр. САМОКОВ");
    // The list starts with "всички". Rows with an empty number or number 0 are left out, and the
    // rest keep table order (2 before 1) as "number - name (EKNM)".
    EXPECT_EQ(GetZemList(), (QStringList{"всички", "2 - гр. БАНСКО (02676)", "1 - гр. САМОКОВ (65231)"}));
}

TEST_F(LandAreas, MunicipalityListNamesEachMunicipalityOnce)
{
    addZem("1", "65231", "гр. САМОКОВ");
    addZem("2", "02676", "гр. БАНСКО");
    addZem("3", "00151", "с. ГОВЕДАРЦИ");
    addZem("4", "12345", "с. ОСТРОВ");
    addZem("5", "99999", "непознат");
    // 00151 adds no line, because its municipality is already listed. Each EKNM with no
    // municipality gets its own 00000 line naming that code.
    EXPECT_EQ(GetObsList(), (QStringList{"всички", "02205 - Самоков", "00102 - Банско",
                                         "00000 - не е намерена община за ЕКНМ 12345",
                                         "00000 - не е намерена община за ЕКНМ 99999"}));
}

TEST_F(LandAreas, DuplicationCheckReportsTheListAndTheRecords)
{
    addZem("1", "65231", "гр. САМОКОВ");
    addZem("1", "02676", "гр. БАНСКО");
    addZem("", "00151", "с. ГОВЕДАРЦИ");
    addZem("3", "", "");
    addZem("4", "65231", "пак Самоков");
    addZem("5", "11111", "грешен");
    addZem("6", "00151", "неизползван");
    // Land area 9 is used by a record but not listed; 6 is listed and never used.
    writeOtdel(12, {{"а", 1}, {"б", 9}, {"в", 3}});

    // Row numbers in the messages count list rows from 1: the empty number is row 3, and the blank
    // EKNM and name are row 4. Land area 3 has no EKNM, so record в is reported, as is 9, which is
    // not listed. The unused area 6 causes no line.
    ZemIdDuplicationCheck(dir.path(), GetLastOtdel(dir.path()));

    EXPECT_EQ(memoryMessageLog().lines(),
              (QStringList{"Дублиран код за землище 1", "Дублиран код за ЕКНМ 00151 ", "Дублиран код за ЕКНМ 65231 ",
                           "Не е въведен код за землище в ред 3", "Не е въведен код за ЕКНМ в ред 4",
                           "Не е въведено име на населено място за землище в ред 4",
                           "Некоректен код (11111) за ЕКНМ в ред 6",
                           "Липсва ЕКНМ за номер на землище 3 в списък ЗЕМЛИЩА!",
                           "Липсва ЕКНМ за номер на землище 9 в списък ЗЕМЛИЩА!"}));
    // All lines go to one message-log window, shown once, and no ordinary message box appears.
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

TEST_F(LandAreas, DuplicationCheckOfACleanList)
{
    addZem("1", "65231", "гр. САМОКОВ");
    writeOtdel(3, {{"а", 1}});
    ZemIdDuplicationCheck(dir.path(), GetLastOtdel(dir.path()));
    // With no problems, a single confirmation message is shown and nothing is logged.
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Данните са коректни!"});
    EXPECT_FALSE(memoryMessageLog().hasLines());
}

TEST_F(LandAreas, UpdateEknmDataWritesOnlyRecordsWithAKnownLandArea)
{
    addZem("1", "65231", "гр. САМОКОВ");
    addZem("2", "12345", "с. ОСТРОВ");
    addZem("5", "", "без код");
    writeOtdel(7, {{"а", 1, 10, 0, 0}, {"б", 0, 10, 111, 11}, {"в", 5, 10, 222, 22}, {"г", 2, 10, 333, 33}});
    writeOtdel(45, {{"1", 9, 10, 444, 44}});
    // Adds bytes after the last whole record, so the test can show the rewrite touches only whole
    // records.
    const QByteArray tail = appendTail(7);
    const QList<TPodotdelRec> before = readOtdel(7);

    // а (area 1) gets 65231 and OBS 2205. б has area 0 and stays. Area 5 has no EKNM, so в keeps
    // 222/22. Area 2's 12345 has no municipality, so г gets OBS 0. File 45 refers to unlisted 9
    // and keeps 444.
    UpdateEknmData(dir.path(), GetLastOtdel(dir.path()));

    EXPECT_EQ(fileTail(7), tail) << "the bytes after the last whole record stay";
    const QList<TPodotdelRec> after = readOtdel(7);
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(+after[0].EKNM, 65231);
    EXPECT_EQ(+after[0].OBS, 2205);
    TPodotdelRec expected = before[0];
    expected.EKNM = 65231;
    expected.OBS = 2205;
    // Compares the raw bytes of the whole record, so any change outside EKNM and OBS fails.
    EXPECT_TRUE(sameBytes(after[0], expected)) << "only EKNM and OBS change";
    EXPECT_TRUE(sameBytes(after[1], before[1])) << "no land area: untouched";
    EXPECT_TRUE(sameBytes(after[2], before[2])) << "a land area without a code keeps the record's codes";
    EXPECT_EQ(+after[3].EKNM, 12345);
    EXPECT_EQ(+after[3].OBS, 0);
    EXPECT_EQ(+readOtdel(45)[0].EKNM, 444);

    EXPECT_EQ(memoryMessageLog().lines(),
              (QStringList{"Липсва номер на землище в подотдел 7:б", "Липсва ЕКНМ за номер на землище 5 в подотдел 7:в",
                           "Липсва ЕКНМ за номер на землище 9 в подотдел 45:1"}));
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
}

// The land-code pass over data files it cannot open for writing (link loops, which root
// cannot open either): one question at the first, with its reason, the others listed
// with it in the message window at the end, and the files it can write written.
TEST_F(LandAreas, UpdateEknmDataAsksOnceAboutFilesItCannotOpenAndListsThem)
{
    addZem("1", "65231", "гр. САМОКОВ");
    writeOtdel(7, {{"а", 1, 10, 0, 0}});
    QStringList refused;
    // Each refused file is a link in folder 0 whose relative target is its own name, a loop that
    // makes opening fail with the too-many-links reason.
    for (const int otdel : {3, 5}) {
        refused.append(dir.file(QStringLiteral("0/%1.yrd").arg(otdel)));
        ASSERT_TRUE(QFile::link(QStringLiteral("%1.yrd").arg(otdel), refused.last()));
    }
    const QString reason = QStringLiteral("твърде много символни връзки");

    // The last compartment is given as 7, so compartments 3 and 5 are in range.
    UpdateEknmData(dir.path(), 7);

    // Only one Yes/No question is asked, at the first refused file, and the pass still goes on to
    // write compartment 7.
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].buttons, UserMessages::Buttons::YesNo);
    EXPECT_TRUE(recordedMessages().entries[0].text.startsWith(
        QStringLiteral("Не може да бъде отворен файл %1 (%2).").arg(refused[0], reason)));
    EXPECT_EQ(+readOtdel(7)[0].EKNM, 65231);
    const QStringList listed = memoryMessageLog().lines();
    // Four lines are logged. The first is not checked; the rest name both refused files and give
    // the count of unchanged data files.
    ASSERT_EQ(listed.size(), 4) << listed.join(u'\n').toStdString();
    EXPECT_EQ(listed.mid(1), (QStringList{QStringLiteral("Не може да бъде отворен файл %1 (%2).").arg(refused[0], reason),
                                          QStringLiteral("Не може да бъде отворен файл %1 (%2).").arg(refused[1], reason),
                                          QStringLiteral("2 файла с данни не са променени.")}));
}

TEST_F(LandAreas, UpdateEknmDataOfAMissingFolder)
{
    const QString missing = dir.file("няма");
    // A folder that does not exist gives one message, with caption Филтър and the path in native
    // separators.
    UpdateEknmData(missing, 10);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Неможе да бъде намеренa директория ") + QDir::toNativeSeparators(missing));
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Филтър"));
}

TEST_F(LandAreas, AutomaticNameCorrection)
{
    addZem("1", "65231", "стар");
    addZem("2", "99999", "непознат");
    // Each name is replaced from its EKNM; the unknown code 99999 gets the error text as its name.
    ASSERT_TRUE(CorrectAllZemNames());
    EXPECT_EQ(GetZemName(1), QStringLiteral("гр. САМОКОВ"));
    EXPECT_EQ(GetZemName(2), QStringLiteral("Грешен EKATTE код!"));
}

} // namespace
