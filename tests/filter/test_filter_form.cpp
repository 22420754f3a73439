/*
 * Drives the search form over a demo project made with seed 11 and size 250. Showing the form
 * loads every data file into the shared filter store and narrows the lists. MakeFilter turns the
 * controls into criteria, a description and the grid's tooltip. Rejecting the form writes changed
 * markers back and empties the store. Messages reach the recording sink and the memory message
 * log, and tests clear both just before the step they check. Some tests put a refused, dangling,
 * FIFO or oversized file into the project, mount a tmpfs or change the effective user, then skip
 * or restore as they go.
 */
#include "filter/FilterStore.h"
#include "filter/forms/TfrmFilter.h"

#include "filter/FilterFormFixture.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/ProgressAndLog.h"
#include "core/project/PropertiesTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/app/UserMessages.h"
#include "core/forms/TfrmLog.h"
#include "core/land/LandAreas.h"
#include "core/util/AreaText.h"
#include "data/tools/DemoProject.h"
#include "platform/FileErrors.h"
#include "platform/HelpViewer.h"

#include "support/TestFiles.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The data files whose markers the loaded store changes: the ones the write-back writes.
QStringList filesWhoseMarkersChange()
{
    const TFilterStore &store = filterStore();
    QStringList changing;
    for (const FilterFileEntry &entry : store.files) {
        QList<TPodotdelRec> records;
        EXPECT_TRUE(readOtdelRecords(entry.path, records));
        // The store holds every file's records in one array, starting at entry.first; r is bounded
        // by both counts, so a file that now holds fewer records than were loaded is compared only
        // as far as both go.
        for (int r = 0; r < entry.count && r < records.size(); ++r) {
            const TPodotdelRec &loaded = store.FilterRecs[size_t(entry.first + r)];
            // A different marker or PODRAST in any one record means the write-back will write the
            // whole file, so one difference is enough and the scan of that file stops.
            if (loaded.MARK != records[r].MARK || loaded.PODRAST != records[r].PODRAST) {
                changing.append(entry.path);
                break;
            }
        }
    }
    return changing;
}

int nomenclatureCount(const char *group)
{
    int n = 0;
    for (const TNameRec &rec : NameRecs)
        n += rec.TIP == QLatin1String(group) && rec.CODE != 0;
    return n;
}

// Every test here opens the same seed-11 project with narrowing on. The combo and edit helpers
// find children by object name and return null when none matches.
class FilterFormTest : public FilterFormFixture {
protected:
    void SetUp() override { openProject(11, 250, 1); }

    QComboBox *combo(const char *name) { return form->findChild<QComboBox *>(QLatin1String(name)); }
    QLineEdit *edit(const char *name) { return form->findChild<QLineEdit *>(QLatin1String(name)); }

    void choose(const char *name, const QString &text)
    {
        QComboBox *box = combo(name);
        const int index = box->findText(text);
        // findText gives 0 for "всички" and -1 for a text that is absent; either would leave the
        // criterion unset, so only an item after "всички" is accepted.
        ASSERT_GT(index, 0) << name << " " << text.toStdString();
        box->setCurrentIndex(index);
    }

    // A snapshot of every data file's bytes keyed by path, which lets a test compare the files
    // before and after the form closes.
    QMap<QString, QByteArray> dataFiles() const
    {
        QMap<QString, QByteArray> bytes;
        for (const OtdelFileEntry &file : listOtdelFiles(dir.path()))
            bytes.insert(file.path, TestDir::read(file.path));
        return bytes;
    }

};

TEST_F(FilterFormTest, ShowingLoadsTheProjectAndNarrowsTheLists)
{
    form->show();
    const TFilterStore &store = filterStore();
    ASSERT_TRUE(store.FilterLoaded);
    ASSERT_GT(store.FilterRecCount(), 0);
    // The total area, number of subcompartments and compartments of every data file.
    qint64 area = 0;
    int records = 0;
    const QList<OtdelFileEntry> files = listOtdelFiles(dir.path());
    ASSERT_GE(files.size(), 2);
    for (const OtdelFileEntry &file : files) {
        QList<TPodotdelRec> list;
        ASSERT_TRUE(readOtdelRecords(file.path, list));
        for (const TPodotdelRec &r : list)
            area += r.AREA;
        records += int(list.size());
    }
    // Only the start is compared because the message goes on after "за ".
    EXPECT_TRUE(form->StatusBar1->currentMessage().startsWith(QStringLiteral("Обща площ %1 xa, %2 подотдела, %3 отдела за ")
                                                                  .arg(formatTenths(area))
                                                                  .arg(records)
                                                                  .arg(files.size())))
        << form->StatusBar1->currentMessage().toStdString();

    // The economic classes of the project, counted from the store, sorted after "всички".
    std::set<uint16_t> classes;
    std::set<uint16_t> exposures;
    for (const TPodotdelRec &record : store.FilterRecs) {
        // Code 0 is left out because the narrowed lists offer only the codes actually present;
        // each list holds those distinct codes plus "всички" at index 0.
        if (record.SK != 0)
            classes.insert(record.SK);
        if (record.IZLOJENIE != 0)
            exposures.insert(record.IZLOJENIE);
    }
    QComboBox *sk = combo("cbSK");
    ASSERT_EQ(sk->count(), int(classes.size()) + 1);
    EXPECT_EQ(sk->itemText(0), QStringLiteral("всички"));
    QComboBox *iz = combo("cbIZLOJ");
    ASSERT_EQ(iz->count(), int(exposures.size()) + 1);
    EXPECT_EQ(iz->findText(QStringLiteral("всички")), 0);
    EXPECT_EQ(iz->count() - 1, int(exposures.size()));
    EXPECT_EQ(combo("cbAreaMODE")->currentText(), QStringLiteral("Обща площ"));
}

// The window is laid out and painted once, with the project loaded and its lists full;
// a later opening loads afresh.
TEST_F(FilterFormTest, TheWindowShowsWithTheProjectLoadedAndItsListsFilled)
{
    // Watches the form's Show event to record, at that instant, how many shows there have been,
    // whether the store was already loaded and how many items the economic-class list had.
    // Returning false lets the event go on to the form.
    struct AtShow : QObject {
        int shows = 0;
        int loadedAtShow = 0;
        int listItemsAtShow = 0;
        QComboBox *list = nullptr;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show) {
                ++shows;
                loadedAtShow += filterStore().FilterLoaded ? 1 : 0;
                listItemsAtShow = list->count();
            }
            return false;
        }
    } watch;
    watch.list = combo("cbSK");
    form->installEventFilter(&watch);
    // Two openings: each reject must empty the store, so the second show proves that the load and
    // the narrowing run again rather than being kept from the first opening.
    for (int opening = 1; opening <= 2; ++opening) {
        form->show();
        EXPECT_EQ(watch.shows, opening);
        EXPECT_EQ(watch.loadedAtShow, opening);
        EXPECT_GT(watch.listItemsAtShow, 1);
        form->reject();
        EXPECT_FALSE(filterStore().FilterLoaded);
    }
    form->removeEventFilter(&watch);
}

TEST_F(FilterFormTest, WithoutNarrowingTheListsHoldTheNomenclature)
{
    FilterUnique.fill(0);
    form->show();
    // With narrowing off, the economic-class list holds every non-zero nomenclature code plus
    // "всички".
    EXPECT_EQ(combo("cbSK")->count(), nomenclatureCount("sk") + 1);
    // The protected sites are those of the project whatever the flags say.
    std::set<uint16_t> sites;
    for (const TPodotdelRec &record : filterStore().FilterRecs) {
        // Both protected-site fields contribute; code 0 and codes with no printable text are left
        // out, so the list size follows the project even with narrowing off.
        for (uint16_t code : {uint16_t(record.ZM), uint16_t(record.ZM2)}) {
            if (code != 0 && !ProSiteCodeToPrint(code).isEmpty())
                sites.insert(code);
        }
    }
    EXPECT_EQ(combo("cbZMPZ")->count(), int(sites.size()) + 1);
}

// Sets many controls at once and reads them with a single MakeFilter. Worked values: "2,5" becomes
// AREA 25 in tenths, and the reversed range "900-700" is stored as 700 to 900 and written back
// into the edit in that order. The mark list sets the store's FilterMarkMode rather than a
// criterion. The description lists the criteria in a fixed order, joined by "; ", whatever order
// they were set in.
TEST_F(FilterFormTest, MakeFilterReadsTheControlsOnce)
{
    FilterUnique.fill(0);
    form->show();
    choose("cbSK", NameCodeToPrint(QStringLiteral("sk"), 3));
    choose("cbDV", QStringLiteral("Бял бор"));
    choose("cbPR", QStringLiteral("култура"));
    choose("cbSOB", QStringLiteral("Държавна публична"));
    edit("editAREA")->setText(QStringLiteral("2,5"));
    combo("cbAREATYPE")->setCurrentIndex(1);
    combo("cbNADVIS")->setCurrentIndex(3);
    edit("editNADVIS")->setText(QStringLiteral("900-700"));
    edit("editNELES")->setText(QStringLiteral("250"));
    combo("cbNELES")->setCurrentIndex(0);
    form->chbNovoustoeni->setChecked(true);
    form->cbMark->setCurrentIndex(1);

    ASSERT_TRUE(form->MakeFilter());
    const TFilterCriteria &c = form->FilterCriteria;
    EXPECT_EQ(c.SK, 3);
    EXPECT_EQ(c.DRV, 1);
    EXPECT_EQ(c.PR, 2);
    EXPECT_EQ(c.SOB, 1);
    EXPECT_EQ(c.AREA, 25u);
    EXPECT_EQ(c.AREA_KIND, 1);
    EXPECT_EQ(c.NADM_VIS_FROM, 700);
    EXPECT_EQ(c.NADM_VIS_TO, 900);
    EXPECT_EQ(c.NADM_VIS_KIND, 3);
    EXPECT_EQ(edit("editNADVIS")->text(), QStringLiteral("700-900"));
    EXPECT_EQ(c.NELES_FROM, 100);
    EXPECT_EQ(c.NELES_KIND, 0);
    EXPECT_TRUE(c.NOVOUSTOENA);
    EXPECT_EQ(c.AREA_MODE, 1);
    EXPECT_EQ(filterStore().FilterMarkMode, 1);
    EXPECT_TRUE(form->FilterAnyCriterion);
    EXPECT_EQ(form->FilterDescription,
              QStringLiteral("стопански клас: %1; Държавна публична; минимална площ: 2,5ха; дървесен вид: Бял бор; "
                             "произход: култура; надморска височина от 700m до 900m; максимална лесонепригодност: 250%; "
                             "новоустроена гора")
                  .arg(NameCodeToPrint(QStringLiteral("sk"), 3)));
    EXPECT_EQ(form->DBGridEhResult->toolTip(), QStringLiteral("Филтър: ") + form->FilterDescription);

    // Choosing "всички" again clears the criterion at the next reading.
    combo("cbDV")->setCurrentIndex(0);
    combo("cbPR")->setCurrentIndex(0);
    ASSERT_TRUE(form->MakeFilter());
    EXPECT_EQ(form->FilterCriteria.DRV, 0);
    EXPECT_EQ(form->FilterCriteria.PR, 0);
}

TEST_F(FilterFormTest, AnAreaKindAloneIsACriterion)
{
    form->show();
    // With nothing chosen there is no criterion and the grid's tooltip stays empty; area mode 2
    // alone is enough to make a criterion, and its name is the whole description.
    ASSERT_TRUE(form->MakeFilter());
    EXPECT_FALSE(form->FilterAnyCriterion);
    EXPECT_TRUE(form->DBGridEhResult->toolTip().isEmpty());
    form->cbAreaMODE->setCurrentIndex(2);
    ASSERT_TRUE(form->MakeFilter());
    EXPECT_TRUE(form->FilterAnyCriterion);
    EXPECT_EQ(form->FilterDescription, QStringLiteral("Залесена площ"));
}

TEST_F(FilterFormTest, PurposesByMode)
{
    form->show();
    // In the default mode each purpose entered counts, so two entered give a count of 2. Radio
    // button rbPredn1 switches to mode 1, which keeps only the first purpose (PREDN[1] becomes 0),
    // and the inverse box changes how the description is worded.
    form->editPREDN[0]->setText(QStringLiteral("дрв"));
    form->editPREDN[1]->setText(QStringLiteral("прз"));
    ASSERT_TRUE(form->MakeFilter());
    EXPECT_EQ(form->FilterCriteria.PREDN[0], 1);
    EXPECT_EQ(form->FilterCriteria.PREDN[1], 3);
    EXPECT_EQ(form->FilterCriteria.PREDN_COUNT, 2);
    EXPECT_EQ(form->FilterDescription, QStringLiteral("функции: Дървопроизводство, Противоерозионни гори"));

    form->rbPredn1->setChecked(true);
    form->chbPrednInverse->setChecked(true);
    ASSERT_TRUE(form->MakeFilter());
    EXPECT_EQ(form->FilterCriteria.PREDN[1], 0);
    EXPECT_EQ(form->FilterCriteria.PREDN_MODE, 1);
    EXPECT_TRUE(form->FilterCriteria.PREDN_INVERSE);
    EXPECT_EQ(form->FilterDescription, QStringLiteral("водеща функция различна от: Дървопроизводство"));
}

TEST_F(FilterFormTest, TextsNoNomenclatureHoldsSetNothing)
{
    form->show();
    QComboBox *zales = combo("cbZALES");
    ASSERT_TRUE(zales->isEditable());
    // Free text in the editable list and an unknown cutting text match nothing, so they leave
    // their codes at 0 and, unlike a "-" item, do not count as a criterion.
    zales->setEditText(QStringLiteral("нещо друго"));
    form->editSECH[0]->setText(QStringLiteral("няма такава"));
    ASSERT_TRUE(form->MakeFilter());
    EXPECT_EQ(form->FilterCriteria.NASOKA, 0);
    EXPECT_EQ(form->FilterCriteria.SECH_COUNT, 0);
    EXPECT_FALSE(form->FilterAnyCriterion);
}

TEST_F(FilterFormTest, AListItemWithoutNomenclatureIsSaidButSetsNothing)
{
    // A subcompartment of an economic class that the nomenclature does not know is
    // listed as "-" in the narrowed list.
    const QString path = listOtdelFiles(dir.path()).first().path;
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(path, records));
    // The test comment takes 499 to be an economic class the nomenclature lacks. Written into the
    // first record, it makes the narrowed list show "-". Choosing "-" sets SK to 0 but still
    // counts as a criterion, and the search then runs without any message.
    records[0].SK = 499;
    ASSERT_TRUE(writeOtdelRecords(path, records));
    form->show();
    choose("cbSK", QStringLiteral("-"));
    ASSERT_TRUE(form->MakeFilter());
    EXPECT_EQ(form->FilterCriteria.SK, 0);
    EXPECT_TRUE(form->FilterAnyCriterion);
    EXPECT_EQ(form->FilterDescription, QStringLiteral("стопански клас: -"));
    recordedMessages().clear();
    form->btnSearch->click();
    EXPECT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();
}

TEST_F(FilterFormTest, ANumberThatCannotBeReadStopsTheSearch)
{
    form->show();
    // A text that cannot be read as a number makes MakeFilter return false after exactly one
    // message.
    edit("editZAPAS")->setText(QStringLiteral("12a"));
    recordedMessages().clear();
    EXPECT_FALSE(form->MakeFilter());
    EXPECT_EQ(recordedMessages().entries.size(), 1);
}

TEST_F(FilterFormTest, ClosingWritesOnlyWhenAMarkerChanged)
{
    // An opening and closing with no marker change must leave every file byte-identical and empty
    // the store.
    const QMap<QString, QByteArray> before = dataFiles();
    form->show();
    form->reject();
    EXPECT_EQ(dataFiles(), before);
    EXPECT_EQ(filterStore().FilterRecCount(), 0);

    form->show();
    TFilterStore &store = filterStore();
    TPodotdelRec &record = store.FilterRecs.front();
    // Toggling guarantees a change whatever marker the demo project gave this record. The flag is
    // set by hand because the record is edited directly, not through the form.
    record.MARK = record.MARK ? 0 : 1;
    store.FilterMarkChanged = true;
    const uint8_t mark = record.MARK;
    form->reject();
    const QString path = listOtdelFiles(dir.path()).first().path;
    QByteArray expected = before.value(path);
    // The first loaded record is record 0 of the first listed file, which sits at offset 0, so the
    // only byte expected to differ is MARK at its offset within the struct.
    expected[qsizetype(offsetof(TPodotdelRec, MARK))] = char(mark);
    EXPECT_EQ(TestDir::read(path), expected);
}

// The marker write-back over a project whose every data file refuses to be written, as
// an ordinary user finds a project of another owner or one on a read-only disk: one
// question at the first file, then one list in the message window naming each file with
// its reason and how many were left unmarked; no file changes, no box per file. As root
// the test takes an ordinary user's rights for the close, where it can.
TEST_F(FilterFormTest, AWriteBackRefusedEverywhereAsksOnceAndListsTheFilesWithTheirReason)
{
    // A separate directory, so that the tmpfs mounted over its project folder does not cover the
    // fixture's own project.
    TestDir disk;
    const QString project = disk.file(QStringLiteral("project"));
    ASSERT_TRUE(QDir().mkpath(project));
    // Detaches the tmpfs when the test ends, even after a failed ASSERT or a skip; an empty path
    // means nothing was mounted.
    struct Unmount {
        QByteArray path;
        ~Unmount()
        {
            if (!path.isEmpty())
                ::umount2(path.constData(), MNT_DETACH);
        }
    } unmount;
    // Set when the EACCES case has switched the effective user, so that the user can be switched
    // back to root after the close.
    bool asNobody = false;
    const struct {
        const char *name;
        int code;
        std::function<bool()> refuse;
    } cases[] = {
        {"permission denied", EACCES,
         [&] {
             // An ordinary user is refused through file modes 0444. Root is not stopped by modes,
             // so it takes uid 65534 for the close instead, and the case fails if that switch is
             // refused.
             if (::geteuid() != 0) {
                 for (const OtdelFileEntry &file : listOtdelFiles(project))
                     ::chmod(QFile::encodeName(file.path).constData(), 0444);
                 return true;
             }
             asNobody = ::seteuid(65534) == 0; // nobody
             return asNobody;
         }},
        {"read-only file system", EROFS,
         [&] {
             // Remounts in place the tmpfs that the loop mounted for this case, turning it
             // read-only after the project was written and searched.
             return ::mount(nullptr, unmount.path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.code == EROFS) {
            // Mounting needs privileges; without them the whole test is skipped at this case,
            // after the EACCES case has already run.
            if (::mount("tmpfs", QFile::encodeName(project).constData(), "tmpfs", 0, "size=16m") != 0)
                GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
            unmount.path = QFile::encodeName(project);
        }
        QString error;
        ASSERT_TRUE(writeDemoProject({project, 11, 250}, QStringLiteral(QTA_PROGRAM_DIR), error)) << error.toStdString();
        appState().ProjectDir = project;
        const QList<OtdelFileEntry> files = listOtdelFiles(project);
        ASSERT_GE(files.size(), 2);
        QMap<QString, QByteArray> before;
        for (const OtdelFileEntry &file : files)
            before.insert(file.path, TestDir::read(file.path));

        form->show();
        choose("cbDV", QStringLiteral("Бял бор"));
        form->cbMark->setCurrentIndex(1);
        // Searching for one species with mark mode 1 marks the hits in the store, and that change
        // is what the close must try to write.
        form->btnSearch->click();
        ASSERT_TRUE(filterStore().FilterMarkChanged);
        const QStringList changing = filesWhoseMarkersChange();
        // At least two changing files make the list longer than one line, and fewer than all files
        // shows that only the changing ones are opened for writing.
        ASSERT_GE(changing.size(), 2);
        ASSERT_LT(changing.size(), files.size()); // some files keep their markers
        recordedMessages().clear();
        memoryMessageLog().clear();
        // The refusal is put in place only after the load and the search, so that only the
        // write-back meets it.
        ASSERT_TRUE(c.refuse());
        // Only the files whose markers change are opened for writing, so only they are
        // refused; a file that cannot even be read may need them, and is refused too.
        const int probe = ::open(QFile::encodeName(files.first().path).constData(), O_RDONLY | O_CLOEXEC);
        QStringList refused = changing;
        if (probe >= 0)
            ::close(probe);
        else {
            refused.clear();
            for (const OtdelFileEntry &file : files)
                refused.append(file.path);
        }
        form->reject();
        // std::exchange also resets the flag, so the next case starts without a switched user;
        // root is taken back before the checks, which read files.
        if (std::exchange(asNobody, false)) {
            ASSERT_EQ(::seteuid(0), 0);
        }

        const QString reason = fileErrorReason(c.code);
        const QList<RecordingMessages::Entry> said = recordedMessages().entries;
        // The only box is the Yes/No question at the first refused file; its text starts with the
        // same line that the log gives for that file.
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said[0].buttons, UserMessages::Buttons::YesNo);
        EXPECT_TRUE(said[0].text.startsWith(QStringLiteral("Не може да бъде отворен файл %1 (%2).")
                                                .arg(QDir::toNativeSeparators(refused.first()), reason)))
            << said[0].text.toStdString();
        const QStringList listed = memoryMessageLog().lines();
        // The log holds one header line, one line per refused file and a closing count line, hence
        // two more lines than refused files.
        ASSERT_EQ(listed.size(), refused.size() + 2) << listed.join(u'\n').toStdString();
        EXPECT_TRUE(listed.first().startsWith(QStringLiteral("Обновяване на данни, маркиране - ")));
        for (qsizetype i = 0; i < refused.size(); ++i)
            EXPECT_EQ(listed[i + 1], QStringLiteral("Не може да бъде отворен файл %1 (%2).")
                                         .arg(QDir::toNativeSeparators(refused[i]), reason));
        EXPECT_EQ(listed.last(), QStringLiteral("Маркерите не са записани в %1 файла с данни.").arg(refused.size()));
        EXPECT_FALSE(listed.join(u'\n').contains(QStringLiteral("Вероятно")));
        // When QTA_SCREENSHOTS names a directory, a picture of the message window holding these
        // lines is saved there, one per errno code.
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS")) {
            TfrmLog window;
            window.SetLines(listed);
            window.show();
            window.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS")
                               + QStringLiteral("/write-back-refused-%1.png").arg(c.code));
        }
        for (const OtdelFileEntry &file : files)
            EXPECT_EQ(TestDir::read(file.path), before.value(file.path)) << file.path.toStdString();

        // Stopping at the question leaves the rest as they are, said in the same list.
        if (c.code == EACCES && ::geteuid() == 0) {
            form->show();
            choose("cbDV", QStringLiteral("Бял бор"));
            form->cbMark->setCurrentIndex(1);
            form->btnSearch->click();
            recordedMessages().clear();
            memoryMessageLog().clear();
            recordedMessages().answer = UserMessages::Answer::No;
            ASSERT_TRUE(::seteuid(65534) == 0);
            form->reject();
            ASSERT_EQ(::seteuid(0), 0);
            recordedMessages().answer = UserMessages::Answer::Ok;
            EXPECT_EQ(recordedMessages().entries.size(), 1);
            EXPECT_EQ(memoryMessageLog().lines().mid(1),
                      (QStringList{QStringLiteral("Не може да бъде отворен файл %1 (%2).")
                                       .arg(QDir::toNativeSeparators(refused.first()), reason),
                                   QStringLiteral("Операцията е спряна при файл %1; следващите файлове не са променени.")
                                       .arg(QDir::toNativeSeparators(refused.first())),
                                   QStringLiteral("Маркерите не са записани в %1 файла с данни.").arg(refused.size())}));
        }
        // Empties the project folder and recreates it so that the next case writes a fresh project
        // into it.
        QDir(project).removeRecursively();
        QDir().mkpath(project);
    }
}

TEST_F(FilterFormTest, HelpOpensThePageOfTheSearch)
{
    form->show();
    // The help action must open the help window on page 1054.html; the test deletes the window
    // itself.
    form->findChild<QAction *>(QStringLiteral("MenuHelp"))->trigger();
    QWidget *help = helpWindow();
    ASSERT_TRUE(help && help->isVisible()) << recordedMessages().texts().join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(help->findChild<QTextBrowser *>()->source().toLocalFile()).fileName(), QStringLiteral("1054.html"));
    delete help;
}

// What the load finds wrong is said in the search's box before the form is seen: a data
// file that cannot be opened stops the load and the form closes without the box of a
// project without records; a FIFO under a data file's name, or a file of several GB
// (sparse, a 64 GB one crashed the load), is passed and the form opens.
TEST_F(FilterFormTest, WhatTheLoadFindsWrongIsSaidAsTheFormOpens)
{
    const QList<OtdelFileEntry> files = listOtdelFiles(dir.path());
    ASSERT_GE(files.size(), 3);
    // The second listed file is replaced in turn by a dangling link, a FIFO and a sparse file; its
    // bytes are kept so that they can be restored after each case.
    const QString path = files[1].path;
    const QByteArray kept = TestDir::read(path);
    const QString nowhere = dir.file(QStringLiteral("nowhere"));
    // A dangling link stops the load: there is one message, the form stays closed and the store is
    // empty. A FIFO or an oversized file is skipped with one message, and the form opens with one
    // file fewer in the store.
    enum class Put { DanglingLink, Fifo, Huge };
    const struct {
        Put put;
        QString message;
        bool opens;
    } cases[] = {
        {Put::DanglingLink,
         QStringLiteral("Неможе да бъде отворен файл %1. %2")
             .arg(QDir::toNativeSeparators(path), fileErrorReason(ENOENT)),
         false},
        {Put::Fifo, QStringLiteral("Пропуснат е файл %1, който не е обикновен файл.").arg(QDir::toNativeSeparators(path)), true},
        {Put::Huge, QStringLiteral("Пропуснат е файл %1, който е по-голям от 256 MB.").arg(QDir::toNativeSeparators(path)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.put));
        ASSERT_TRUE(QFile::remove(path));
        switch (c.put) {
        case Put::DanglingLink:
            ASSERT_EQ(::symlink(QFile::encodeName(nowhere).constData(), QFile::encodeName(path).constData()), 0);
            break;
        case Put::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Put::Huge:
            dir.write(QDir(dir.path()).relativeFilePath(path), kept);
            // The kept bytes are written first and the file is then extended sparsely to 8 << 30
            // bytes (8 GiB), which is above the 256 MB limit named in the message.
            ASSERT_TRUE(QFile::resize(path, qint64(8) << 30));
            break;
        }
        recordedMessages().clear();
        form->show();
        // Lets anything that the show queued run before the messages are counted.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        ASSERT_EQ(recordedMessages().entries.size(), 1) << recordedMessages().texts().join(u'\n').toStdString();
        EXPECT_EQ(recordedMessages().entries[0].text, c.message);
        EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Филтър"));
        EXPECT_EQ(form->isVisible(), c.opens);
        EXPECT_EQ(filterStore().FilterLoaded, c.opens);
        if (c.opens)
            EXPECT_EQ(filterStore().files.size(), size_t(files.size() - 1));
        else
            EXPECT_EQ(filterStore().FilterRecCount(), 0);
        if (form->isVisible())
            form->reject();
        ASSERT_TRUE(QFile::remove(path));
        dir.write(QDir(dir.path()).relativeFilePath(path), kept);
    }
}

TEST_F(FilterFormTest, AProjectWithoutRecordsClosesTheForm)
{
    // A fresh directory has no data files, so the load finds no records; the form must close
    // itself with exactly one message.
    TestDir empty;
    appState().ProjectDir = empty.path();
    form->show();
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Не бяха открити таксационни данни!")});
}

// The load shows the progress window and closes it; the walk that narrows the lists
// after it starts the window's texts but does not show it again, at the opening and at
// "Изчисти".
TEST_F(FilterFormTest, NarrowingTheListsDoesNotShowTheProgressWindowAgain)
{
    // A progress sink that records each text passed to start and, at each showWindow, the text
    // current at that moment. The narrowing text must be started twice, at the opening and at
    // "Изчисти", but must never be current when the window is shown; a non-empty shown list proves
    // the load did show it.
    struct Recorder : ProgressSink {
        QString message;
        QStringList started;
        QStringList shown;
        void start(const QString &text, const QString &, int) override
        {
            message = text;
            started.append(text);
        }
        void showWindow() override { shown.append(message); }
    } recorder;
    const QString narrowing = QStringLiteral("Моля изчакайте, зареждане на филтри...");
    setProgressSink(&recorder);
    form->show();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    setProgressSink(nullptr);
    EXPECT_EQ(recorder.started.count(narrowing), 2) << recorder.started.join(u'|').toStdString();
    EXPECT_FALSE(recorder.shown.isEmpty());
    EXPECT_FALSE(recorder.shown.contains(narrowing)) << recorder.shown.join(u'|').toStdString();
}

// The opening narrows the lists with the codes the reader marked as it read; "Изчисти"
// narrows them with a walk over the loaded store. Both must offer the same items, also
// for a code only the first or only the last record of the project holds.
TEST_F(FilterFormTest, ListsNarrowedWhileReadingEqualThoseOfTheLoadedStore)
{
    const QList<OtdelFileEntry> files = listOtdelFiles(dir.path());
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "last record of the last file" : "first record of the first file");
        // Closes the form that the previous pass opened, so that the next show reloads the file
        // just changed.
        form->reject();
        const QString path = (last ? files.last() : files.first()).path;
        QList<TPodotdelRec> records;
        ASSERT_TRUE(readOtdelRecords(path, records));
        const QList<TPodotdelRec> stored = records;
        (last ? records.last() : records.first()).SK = 499;
        ASSERT_TRUE(writeOtdelRecords(path, records));

        form->show();
        // Maps each list's object name to all of its item texts, so the lists after the opening
        // and after "Изчисти" can be compared as a whole.
        auto lists = [&] {
            QMap<QString, QStringList> items;
            for (QComboBox *box : form->findChildren<QComboBox *>()) {
                for (int i = 0; i < box->count(); ++i)
                    items[box->objectName()].append(box->itemText(i));
            }
            return items;
        };
        const QMap<QString, QStringList> opened = lists();
        EXPECT_TRUE(opened.value(QStringLiteral("cbSK")).contains(QStringLiteral("-")));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(lists(), opened);
        // Restores the original records so that the second pass changes only its own one record.
        ASSERT_TRUE(writeOtdelRecords(path, stored));
    }
}

// A chosen list is bold and "Изчисти" puts it back to regular while the lists left at
// "всички" stay regular; the labels are grey after every clearing.
TEST_F(FilterFormTest, ClearingPutsChosenListsBackToRegularAndLeavesTheLabelsGrey)
{
    form->show();
    QComboBox *chosen = combo("cbSK");
    QComboBox *untouched = combo("cbVP");
    // A label counts as grey only if its text colour is gray in the active, inactive and disabled
    // groups alike, because a palette can hold a different colour for each group.
    auto labelsGrey = [&] {
        for (const QLabel *label : form->findChildren<QLabel *>()) {
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                if (label->palette().color(group, QPalette::WindowText) != Qt::gray)
                    return false;
            }
        }
        return true;
    };
    // Two rounds, so the bold and grey rules are checked again after a clearing as well as at the
    // opening. Index 1 makes the chosen list bold and index 0 makes it regular again.
    for (int clearing = 1; clearing <= 2; ++clearing) {
        EXPECT_FALSE(chosen->font().bold());
        EXPECT_FALSE(untouched->font().bold());
        EXPECT_TRUE(labelsGrey());
        chosen->setCurrentIndex(1);
        EXPECT_TRUE(chosen->font().bold());
        EXPECT_FALSE(untouched->font().bold());
        chosen->setCurrentIndex(0);
        EXPECT_FALSE(chosen->font().bold());
        chosen->setCurrentIndex(1);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(chosen->currentIndex(), 0);
        EXPECT_FALSE(chosen->font().bold()) << clearing;
        EXPECT_TRUE(labelsGrey()) << clearing;
    }
}

// "етаж" is open only while "водещ" is unticked, however the box changes: by the user,
// by "Изчисти", by a new showing of the window or by "Проследи маркировката"; the red
// caption of the inverted purposes goes back to normal with its box the same ways.
TEST_F(FilterFormTest, TheStoreyListFollowsTheLeadingBoxHoweverItChanges)
{
    form->show();
    auto *leading = form->findChild<QCheckBox *>(QStringLiteral("chbDV1"));
    auto *inverse = form->findChild<QCheckBox *>(QStringLiteral("chbPrednInverse"));
    QComboBox *storey = combo("cbET");
    ASSERT_TRUE(leading && inverse && storey);
    ASSERT_TRUE(storey->isEnabled());
    const QColor normal = inverse->palette().color(QPalette::WindowText);
    // The user clicks the box itself, whatever width the layout gave the control.
    const auto onBox = [](QCheckBox *box) { return QPoint(box->height() / 2, box->height() / 2); };

    // A storey is chosen first so that ticking "водещ" can be seen to put the list back to index 0
    // as well as disabling it.
    storey->setCurrentIndex(2);
    QTest::mouseClick(leading, Qt::LeftButton, {}, onBox(leading));
    ASSERT_TRUE(leading->isChecked());
    EXPECT_FALSE(storey->isEnabled());
    EXPECT_EQ(storey->currentIndex(), 0);
    QTest::mouseClick(leading, Qt::LeftButton, {}, onBox(leading));
    EXPECT_TRUE(storey->isEnabled());

    const struct {
        const char *way;
        std::function<void()> untick;
    } ways[] = {
        {"Изчисти", [&] { QTest::mouseClick(form->Button1, Qt::LeftButton); }},
        {"a new showing", [&] {
             form->reject();
             form->show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
             QTest::qWait(100); // what the opening left queued
         }},
        {"Проследи маркировката", [&] { form->findChild<QAction *>(QStringLiteral("N13"))->trigger(); }},
    };
    for (const auto &w : ways) {
        // Each pass ticks both boxes again because the previous way unticked them; the inverse
        // caption must turn red while its box is ticked.
        QTest::mouseClick(leading, Qt::LeftButton, {}, onBox(leading));
        QTest::mouseClick(inverse, Qt::LeftButton, {}, onBox(inverse));
        ASSERT_TRUE(leading->isChecked()) << w.way;
        ASSERT_FALSE(storey->isEnabled()) << w.way;
        ASSERT_EQ(inverse->palette().color(QPalette::WindowText), QColor(Qt::red)) << w.way;
        w.untick();
        EXPECT_FALSE(leading->isChecked()) << w.way;
        EXPECT_TRUE(storey->isEnabled()) << w.way;
        EXPECT_FALSE(inverse->isChecked()) << w.way;
        EXPECT_EQ(inverse->palette().color(QPalette::WindowText), normal) << w.way;
    }
}

// A list's drop-down is made only when the list is first dropped down, and set up then:
// a criterion's list drops down at least 260 wide and shows its value in regular while
// dropped down, every time; a list of single numbers stays bold and a kind list keeps
// its own width.
TEST_F(FilterFormTest, AListsDropDownIsMadeWhenFirstDroppedDownAndSetUpThen)
{
    form->show();
    // The drop-down container that a list makes is a direct child that is a window, so its
    // presence tells whether the drop-down has been made yet.
    auto dropDownMade = [](const QComboBox *box) {
        for (const QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow())
                return true;
        }
        return false;
    };
    // Qt makes an editable list's drop-down with its edit.
    for (const QComboBox *box : form->findChildren<QComboBox *>())
        EXPECT_EQ(dropDownMade(box), box->isEditable()) << box->objectName().toStdString();

    const struct {
        const char *name;
        int minimumWidth;
        bool boldWhileDroppedDown;
    } cases[] = {{"cbSK", 260, false}, {"cbBON", 260, true}, {"cbAREATYPE", 0, false}};
    for (const auto &c : cases) {
        QComboBox *box = combo(c.name);
        ASSERT_NE(box, nullptr) << c.name;
        for (int dropping = 1; dropping <= 2; ++dropping) {
            // Index 1 makes the list bold, so the change to regular while dropped down can be
            // seen; index 0 is set back before the second drop.
            box->setCurrentIndex(1);
            box->showPopup();
            ASSERT_TRUE(box->view()->isVisible()) << c.name;
            EXPECT_EQ(box->view()->minimumWidth(), c.minimumWidth) << c.name;
            EXPECT_GE(box->view()->window()->width(), c.minimumWidth) << c.name;
            EXPECT_EQ(box->font().bold(), c.boldWhileDroppedDown) << c.name << dropping;
            box->hidePopup();
            box->setCurrentIndex(0);
        }
        EXPECT_TRUE(dropDownMade(box)) << c.name;
    }
    // cbVP is never dropped down in this test, so its drop-down must not exist.
    EXPECT_FALSE(dropDownMade(combo("cbVP")));
}

} // namespace
