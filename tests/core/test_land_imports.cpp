/*
 * Tests the land-area imports: the MikToWin1251 conversion; ZemStaging, which loads .are files or
 * a CSV into a staging table, then runs check() and input() to write land areas into the data
 * files; and Input_ZemNames_fromCSV, which fills the land-area list from a names file. stagedRows
 * turns the staging table's OTD, POD, ZEMID, KEY and DITA columns into values that compare with
 * EXPECT_EQ. LandImports sets the project title and year that appear in message captions. Answers
 * to the import's questions are supplied in advance through recordedMessages().answer.
 */
#include "LandProject.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/forms/TfrmProgress.h"
#include "core/land/LandAreaText.h"
#include "core/land/LandImportStaging.h"
#include "core/land/LandNamesImport.h"
#include "platform/CodePage.h"

#include <QFileInfo>

namespace {

struct StagedRow {
    int otd;
    QString pod;
    int zemId;
    QString key;
    int dita;
    // Defaulted equality lets whole row lists be compared, and the operator<< below lets gtest
    // print a row on mismatch.
    bool operator==(const StagedRow &) const = default;
};

std::ostream &operator<<(std::ostream &out, const StagedRow &r)
{
    return out << r.otd << ' ' << r.pod.toStdString() << ' ' << r.zemId << ' ' << r.key.toStdString() << ' ' << r.dita;
}

QList<StagedRow> stagedRows(const ZemStaging &staging)
{
    QList<StagedRow> rows;
    // Returning true moves on to the next row, so every row is collected in table order.
    staging.table().forEachRow([&](int, const DbfRow &row) {
        rows.append({int(row.integer(u"OTD")), row.text(u"POD"), int(row.integer(u"ZEMID")), row.text(u"KEY"),
                     int(row.integer(u"DITA"))});
        return true;
    });
    return rows;
}

class LandImports : public LandProject {
protected:
    void SetUp() override
    {
        LandProject::SetUp();
        appState().ProjectTitle = QStringLiteral("ДГС Самоков");
        appState().ProjectYear = QStringLiteral("2024");
    }

    // Encodes the text as Windows-1251, the encoding the CSV tests use unless they write UTF-8
    // themselves.
    QString win1251File(const QString &name, const QString &text) const
    {
        return dir.write(name, codepage::encodeWin1251(text));
    }
};

TEST(MikToWin1251, SwapsTheTwoCyrillicRanges)
{
    // "аб Я" in MIK, with ASCII around.
    const QByteArray mik("12 \xA0\xA1 \x9F.", 8);
    EXPECT_EQ(codepage::decodeWin1251(MikToWin1251(mik)), QStringLiteral("12 аб Я."));
    // Converting twice gives back the input, so the conversion swaps in both directions and leaves
    // ASCII alone.
    EXPECT_EQ(MikToWin1251(MikToWin1251(mik)), mik);
}

TEST_F(LandImports, AreFilesGiveTheirListPositionAsLandArea)
{
    // MIK names; a line with a leading blank and one without a name are skipped.
    const QString first = dir.write("a.are", QByteArray("12 \xA0\r\n 13 \xA1\r\n14\r\n15 \xA1" "1 extra words\r\n"));
    const QString second = dir.write("b.are", QByteArray("7   \xA2\n"));
    const QString third = dir.write("c.are", QByteArray("8 1-2\n"));
    ZemStaging staging(ZemStaging::Source::Are);
    // The files are given as third, first, missing, second. The missing file adds nothing and no
    // message. ZEMID is the file's position in this list counted from 1: c.are is 1, a.are is 2
    // and b.are is 4.
    staging.loadAreFiles(dir.path(), {third, first, dir.file("missing.are"), second});

    // KEY joins compartment and subcompartment as written, words after the name are dropped, and
    // DITA starts at 0.
    EXPECT_EQ(stagedRows(staging), (QList<StagedRow>{{8, "1-2", 1, "8:1-2", 0},
                                                     {12, "а", 2, "12:а", 0},
                                                     {15, "б1", 2, "15:б1", 0},
                                                     {7, "в", 4, "7:в", 0}}));
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

TEST_F(LandImports, AreLoadReplacesTheStagingTable)
{
    // A leftover index and a ZEM.DBF that is not a table do not stop the load: the staging table
    // is created again and the old index removed.
    dir.write("zem.MDX", "old index");
    dir.write("ZEM.DBF", "not even a table");
    ZemStaging staging(ZemStaging::Source::Are);
    staging.loadAreFiles(dir.path(), {dir.write("a.are", "1 \xA0\n")});
    EXPECT_EQ(stagedRows(staging).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.file("zem.MDX")));
}

// Also with the program's progress window, which lets events through only now and then:
// the question still comes at the line, and Cancel still ends the import there.
TEST_F(LandImports, AreLineThatCannotBeStoredAsksWhetherToGoOn)
{
    const QString path = dir.write("a.are", "x1 \xA0\n2 \xA1\n");
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "progress window" : "no window");
        QWidget owner;
        TfrmProgress progress(&owner);
        if (window)
            setProgressSink(&progress);
        recordedMessages().clear();
        recordedMessages().answer = RecordingMessages::Answer::Ok;
        ZemStaging staging(ZemStaging::Source::Are);
        staging.loadAreFiles(dir.path(), {path});
        ASSERT_EQ(recordedMessages().entries.size(), 1);
        EXPECT_TRUE(recordedMessages().entries[0].text.startsWith(QStringLiteral("Грешка в данните при четене от файл ")));
        EXPECT_TRUE(recordedMessages().entries[0].text.endsWith(QStringLiteral(" в ред 1")));
        EXPECT_EQ(stagedRows(staging).size(), 1) << "OK skips the line";

        recordedMessages().clear();
        // The same staging object is loaded again. Cancel leaves no rows, removes zem.dbf and
        // hides the progress window.
        recordedMessages().answer = RecordingMessages::Answer::Cancel;
        staging.loadAreFiles(dir.path(), {path});
        EXPECT_FALSE(staging.hasRows());
        EXPECT_FALSE(QFileInfo::exists(dir.file("zem.dbf"))) << "Cancel drops the staging table";
        EXPECT_FALSE(progress.isVisible());
        // Resets the sink so later code does not report into this window, which is destroyed at
        // the end of the iteration.
        setProgressSink(nullptr);
    }
}

TEST_F(LandImports, CsvLines)
{
    // Blanks around values are trimmed, and "012" stores compartment 12 but keeps "012" in KEY.
    // The header and the "x" land area are logged. The empty compartment, the starred line and
    // land areas 0 and 255 are dropped without a log line, so only 1 to 254 pass here.
    const QString path = win1251File("zem.csv",
                                     "отдел;подотдел;землище\r\n"
                                     " 12 ; а ; 3 \r\n"
                                     "012;б;3\r\n"
                                     ";в;3\r\n"
                                     "*13;г;3\r\n"
                                     "14;д;0\r\n"
                                     "14;е;255\r\n"
                                     "15;ж;x\r\n"
                                     "16;з;254\r\n");
    ZemStaging staging(ZemStaging::Source::Csv);
    // For this file, loadCsvFile returns 2, the same as the number of logged lines.
    EXPECT_EQ(staging.loadCsvFile(dir.path(), path), 2);
    EXPECT_EQ(stagedRows(staging), (QList<StagedRow>{{12, "а", 3, "12:а", 0}, {12, "б", 3, "012:б", 0}, {16, "з", 254, "16:з", 0}}));
    EXPECT_EQ(memoryMessageLog().lines(), (QStringList{"Невалиднa стойност ('отдел') за номер на отдел в ред 1",
                                                       "Невалиднa стойност ('x') за номер на землище в ред 8"}));
    // The logged lines go to one log window, shown once.
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
}

TEST_F(LandImports, Utf8CsvIsReadAsUtf8)
{
    // UTF-8 without a byte-order mark is still decoded as UTF-8.
    const QString path = dir.write("zem.csv", QStringLiteral("5;бв;2\n").toUtf8());
    ZemStaging staging(ZemStaging::Source::Csv);
    staging.loadCsvFile(dir.path(), path);
    EXPECT_EQ(stagedRows(staging), (QList<StagedRow>{{5, "бв", 2, "5:бв", 0}}));
}

TEST_F(LandImports, CheckNeedsEveryLandAreaInTheList)
{
    addZem("3", "65231", "гр. САМОКОВ");
    ZemStaging staging(ZemStaging::Source::Csv);
    // check() fails on an empty staging table.
    EXPECT_FALSE(staging.check()) << "nothing loaded";

    staging.loadCsvFile(dir.path(), win1251File("zem.csv", "1;а;3\n2;б;4\n3;в;4\n"));
    // Land area 4 is staged but not listed, so the check fails and logs it once, even though two
    // rows use it.
    EXPECT_FALSE(staging.check());
    EXPECT_EQ(memoryMessageLog().lines(),
              QStringList{"Липсват въведени ЕКНМ и ИМЕ на НАСЕЛЕНО МЯСТО за номер на землище 4"});

    addZem("4", "02676", "гр. БАНСКО");
    // Once 4 is listed, the check passes and nothing is logged.
    EXPECT_TRUE(staging.check());
    EXPECT_FALSE(memoryMessageLog().hasLines());
}

TEST_F(LandImports, InputSetsTheLandAreaOfEveryListedRecord)
{
    addZem("3", "65231", "гр. САМОКОВ");
    addZem("4", "02676", "гр. БАНСКО");
    writeOtdel(12, {{"а", 1, 25, 5, 5}, {"б", 1, 10, 5, 5}, {"в", 9, 10, 5, 5}});
    writeOtdel(13, {{"а", 0, 10}});
    const QByteArray tail = appendTail(12);
    const QList<TPodotdelRec> before = readOtdel(12);
    ZemStaging staging(ZemStaging::Source::Csv);
    // 12:б is staged twice (4, then 3). "012;в" has key 012:в, which never matches record 12:в.
    // 13:а fills in a record whose land area was 0, and 99:а has no data file.
    staging.loadCsvFile(dir.path(), win1251File("zem.csv", "12;а;3\n12;б;4\n12;б;3\n012;в;4\n13;а;4\n99;а;3\n"));

    // With true, matching records are rewritten and each staging row that was used is marked in
    // DITA.
    staging.input(dir.path(), GetLastOtdel(dir.path()), true);

    EXPECT_EQ(fileTail(12), tail) << "the bytes after the last whole record stay";
    const QList<TPodotdelRec> after = readOtdel(12);
    TPodotdelRec expected = before[0];
    expected.ZEM = 3;
    expected.EKNM = 65231;
    expected.OBS = 2205;
    // Record 12:а gets ZEM 3, EKNM 65231 and OBS 2205, and all its other bytes stay unchanged.
    EXPECT_TRUE(sameBytes(after[0], expected));
    EXPECT_EQ(after[1].ZEM, 4) << "a subcompartment listed twice takes the first row";
    EXPECT_EQ(+after[1].EKNM, 2676);
    EXPECT_EQ(+after[1].OBS, 102);
    EXPECT_TRUE(sameBytes(after[2], before[2])) << "012:в never matches 12:в";
    EXPECT_EQ(readOtdel(13)[0].ZEM, 4);

    EXPECT_EQ(memoryMessageLog().lines(), (QStringList{"12:б - дублиран подотдел в списъка за въвеждане",
                                                       "12:в - липсва номер на землище за въвеждане",
                                                       "12:б - липсва таксационно описание",
                                                       "12:в - липсва таксационно описание",
                                                       "99:а - липсва таксационно описание"}));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    // The summary counts 12:а, 12:б and 13:а in 2 compartments, with area 25+10+10 = 45, shown as
    // 4.5.
    EXPECT_TRUE(recordedMessages().entries[0].text.startsWith(
        QStringLiteral("Въведени землища в 3 подотдела (2 отдела) с площ 4.5 xa за ")))
        << recordedMessages().entries[0].text.toStdString();
    // The first staging row is marked as used with DITA 1.
    EXPECT_EQ(stagedRows(staging)[0].dita, 1);
}

TEST_F(LandImports, InputWithoutWritingOnlyMarksTheRows)
{
    addZem("3", "65231", "гр. САМОКОВ");
    writeOtdel(2, {{"а", 1}});
    const QList<TPodotdelRec> before = readOtdel(2);
    ZemStaging staging(ZemStaging::Source::Csv);
    staging.loadCsvFile(dir.path(), win1251File("zem.csv", "2;а;3\n"));
    // With false, no record changes, but the staging row is still marked.
    staging.input(dir.path(), GetLastOtdel(dir.path()), false);
    EXPECT_TRUE(sameBytes(readOtdel(2)[0], before[0]));
    EXPECT_EQ(stagedRows(staging)[0].dita, 1);
}

TEST_F(LandImports, NamesFileWithAHeaderLine)
{
    addZem("9", "02676", "старо");
    const QString path = win1251File("names.csv",
                                     "номер,ЕКАТТЕ,име\r\n"
                                     "1,65231,\r\n"
                                     "2,,самоков\r\n"
                                     "3,,Нейде\r\n"
                                     "4,,Добринище\r\n"
                                     "300,151,\r\n"
                                     "0,65231,\r\n"
                                     "255,65231,\r\n");
    // Yes answers both questions: go on despite the errors, and delete the existing row.
    recordedMessages().answer = RecordingMessages::Answer::Yes;
    EXPECT_TRUE(Input_ZemNames_fromCSV(path));

    const QString file = QStringLiteral(", файл ") + QDir::toNativeSeparators(path);
    EXPECT_EQ(memoryMessageLog().lines(),
              (QStringList{"Невалиден код за землище \"номер\" в ред 1" + file,
                           "Невалиден код за ЕКНМ \"ЕКАТТЕ\" в ред 1" + file,
                           "Не е открит EKATTE код за населено място \"име\" в ред 1" + file,
                           "Невалиден код за ЕКНМ \"\" в ред 3" + file,
                           "Невалиден код за ЕКНМ \"\" в ред 4" + file,
                           "Не е открит EKATTE код за населено място \"Нейде\" в ред 4" + file,
                           "Невалиден код за ЕКНМ \"\" в ред 5" + file,
                           "Въведете ръчно EKATTE код. Oткрити e са няколко съвпадения за за населено място \"Добринище\" в ред 5" + file,
                           "Невалиден код за землище \"300\" в ред 6" + file,
                           "Невалиден код за землище \"0\" в ред 7" + file,
                           "Невалиден код за землище \"255\" в ред 8" + file}));
    const QStringList texts = recordedMessages().texts();
    ASSERT_EQ(texts.size(), 3);
    // The count of 11 is the number of logged lines.
    EXPECT_EQ(texts[0], QStringLiteral("Бяха открити (11 броя) некоректни данни във файла за импортиране. Желаете ли да продължите?"));
    EXPECT_EQ(texts[1], QStringLiteral("Преди да продължите, желаете ли да изтриете съществуващите данни (1 записа)?"));
    EXPECT_EQ(texts[2], QStringLiteral("Данните бяха импортирани успешно! Oбщо 4 записа."));
    EXPECT_EQ(recordedMessages().entries[2].caption, QStringLiteral("Въвеждане на данни от файл - ДГС Самоков 2024"));

    // Old row 9 is deleted. Four rows are imported, and names whose code was not found keep an
    // empty EKNM.
    EXPECT_EQ(GetZemList(), (QStringList{"всички", "1 - гр. САМОКОВ (65231)", "2 - гр. САМОКОВ (65231)",
                                         "3 - Нейде ()", "4 - Добринище ()"}));
}

TEST_F(LandImports, NamesImportDeclinedKeepsTheList)
{
    addZem("9", "02676", "старо");
    recordedMessages().answer = RecordingMessages::Answer::No;
    // Answering No to the first question aborts the import and keeps row 9.
    EXPECT_FALSE(Input_ZemNames_fromCSV(win1251File("names.csv", "x;1;\n1;65231;\n")));
    EXPECT_EQ(GetZemList(), (QStringList{"всички", "9 - старо (02676)"}));
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
}

TEST_F(LandImports, NamesImportOfUnusableFiles)
{
    // A missing file and this one-line file both return false without a message box.
    EXPECT_FALSE(Input_ZemNames_fromCSV(dir.file("missing.csv")));
    EXPECT_FALSE(Input_ZemNames_fromCSV(win1251File("one.csv", "1;65231\n")));
    EXPECT_TRUE(recordedMessages().texts().isEmpty());

    // Lines with no delimiter make the file invalid; the message gives its native path.
    const QString noDelimiter = win1251File("bad.csv", "1 65231\n2 02676\n");
    EXPECT_FALSE(Input_ZemNames_fromCSV(noDelimiter));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Невалиден CSV файл \"%1\".").arg(QDir::toNativeSeparators(noDelimiter))});

    recordedMessages().clear();
    // No line here has a valid number, so the import fails with caption Липсват данни and the list
    // stays empty.
    const QString nothing = win1251File("none.csv", "a;1\nb;2\n");
    EXPECT_FALSE(Input_ZemNames_fromCSV(nothing));
    ASSERT_FALSE(recordedMessages().entries.isEmpty());
    EXPECT_EQ(recordedMessages().entries.last().caption, QStringLiteral("Липсват данни"));
    EXPECT_EQ(zemTable().rowCount(), 0);
}

} // namespace
