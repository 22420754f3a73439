// The habitat runs record by record: the derivation, the import from CSV and the report.

#include "derivations/habitats/HabitatCodes.h"
#include "derivations/habitats/HabitatCsv.h"
#include "derivations/habitats/HabitatList.h"
#include "derivations/habitats/HabitatRuns.h"
#include "derivations/habitats/HabitatTables.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"

#include "StandRecord.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using S = StandRecord;

// Builds the nomenclature and subcompartment names once for the suite, and reloads the habitat
// names before each test.
class HabitatRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both tables come from QTA_PROGRAM_DIR. habitatNameCode and PodotdelNameToCode below
        // depend on them.
        ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
        ASSERT_TRUE(BuildPodotdelNames());
    }
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(names.load(QTA_PROGRAM_DIR, error));
    }

    // Copies a stand into a full record with a compartment, a subcompartment code and an area. The
    // area defaults to 25 where a test does not read it.
    static TPodotdelRec placed(const StandRecord &stand, int otd, const QString &pod, int area = 25)
    {
        TPodotdelRec rec = stand;
        rec.OTD = quint16(otd);
        rec.POD = PodotdelNameToCode(pod);
        rec.AREA = area;
        return rec;
    }

    HabitatNames names;
};

} // namespace

TEST_F(HabitatRuns, DerivationStoresTheCodeAndListsTheSubcompartment)
{
    HabitatRunOptions options;
    options.rdgid = 101;
    // A run with only the directorate set derives codes and collects one list row for each
    // subcompartment that gets a habitat.
    HabitatRun run(options, &names);

    TPodotdelRec beech = placed(S{{11, 10}}.vg(2).vp(1).altitude(500).bedrock(1), 4, u"б"_s, 37);
    // apply returns true when the record changed. MESTOOBIT receives the numeric code that
    // habitatNameCode gives for the rule's text code, here 91W0.
    ASSERT_TRUE(run.apply(4, beech));
    const quint16 code = habitatNameCode(u"91W0"_s);
    EXPECT_EQ(beech.MESTOOBIT, code);
    ASSERT_EQ(run.rows().size(), 1);
    const HabitatListRow &row = run.rows().first();
    EXPECT_EQ(row.otd, 4);
    EXPECT_EQ(row.pod, u"б"_s);
    EXPECT_EQ(row.code, code);
    EXPECT_EQ(row.ekran, u"91W0"_s);
    EXPECT_EQ(row.print, names.fullName(code));
    // The row takes the record's own area, 37 here, not the helper's default.
    EXPECT_EQ(row.area, 37u);

    // An unforested kind keeps no habitat.
    TPodotdelRec glade = placed(S().vg(2).vp(7), 4, u"в"_s);
    glade.MESTOOBIT = code;
    EXPECT_TRUE(run.apply(4, glade));
    EXPECT_EQ(glade.MESTOOBIT, 0);

    // Nothing to change: the record is reported unchanged.
    EXPECT_FALSE(run.apply(4, glade));

    TPodotdelRec empty = placed(S(), 5, u"а"_s);
    // A record with neither kind set logs two lines, each labelled compartment:subcompartment, and
    // adds no list row, so the count stays at 1.
    run.apply(5, empty);
    EXPECT_EQ(run.log(), (QStringList{u"5:а - не в въведен ВИД ГОРА"_s, u"5:а - не в въведен ВИД ПОДОТДЕЛ"_s}));
    EXPECT_EQ(run.rows().size(), 1);
}

TEST_F(HabitatRuns, MarkedOnlyAndPossibleHabitats)
{
    const quint16 stored = habitatNameCode(u"9170"_s);
    HabitatRunOptions marked;
    marked.rdgid = 101;
    marked.markedOnly = true;
    HabitatRun markedRun(marked, &names);
    TPodotdelRec unmarked = placed(S{{11, 10}}.vg(2).vp(1).altitude(500).bedrock(1), 1, u"а"_s);
    unmarked.MESTOOBIT = stored;
    // With markedOnly set, an unmarked record is skipped. apply reports no change, and the stored
    // 9170 stays although the stand would now derive 91W0.
    EXPECT_FALSE(markedRun.apply(1, unmarked));
    EXPECT_EQ(unmarked.MESTOOBIT, stored);

    HabitatRunOptions possible;
    possible.rdgid = 101;
    possible.markPossible = true;
    HabitatRun run(possible, &names);
    // Chestnut of unknown origin: no rule, but a possible 9260.
    TPodotdelRec chestnut = placed(S{{87, 3}, {22, 7}}.vg(2).vp(1), 1, u"б"_s);
    // With markPossible set, MARK becomes 1 where no rule holds but a possible code exists. The
    // record is logged under a heading and a blank line.
    EXPECT_TRUE(run.apply(1, chestnut));
    EXPECT_EQ(chestnut.MARK, 1);
    EXPECT_EQ(chestnut.MESTOOBIT, 0);
    // A marked record with neither loses its mark.
    TPodotdelRec plain = placed(S{{22, 10}}.vg(2).vp(1), 1, u"в"_s);
    plain.MARK = 1;
    EXPECT_TRUE(run.apply(1, plain));
    EXPECT_EQ(plain.MARK, 0);
    // A record with a habitat is not marked.
    TPodotdelRec beech = placed(S{{11, 10}}.vg(2).vp(1).altitude(500).bedrock(1), 1, u"г"_s);
    beech.MARK = 1;
    run.apply(1, beech);
    EXPECT_EQ(beech.MARK, 0);
    EXPECT_NE(beech.MESTOOBIT, 0);
    // Only the chestnut appears in the log, because clearing a mark and deriving a code add no log
    // line.
    EXPECT_EQ(run.log(), (QStringList{u"Списък на маркирани подотдели с вероятни природни местообитания:"_s, QString(),
                                      u"1:б - Вероятно местообитание 9260"_s}));
}

TEST_F(HabitatRuns, ImportTakesTheFirstEntryAndReportsTheRest)
{
    const quint16 oak = habitatNameCode(u"91M0"_s);
    const quint16 beech = habitatNameCode(u"91W0"_s);
    const quint16 a = PodotdelNameToCode(u"а"_s);
    const quint16 b = PodotdelNameToCode(u"б"_s);
    // Entries are compartment, subcompartment code and habitat code, and 1:а is listed twice.
    HabitatImport import({{1, a, oak}, {1, a, beech}, {2, b, beech}}, &names);

    TPodotdelRec first = placed(S(), 1, u"а"_s);
    EXPECT_TRUE(import.apply(1, first));
    EXPECT_EQ(first.MESTOOBIT, oak);
    TPodotdelRec other = placed(S(), 3, u"в"_s);
    other.MESTOOBIT = beech;
    // A record with no entry loses its stored code, and that counts as a change.
    EXPECT_TRUE(import.apply(3, other));
    EXPECT_EQ(other.MESTOOBIT, 0);
    ASSERT_EQ(import.rows().size(), 1);
    EXPECT_EQ(import.rows().first().ekran, u"91M0"_s);
    // Entries never applied, the repeated 1:а and the never-seen 2:б, are listed with their text
    // codes.
    EXPECT_EQ(import.unusedLines(),
              (QStringList{u"1:а - не открит в проекта (91W0)"_s, u"2:б - не открит в проекта (91W0)"_s}));
}

TEST_F(HabitatRuns, CsvIsReadWholeBeforeAnythingChanges)
{
    TestDir dir;
    const QString path = dir.write(u"mesto.csv"_s,
                                   "ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n"
                                   "1;а;91M0\r\n"
                                   "1;б;91E0\r\n"   // Latin E
                                   "x;в;9170\r\n"
                                   "2;аа;9170\r\n"
                                   "2;а;99X9\r\n"
                                   "3;;9170\r\n");
    QList<int> asked;
    HabitatCsv csv;
    ASSERT_EQ(readHabitatCsv(path, csv, [&](int line) { asked.append(line); return true; }), HabitatCsvResult::Read);
    EXPECT_EQ(asked, QList<int>{4});
    EXPECT_EQ(csv.lineCount, 7);
    ASSERT_EQ(csv.entries.size(), 4);
    EXPECT_EQ(csv.entries[0].code, habitatNameCode(u"91M0"_s));
    EXPECT_EQ(csv.entries[1].code, habitatNameCode(u"91Е0"_s));
    EXPECT_NE(csv.entries[1].code, 0);
    // A bad subcompartment or habitat code is kept as 0 and logged with its line number.
    EXPECT_EQ(csv.entries[2].pod, 0);
    EXPECT_EQ(csv.entries[3].code, 0);
    EXPECT_EQ(csv.log, (QStringList{u"CSV файл: невалидно име на подотдел \"аа\" в ред 5"_s,
                                    u"CSV файл: невалидeн код за местообитание \"99X9\" в ред 6"_s}));

    // Cancel on the damaged line ends the import.
    EXPECT_EQ(readHabitatCsv(path, csv, [](int) { return false; }), HabitatCsvResult::Cancelled);

    HabitatCsv header;
    EXPECT_EQ(readHabitatCsv(dir.write(u"header.csv"_s, "ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n"), header,
                             [](int) { return false; }),
              HabitatCsvResult::Read);
    // A file with only the header is a successful read with no entries, and the callback is never
    // asked.
    EXPECT_TRUE(header.entries.isEmpty());
    // A zero-byte file gives Empty, while a file that does not exist gives Unreadable.
    EXPECT_EQ(readHabitatCsv(dir.write(u"empty.csv"_s, ""), header, [](int) { return false; }), HabitatCsvResult::Empty);
    EXPECT_EQ(readHabitatCsv(dir.file(u"none.csv"_s), header, [](int) { return false; }), HabitatCsvResult::Unreadable);
}

TEST_F(HabitatRuns, ReportCountsEachTypeOnce)
{
    const quint16 oak = habitatNameCode(u"91M0"_s);
    const quint16 beech = habitatNameCode(u"91W0"_s);
    const QList<HabitatListRow> rows = {
        {1, u"а"_s, beech, u"91W0"_s, u"бук"_s, 15},
        {1, u"б"_s, oak, u"91M0"_s, u"дъб"_s, 20},
        {2, u"а"_s, beech, u"91W0"_s, u"бук"_s, 7},
        {3, u"а"_s, 999, u"?"_s, QString(), 3},
    };
    // The time is passed in, so the report's text does not depend on the clock.
    const QString text = MestoobInfo(rows, u"ДГС Пример"_s, u"2024"_s, QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    const QStringList lines = text.split(u"\r\n"_s);
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines[0], u"Видове природни местообитания"_s);
    EXPECT_EQ(lines[1], u"ДГС Пример 2024г."_s);
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QString(56, u'-'));
    // In code order: 91M0 (20) before 91W0 (22).
    EXPECT_EQ(lines[5], u"Местообитание 91M0 (дъб) - 1 подотдела"_s);
    EXPECT_EQ(lines[6], u"Местообитание 91W0 (бук) - 2 подотдела"_s);
    EXPECT_EQ(lines[7], QString(56, u'-'));
    // Code 999 is not among the listed types, but it still counts among the 4 subcompartments and
    // in the area. The area is 15 + 20 + 7 + 3 = 45 tenths, shown as 4, then 5 ha.
    EXPECT_EQ(lines[8], u"местообитания: 2 вида "_s);
    EXPECT_EQ(lines[9], u"подотдели: 4"_s);
    EXPECT_TRUE(lines[10].startsWith(u"площ: 4"_s)) << lines[10].toStdString();
    EXPECT_TRUE(lines[10].endsWith(u"5 ха "_s));
    // Every line, the last one included, ends with CRLF.
    EXPECT_TRUE(text.endsWith(u"\r\n"_s));
}
