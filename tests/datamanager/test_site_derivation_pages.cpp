// The pages of the habitat, fire-danger and forest-type derivations on the data-manager form.

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/taxation/TaxTables.h"
#include "core/util/AreaText.h"
#include "datamanager/forms/FireDangerPage.h"
#include "datamanager/forms/ForestTypePage.h"
#include "datamanager/forms/HabitatPage.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "derivations/foresttypes/ForestTypes.h"
#include "derivations/habitats/HabitatCodes.h"
#include "data/tools/DemoProject.h"
#include "platform/CodePage.h"
#include "support/FileSizeLimit.h"
#include "support/SaveDialogDriver.h"
#include "support/SyncFailure.h"
#include "support/TestFiles.h"
#include "support/WriteAfterRead.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString siteTypeMissing()
{
    return u"Липсва таблица на месторастенията (habitattype.csv) в папката на програмата! Данните не могат да бъдат определени."_s;
}

class DerivationPages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
        ASSERT_TRUE(BuildPodotdelNames());
    }
    void SetUp() override
    {
        appState() = AppState{};
        appState().ProjectDir = dir.path();
        appState().ProjectTitle = u"ДГС Тест"_s;
        appState().ProjectYear = u"2024"_s;
        appState().ExeDir = QTA_PROGRAM_DIR;
        appState().ProjectOpen = true;
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Yes;
        memoryMessageLog().clear();
        // Compartment 5: a Scots pine stand and a glade.
        TPodotdelRec pine{};
        pine.OTD = 5;
        pine.POD = 1;
        pine.AREA = 42;
        pine.VG = 1;
        pine.VP = 1;
        pine.DRV[0] = 1;
        pine.UCH[0] = 10;
        TPodotdelRec glade = pine;
        glade.POD = 2;
        glade.VP = 8;
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 5), {pine, glade}));
    }

    void show(int page)
    {
        manager.PageControl1->setCurrentIndex(page);
        manager.show();
    }

    template <class T = QWidget>
    T *control(const char *name)
    {
        return manager.findChild<T *>(QString::fromUtf8(name));
    }

    // Compartments 6 and 7 of `records` pine records each, of 6 and 7 hectares; the
    // records another program writes over compartment 6 once a run has read it.
    QByteArray addPinesAndTheirWrite(int records)
    {
        QList<TPodotdelRec> fifth;
        EXPECT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), fifth));
        for (const int otd : {6, 7}) {
            TPodotdelRec pine = fifth[0];
            pine.OTD = quint16(otd);
            pine.AREA = qint32(10 * otd);
            EXPECT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), otd), QList<TPodotdelRec>(records, pine)));
        }
        TPodotdelRec theirs = fifth[0];
        theirs.OTD = 6;
        theirs.AREA = 99;
        return podotdelRecordBytes(theirs);
    }
    // Another program's write over the file of compartment 6 after the run read it.
    WriteAfterRead writeOverSixth(const QByteArray &theirs)
    {
        return WriteAfterRead(6, [path = OtdelFilePath(dir.path(), 6), theirs] {
            QFile file(path); // in place, as a program that opens it for writing does
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size());
        });
    }
    // The area and the number of the records of compartments 5 to 7 on the disk that
    // `counted` takes.
    std::pair<qint64, int> onDisk(const std::function<bool(const TPodotdelRec &)> &counted)
    {
        std::pair<qint64, int> found{0, 0};
        for (const int otd : {5, 6, 7}) {
            QList<TPodotdelRec> records;
            EXPECT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), otd), records));
            for (const TPodotdelRec &rec : std::as_const(records)) {
                if (counted(rec)) {
                    found.first += rec.AREA;
                    ++found.second;
                }
            }
        }
        return found;
    }

    TestDir dir;
    TfrmDataManager manager;
};

} // namespace

TEST_F(DerivationPages, FireMethodSetsTheClassesOnOffer)
{
    show(4);
    auto *method = control<QComboBox>("comboKlasPojarMetod");
    auto *classes = control<QComboBox>("comboKlasPojar");
    auto *roads = control<QCheckBox>("chbKlasPojar3");
    auto *forest = control<QCheckBox>("chbKlasPojarGT");
    EXPECT_FALSE(control("panelPojarSredenKlas")->isEnabled());
    EXPECT_EQ(classes->count(), 0);

    control<QPushButton>("btnPojar")->click();
    EXPECT_EQ(recordedMessages().texts(), QStringList{u"Изберете метод на определяне на клас пожарна опасност!"_s});

    method->setCurrentIndex(1);
    EXPECT_EQ(classes->count(), 3);
    EXPECT_TRUE(roads->isEnabled());
    EXPECT_TRUE(control("panelPojarSredenKlas")->isEnabled());
    roads->setChecked(true);
    method->setCurrentIndex(2);
    EXPECT_EQ(classes->count(), 5);
    EXPECT_FALSE(roads->isEnabled());
    EXPECT_FALSE(roads->isChecked());
    EXPECT_TRUE(forest->isEnabled());
    method->setCurrentIndex(0);
    EXPECT_FALSE(forest->isEnabled());
    EXPECT_FALSE(control("panelPojarSredenKlas")->isEnabled());

    // The compartment edit takes digits, but no leading zero.
    method->setCurrentIndex(2);
    auto *otdel = control<QLineEdit>("editOtdelSrKlasPojar");
    otdel->setFocus();
    QTest::keyClicks(otdel, u"0x5a"_s);
    EXPECT_EQ(otdel->text(), u"5"_s);

    recordedMessages().clear();
    classes->setCurrentIndex(2);
    control<QPushButton>("btnSaveSrKlasPojar")->click();
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{u"Среден клас на пожарна опасност 3 беше обновен успешно за отдел 5."_s});
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    EXPECT_EQ(records[0].SR_KLAS_POJAR, 3);

    recordedMessages().clear();
    control<QPushButton>("btnPojar")->click();
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    EXPECT_EQ(records[0].POJAR, 2); // coniferous, fresh, 0 m high: 3 - 1
    EXPECT_TRUE(control<QPlainTextEdit>("memoPojar")->toPlainText().startsWith(u"ДГС Тест 2024"_s));
    manager.close();
}

// Another program writes the compartment file while the mean fire-danger class is
// written, between the new file's sync and its rename. Its write stays, the page names
// the file and does not say the class was written.
TEST_F(DerivationPages, TheMeanFireClassKeepsAnotherProgramsWrite)
{
    show(4);
    control<QComboBox>("comboKlasPojarMetod")->setCurrentIndex(2);
    control<QComboBox>("comboKlasPojar")->setCurrentIndex(2);
    control<QLineEdit>("editOtdelSrKlasPojar")->setText(u"5"_s);
    const QString path = OtdelFilePath(dir.path(), 5);
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(path, records));
    records[0].AREA = 55;
    const QByteArray theirs = podotdelRecordBytes(records[0]);
    int writes = 0;
    recordedMessages().clear();
    {
        AfterSync afterSync([&](const std::string &synced) {
            if (writes > 0 || !QFileInfo(QString::fromStdString(synced)).fileName().startsWith(u"~5.yrd.qta-"))
                return;
            ++writes;
            QFile file(path); // in place, as a program that opens it for writing does
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size());
        });
        control<QPushButton>("btnSaveSrKlasPojar")->click();
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(TestDir::read(path), theirs);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              u"Не може да бъде записан файл %1 (файлът е променен, след като операцията го прочете)"_s.arg(path));
    EXPECT_EQ(recordedMessages().entries[0].caption, u"Среден клас на пожарна опасност"_s);
    manager.close();
}

TEST_F(DerivationPages, ForestTypeSettingsAndRun)
{
    show(15);
    auto *page = manager.findChild<ForestTypePage *>();
    ASSERT_NE(page, nullptr);
    auto *settingsGroup = control<QGroupBox>("GroupBoxVgSettings");
    EXPECT_FALSE(settingsGroup->isVisible());
    control<QPushButton>("btnVidoveGoriSettings")->click();
    EXPECT_TRUE(settingsGroup->isVisible());
    EXPECT_FALSE(control("btnVidoveGori")->isEnabled());
    EXPECT_EQ(settingsGroup->geometry(), control("memoVidoveGori")->geometry());
    control<QComboBox>("cbUchVG25")->setCurrentIndex(1);
    EXPECT_EQ(page->settings().participationLimit, 5);
    EXPECT_EQ(page->settings().altitudes, ForestTypeSettings{}.altitudes);
    control<QPushButton>("btnOkSettings")->click();
    EXPECT_FALSE(settingsGroup->isVisible());
    EXPECT_TRUE(control("btnVidoveGori")->isEnabled());

    control<QPushButton>("btnVidoveGori")->click();
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    EXPECT_EQ(records[0].VGG, 1);
    EXPECT_EQ(records[1].VGG, 0);
    EXPECT_TRUE(control<QPlainTextEdit>("memoVidoveGori")->toPlainText().contains(u"(1 подотдела)"_s));

    // A new showing puts the limit back on its first item.
    manager.close();
    show(15);
    EXPECT_EQ(control<QComboBox>("cbUchVG25")->currentIndex(), 0);
    manager.close();
}

// Another program writes compartment 6's file after the forest-type run read it: the run
// stops there, compartment 7 is left as it was, and the memo's areas and counts are those
// of the records on the disk that hold a forest type, not of every record the run read.
TEST_F(DerivationPages, TheForestTypeMemoCountsTheFilesOnTheDisk)
{
    const QByteArray theirs = addPinesAndTheirWrite(2);
    const QString sixth = OtdelFilePath(dir.path(), 6);
    const QByteArray seventhBefore = TestDir::read(OtdelFilePath(dir.path(), 7));
    WriteAfterRead sink = writeOverSixth(theirs);
    show(15);
    setProgressSink(&sink);
    control<QPushButton>("btnVidoveGori")->click();
    setProgressSink(nullptr);

    EXPECT_FALSE(sink.write);
    EXPECT_EQ(TestDir::read(sixth), theirs);
    EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 7)), seventhBefore);
    const auto [area, count] = onDisk([](const TPodotdelRec &rec) { return rec.VGG != 0; });
    EXPECT_EQ(count, 1);
    const QStringList memo = control<QPlainTextEdit>("memoVidoveGori")->toPlainText().split(u'\n');
    EXPECT_EQ(memo.last(), u"Всичко: %1 ха  (%2 подотдела)"_s.arg(formatTenths(area)).arg(count));
    EXPECT_TRUE(memo.contains(u"%1: %2 ха  (%3 подотдела)"_s.arg(NameCodeToPrint(u"vgg"_s, 1), formatTenths(area))
                                  .arg(count)))
        << memo.join(u'|').toStdString();
    EXPECT_TRUE(memoryMessageLog().lines().contains(
        u"операцията е прекъсната при отдел 6: не може да бъде записан файл %1 "
        u"(файлът е променен, след като операцията го прочете)"_s.arg(sixth)))
        << memoryMessageLog().lines().join(u'|').toStdString();
    manager.close();
}

// The same for the fire-danger classes: the run stops at compartment 6, which another
// program wrote after the run read it, and the memo's class areas are those on the disk.
TEST_F(DerivationPages, TheFireClassMemoCountsTheFilesOnTheDisk)
{
    const QByteArray theirs = addPinesAndTheirWrite(1);
    WriteAfterRead sink = writeOverSixth(theirs);
    show(4);
    control<QComboBox>("comboKlasPojarMetod")->setCurrentIndex(2);
    setProgressSink(&sink);
    control<QPushButton>("btnPojar")->click();
    setProgressSink(nullptr);

    EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 6)), theirs);
    const qint64 area = onDisk([](const TPodotdelRec &rec) { return rec.POJAR >= 1 && rec.POJAR <= 5; }).first;
    EXPECT_GT(area, 0);
    const QStringList memo = control<QPlainTextEdit>("memoPojar")->toPlainText().split(u'\n');
    const qsizetype total = memo.indexOf(QRegularExpression(u"Всичко:.*"_s));
    ASSERT_GE(total, 0) << memo.join(u'|').toStdString();
    EXPECT_EQ(memo[total], u"Всичко:\t%1"_s.arg(formatTenths(area)));
    manager.close();
}

// A sparse data file of 300 MB at the project's highest compartment number, or at its
// lowest, is named by the run as one it passed over; the other compartments are derived.
TEST_F(DerivationPages, ARunNamesADataFileTooLargeToReadAtTheFirstOrLastNumber)
{
    for (const int otd : {9, 1}) {
        SCOPED_TRACE(otd);
        const QString huge = OtdelFilePath(dir.path(), otd);
        ASSERT_TRUE(writeOtdelRecords(huge, {TPodotdelRec{}}));
        ASSERT_TRUE(QFile::resize(huge, qint64(300) << 20));
        memoryMessageLog().clear();
        show(15);
        control<QPushButton>("btnVidoveGori")->click();
        QList<TPodotdelRec> records;
        ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
        EXPECT_EQ(records[0].VGG, 1);
        EXPECT_TRUE(memoryMessageLog().lines().contains(
            u"Пропуснат е файл %1, който е по-голям от 256 MB."_s.arg(QDir::toNativeSeparators(huge))))
            << memoryMessageLog().lines().join(u'|').toStdString();
        manager.close();
        ASSERT_TRUE(QFile::remove(huge));
        records[0].VGG = 0;
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    }
}

// The habitat derivation whose second file cannot be written (the disk full past the
// first file's size): the page's list holds only the habitats of the file written; the
// other file keeps its bytes.
TEST_F(DerivationPages, TheHabitatListOfTheDerivationHoldsOnlyTheFilesWritten)
{
    TPodotdelRec beech{};
    beech.VG = 2;
    beech.VP = 1;
    beech.NADM_VIS = 500;
    beech.OSN_SKALA = 1;
    beech.DRV[0] = 11;
    beech.UCH[0] = 10;
    beech.AREA = 37;
    QList<TPodotdelRec> fifth, sixth;
    for (quint16 pod : {1, 2}) {
        beech.OTD = 5;
        beech.POD = pod;
        fifth.append(beech);
    }
    for (quint16 pod : {1, 2, 3}) {
        beech.OTD = 6;
        beech.POD = pod;
        sixth.append(beech);
    }
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 5), fifth));
    const QString sixthPath = OtdelFilePath(dir.path(), 6);
    ASSERT_TRUE(writeOtdelRecords(sixthPath, sixth));
    const QByteArray sixthBefore = TestDir::read(sixthPath);
    show(3);
    auto *rdg = control<QComboBox>("cbRUG");
    rdg->setCurrentIndex(rdg->findText(u"РДГ Благоевград"_s));
    control<QComboBox>("cbDL")->setCurrentIndex(1);
    {
        FileSizeLimit full(2 * kPodotdelRecSize); // room for compartment 5's two records only
        control<QPushButton>("btnMestoobStart")->click();
    }
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    ASSERT_NE(records[0].MESTOOBIT, 0);
    EXPECT_EQ(TestDir::read(sixthPath), sixthBefore);
    EXPECT_EQ(control<QLabel>("LabelMestoob")->text(), u"Природни местообитания: 2"_s);
    manager.close();
}

TEST_F(DerivationPages, HabitatDirectoratesUnitsAndStart)
{
    show(3);
    auto *rdg = control<QComboBox>("cbRUG");
    auto *dl = control<QComboBox>("cbDL");
    ASSERT_EQ(rdg->count(), 17);
    EXPECT_EQ(rdg->itemText(0), u"Избор на РДГ"_s);
    control<QPushButton>("btnMestoobStart")->click();
    EXPECT_EQ(recordedMessages().texts(), QStringList{u"Изберете РДГ!"_s});

    rdg->setCurrentIndex(rdg->findText(u"РДГ Благоевград"_s));
    ASSERT_GT(dl->count(), 1);
    EXPECT_EQ(dl->itemText(0), u"Избор на ДГС/ДЛС"_s);
    recordedMessages().clear();
    control<QPushButton>("btnMestoobStart")->click();
    EXPECT_EQ(recordedMessages().texts(), QStringList{u"Изберете стопанство!"_s});

    auto *marked = control<QCheckBox>("cbMestoobMarkedOnly");
    auto *possible = control<QCheckBox>("cbNaturaPossibleMark");
    marked->click();
    possible->click();
    EXPECT_FALSE(marked->isChecked());
    marked->click();
    EXPECT_FALSE(possible->isChecked());
    marked->click();

    dl->setCurrentIndex(1);
    recordedMessages().clear();
    control<QPushButton>("btnMestoobStart")->click();
    EXPECT_EQ(control<QLabel>("LabelMestoob")->text(), u"Природни местообитания: 0"_s);
    recordedMessages().clear();
    control<QPushButton>("btnMestoobInfo")->click();
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{u"Няма открити местообитания! Използвайте бутон \"Старт\" за определяне на местообитания."_s});
    EXPECT_FALSE(control("btnMestoobImportCSV")->isVisible());
    manager.close();
}

// The habitat list import through the page, fed the wrong file: a binary file is refused
// as the other imports refuse it; a header alone, a single line of megabytes or a file
// naming only compartments the project lacks give no code for the project and are
// refused with the words for an empty file. No data file changes; a right file still
// gives the codes.
TEST_F(DerivationPages, TheHabitatListImportRefusesAFileThatGivesTheProjectNothing)
{
    QList<TPodotdelRec> records;
    const QString dataFile = OtdelFilePath(dir.path(), 5);
    ASSERT_TRUE(readOtdelRecords(dataFile, records));
    for (TPodotdelRec &rec : records)
        rec.MESTOOBIT = 7;
    ASSERT_TRUE(writeOtdelRecords(dataFile, records));
    const QByteArray before = TestDir::read(dataFile);
    show(3);
    auto *page = manager.findChild<HabitatPage *>();
    ASSERT_NE(page, nullptr);
    const QByteArray header = codepage::encodeWin1251(u"ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n"_s);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message; // "%1" the file
    } cases[] = {
        {"binary.csv", QByteArray("5;\xE0;91E0\r\n") + QByteArray("\0\1\2", 3),
         "Файлът \"%1\" не е текстов файл и не може да бъде зареден."},
        {"header.csv", header, "Небяха открити данни в избрания файл %1"},
        {"huge.csv", QByteArray(2 * 1024 * 1024, '5'), "Небяха открити данни в избрания файл %1"},
        {"other.csv", header + "9;\xE0;91E0\r\n6;\xE1;9170\r\n", "Небяха открити данни в избрания файл %1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(QString::fromLatin1(c.name), c.bytes);
        recordedMessages().clear();
        memoryMessageLog().clear();
        const auto dialog = answerSaveDialog(0, path);
        page->btnMestoobImportCSVClick();
        dialog->finished = true;
        EXPECT_EQ(dialog->shown, 1);
        ASSERT_FALSE(recordedMessages().texts().isEmpty());
        EXPECT_EQ(recordedMessages().texts().last(), QString::fromUtf8(c.message).arg(path));
        EXPECT_EQ(TestDir::read(dataFile), before);
    }

    const QString right = dir.write(u"right.csv"_s, header + "5;\xE0;91E0\r\n");
    recordedMessages().clear();
    const auto dialog = answerSaveDialog(0, right);
    page->btnMestoobImportCSVClick();
    dialog->finished = true;
    EXPECT_TRUE(recordedMessages().texts().contains(u"Импортирани 1 природни местообитания."_s))
        << recordedMessages().texts().join(u'|').toStdString();
    ASSERT_TRUE(readOtdelRecords(dataFile, records));
    EXPECT_NE(records[0].MESTOOBIT, 7);
    EXPECT_EQ(records[1].MESTOOBIT, 0);
    manager.close();
}

// A habitat file whose subcompartments lie only in a data file that cannot be read (too
// large, at the last number) is refused as one that gives the project nothing, and the
// message window names that file: the refusal does not call its subcompartments absent
// without a word.
TEST_F(DerivationPages, TheHabitatListImportNamesADataFileItCannotRead)
{
    const QString dataFile = OtdelFilePath(dir.path(), 5);
    const QByteArray before = TestDir::read(dataFile);
    const QString huge = OtdelFilePath(dir.path(), 9);
    ASSERT_TRUE(writeOtdelRecords(huge, {TPodotdelRec{}}));
    ASSERT_TRUE(QFile::resize(huge, qint64(300) << 20));
    show(3);
    auto *page = manager.findChild<HabitatPage *>();
    ASSERT_NE(page, nullptr);
    const QString path =
        dir.write(u"ninth.csv"_s, codepage::encodeWin1251(u"ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n9;а;91E0\r\n"_s));
    recordedMessages().clear();
    memoryMessageLog().clear();
    const auto dialog = answerSaveDialog(0, path);
    page->btnMestoobImportCSVClick();
    dialog->finished = true;
    ASSERT_FALSE(recordedMessages().texts().isEmpty());
    EXPECT_EQ(recordedMessages().texts().last(), u"Небяха открити данни в избрания файл %1"_s.arg(path));
    EXPECT_EQ(memoryMessageLog().lines(),
              QStringList{u"Пропуснат е файл %1, който е по-голям от 256 MB."_s.arg(QDir::toNativeSeparators(huge))});
    EXPECT_GT(memoryMessageLog().shownCount, 0);
    EXPECT_EQ(TestDir::read(dataFile), before);
    manager.close();
}

// The habitat list import over the demo project's real subcompartments. A file that
// names 40 of them, every one with a code no habitat has, gives the project nothing: it
// is refused as an empty file is, and every data file keeps its bytes. A file that gives
// some of them a known code and others an unknown one imports the known codes; a line
// with an unknown code replaces nothing, so its subcompartment keeps the code it had,
// and only the subcompartments the file does not name lose theirs.
TEST_F(DerivationPages, AHabitatFileWithInvalidCodesReplacesNoCodeItDoesNotGive)
{
    DemoOptions demo;
    demo.folder = dir.file(u"demo"_s);
    demo.seed = 28;
    demo.size = 300;
    QString error;
    {
        // The demo's writer loads the program's taxation tables; the pages here run
        // without them.
        TaxTable *const tables[] = {&VolumeTable,     &BranchHeightTable,   &BranchAgeTable, &GrowthTable,
                                    &HabitatTypeTable, &MechanizationTable, &GoRegionTable};
        QList<TaxTable> kept;
        for (TaxTable *table : tables)
            kept.append(*table);
        const bool written = writeDemoProject(demo, QTA_PROGRAM_DIR, error);
        for (int i = 0; i < int(std::size(tables)); ++i)
            *tables[i] = kept[i];
        ASSERT_TRUE(written) << error.toStdString();
    }
    appState().ProjectDir = demo.folder;
    struct Placed {
        QString path;
        int index;
        TPodotdelRec rec;
    };
    const auto project = [&] {
        QList<Placed> all;
        for (const OtdelFileEntry &file : listOtdelFiles(demo.folder)) {
            QList<TPodotdelRec> records;
            EXPECT_TRUE(readOtdelRecords(file.path, records));
            for (int i = 0; i < records.size(); ++i)
                all.append({file.path, i, records[i]});
        }
        return all;
    };
    const auto files = [&] {
        QMap<QString, QByteArray> bytes;
        for (const OtdelFileEntry &file : listOtdelFiles(demo.folder))
            bytes.insert(file.path, TestDir::read(file.path));
        return bytes;
    };
    const QList<Placed> before = project();
    QList<int> withCode, without;
    for (int i = 0; i < before.size(); ++i)
        (before[i].rec.MESTOOBIT != 0 ? withCode : without).append(i);
    ASSERT_GE(withCode.size(), 20);
    ASSERT_GE(before.size(), 40);
    const auto line = [&](int i, const QString &code) {
        return u"%1;%2;%3\r\n"_s.arg(before[i].rec.OTD).arg(PodotdelCodeToName(before[i].rec.POD), code);
    };
    show(3);
    auto *page = manager.findChild<HabitatPage *>();
    ASSERT_NE(page, nullptr);
    const auto import = [&](const QString &text) {
        const QString path = dir.write(u"habitats.csv"_s, codepage::encodeWin1251(text));
        recordedMessages().clear();
        memoryMessageLog().clear();
        const auto dialog = answerSaveDialog(0, path);
        page->btnMestoobImportCSVClick();
        dialog->finished = true;
        return path;
    };

    QString invalid = u"ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n"_s;
    for (int i = 0; i < 40; ++i)
        invalid += line(i, u"1"_s);
    const QMap<QString, QByteArray> untouched = files();
    const QString refused = import(invalid);
    ASSERT_FALSE(recordedMessages().texts().isEmpty());
    EXPECT_EQ(recordedMessages().texts().last(), u"Небяха открити данни в избрания файл %1"_s.arg(refused));
    EXPECT_EQ(files(), untouched);

    // Three codes given, three lines with an unknown code, every other subcompartment
    // left out of the file.
    const quint16 alluvial = habitatNameCode(u"91E0"_s);
    ASSERT_NE(alluvial, 0);
    const QList<int> given = {without[0], withCode[0], without[1]};
    const QList<int> unknown = {withCode[1], withCode[2], withCode[3]};
    QString mixed = u"ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n"_s;
    for (int i = 0; i < 3; ++i)
        mixed += line(given[i], u"91E0"_s) + line(unknown[i], i == 0 ? u"1"_s : u"XX%1"_s.arg(i));
    import(mixed);
    EXPECT_TRUE(recordedMessages().texts().contains(u"Импортирани 3 природни местообитания."_s))
        << recordedMessages().texts().join(u'|').toStdString();
    const QList<Placed> after = project();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        const quint16 expected = given.contains(i) ? alluvial : unknown.contains(i) ? before[i].rec.MESTOOBIT : 0;
        EXPECT_EQ(after[i].rec.MESTOOBIT, expected) << i;
        TPodotdelRec rest = after[i].rec;
        rest.MESTOOBIT = before[i].rec.MESTOOBIT;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&rest), sizeof rest),
                  QByteArray(reinterpret_cast<const char *>(&before[i].rec), sizeof rest))
            << i;
    }
    const QStringList log = memoryMessageLog().lines();
    EXPECT_TRUE(log.contains(u"CSV файл: невалидeн код за местообитание \"1\" в ред 3"_s)) << log.join(u'\n').toStdString();
    for (const QString &text : log)
        EXPECT_FALSE(text.contains(u"не открит в проекта"_s)) << text.toStdString();
    manager.close();
}

// An import whose second file cannot be written (the disk full past the first file's
// size): the count in the closing box and the list hold only the habitats of the file
// written; the other file keeps its bytes.
TEST_F(DerivationPages, TheHabitatListImportCountsOnlyTheFilesWritten)
{
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    QList<TPodotdelRec> sixth;
    for (quint16 pod : {1, 2, 3}) {
        TPodotdelRec rec = records[0];
        rec.OTD = 6;
        rec.POD = pod;
        sixth.append(rec);
    }
    const QString sixthPath = OtdelFilePath(dir.path(), 6);
    ASSERT_TRUE(writeOtdelRecords(sixthPath, sixth));
    const QByteArray sixthBefore = TestDir::read(sixthPath);
    const QString csv = dir.write(u"habitats.csv"_s,
                                  codepage::encodeWin1251(u"ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n"
                                                          u"5;а;91E0\r\n6;а;91E0\r\n6;б;91E0\r\n6;в;91E0\r\n"_s));
    show(3);
    auto *page = manager.findChild<HabitatPage *>();
    ASSERT_NE(page, nullptr);
    const auto dialog = answerSaveDialog(0, csv);
    {
        FileSizeLimit full(2 * kPodotdelRecSize); // room for compartment 5's two records only
        page->btnMestoobImportCSVClick();
    }
    dialog->finished = true;
    EXPECT_TRUE(recordedMessages().texts().contains(u"Импортирани 1 природни местообитания."_s))
        << recordedMessages().texts().join(u'|').toStdString();
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    EXPECT_NE(records[0].MESTOOBIT, 0);
    EXPECT_EQ(TestDir::read(sixthPath), sixthBefore);
    manager.close();
}

TEST_F(DerivationPages, SiteTablePages)
{
    HabitatTypeTable = TaxTable({u"TMID"_s, u"BOGAT1"_s, u"PODPOYAS1"_s});
    HabitatTypeTable.appendRow({u"5"_s, u"2"_s, u"3"_s});
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    records[0].MESTO = 5;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 5), records));

    show(18);
    control<QPushButton>("btnPodpoiasIn")->click();
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    EXPECT_EQ(records[0].PODPOIAS, 3);
    EXPECT_TRUE(control<QPlainTextEdit>("MemoPodpoias")->toPlainText().endsWith(u"Oпределени подпояси: 1\nПропуснати: 0"_s));

    manager.PageControl1->setCurrentIndex(9);
    auto *onlyMissing = control<QCheckBox>("chbAutoInputOnlyWhenMissing");
    auto *overwrite = control<QCheckBox>("chbAutoInputOverwriteExistsValues");
    EXPECT_TRUE(onlyMissing->isChecked());
    overwrite->click();
    EXPECT_FALSE(onlyMissing->isChecked());
    onlyMissing->click();
    EXPECT_FALSE(overwrite->isChecked());
    recordedMessages().clear();
    control<QPushButton>("btnAutoInput")->click();
    EXPECT_EQ(recordedMessages().texts(), QStringList{u"Не е избран вид данни!"_s});
    control<QComboBox>("cbDataTypeAutoInput")->setCurrentIndex(8);
    control<QPushButton>("btnAutoInput")->click();
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    EXPECT_EQ(records[0].BOGAT, 2);
    EXPECT_TRUE(memoryMessageLog().lines().contains(u"5:а - нова стойност: "_s + NameCodeToPrint(u"ocb"_s, 2)));

    // The growth table is empty: the bonitet run finds nothing and says which table it lacked.
    manager.PageControl1->setCurrentIndex(12);
    recordedMessages().clear();
    control<QPushButton>("btnBon")->click();
    EXPECT_EQ(recordedMessages().texts().size(), 1); // the question
    EXPECT_TRUE(control<QPlainTextEdit>("MemoBon")->toPlainText().endsWith(u"Брой въведени: 0"_s));
    EXPECT_TRUE(memoryMessageLog().lines().last().contains(u"growth.csv"_s));
    HabitatTypeTable = TaxTable();
    manager.close();
}

// The form cannot be closed (by its close box or Escape) while its run lets window
// messages through: the run keeps the project, and the user is told to wait.
TEST_F(DerivationPages, TheFormStaysOpenWhileARunGoesOn)
{
    struct CloseDuringRun : ProgressSink {
        TfrmDataManager *form = nullptr;
        int pauses = 0;
        bool stayed = true;
        void processEvents() override
        {
            if (++pauses != 2)
                return;
            form->close();
            form->reject();
            stayed = form->isVisible();
        }
    } hook;
    hook.form = &manager;
    show(18);
    recordedMessages().clear();
    setProgressSink(&hook);
    control<QPushButton>("btnPodpoiasIn")->click();
    setProgressSink(nullptr);
    EXPECT_GE(hook.pauses, 2);
    EXPECT_TRUE(hook.stayed);
    EXPECT_EQ(recordedMessages().texts().count(u"Изчакайте да завърши операцията, която се изпълнява."_s), 2);
    EXPECT_TRUE(manager.isVisible());
    manager.close();
    EXPECT_FALSE(manager.isVisible());
}

// The program folder as shipped has no site-type table: automatic input of every kind and
// the sub-belt run to the end, change nothing, end with their counts of 0 and name the
// missing table in the message window.
TEST_F(DerivationPages, SiteTableRunsWithTheShippedTablesEndWithCounts)
{
    loadTaxationTables(QTA_PROGRAM_DIR);
    ASSERT_TRUE(HabitatTypeTable.isEmpty());
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    records[0].MESTO = 5;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 5), records));
    const QByteArray before = TestDir::read(OtdelFilePath(dir.path(), 5));

    show(18);
    control<QPushButton>("btnPodpoiasIn")->click();
    EXPECT_TRUE(control<QPlainTextEdit>("MemoPodpoias")->toPlainText().endsWith(u"Oпределени подпояси: 0\nПропуснати: 0"_s));
    EXPECT_TRUE(memoryMessageLog().lines().last().startsWith(u"Липсва таблица на месторастенията (habitattype.csv)"_s));

    manager.PageControl1->setCurrentIndex(9);
    for (int kind = 1; kind <= 10; ++kind) {
        SCOPED_TRACE(kind);
        recordedMessages().clear();
        control<QComboBox>("cbDataTypeAutoInput")->setCurrentIndex(kind);
        control<QPushButton>("btnAutoInput")->click();
        ASSERT_EQ(recordedMessages().texts().size(), 2); // the question, then the count of 0
        EXPECT_TRUE(recordedMessages().texts().last().startsWith(u"Не бяха открити липсващи данни"_s));
        EXPECT_EQ(memoryMessageLog().lines(), QStringList{siteTypeMissing()});
    }
    EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 5)), before);
    manager.close();
    for (TaxTable *table : {&VolumeTable, &BranchHeightTable, &BranchAgeTable, &GrowthTable, &GoRegionTable})
        *table = TaxTable();
}
