// Every writer of the programs, made to fail by a write that really fails (the file
// size limit, as a full disk would): the operation says so, names the file and the
// system's reason, and every file of the project and of the exports is left byte for
// byte as it was, with nothing beside it.

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/Settings.h"
#include "core/project/ProjectIni.h"
#include "core/forms/TfrmLog.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/project/NotesTable.h"
#include "core/project/ProjectTables.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/TableCsvExport.h"
#include "datamanager/AreaImport.h"
#include "datamanager/CompanionFiles.h"
#include "datamanager/CompartmentOperations.h"
#include "datamanager/CsvTemplates.h"
#include "datamanager/CyrillicRepair.h"
#include "datamanager/NaturaImport.h"
#include "datamanager/NotesImport.h"
#include "datamanager/ProjectArchive.h"
#include "datamanager/SideTableImports.h"
#include "datamanager/StagingTable.h"
#include "derivations/firedanger/FireDangerRun.h"
#include "derivations/grazing/Grazing.h"
#include "editor/navigation/OtdelCursor.h"
#include "filter/FilterStore.h"
#include "filter/forms/FilterResultModel.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/FileErrors.h"
#include "platform/GridExport.h"
#include "platform/RtfTemplate.h"
#include "platform/report/PreparedReport.h"
#include "printing/forms/TfrmPrintTaxOpisDialog.h"
#include "support/FileSizeLimit.h"
#include "support/SyncFailure.h"
#include "support/FileTree.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QMap>
#include <QStandardItemModel>

#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Layout of imoti.dbf: the compartment number, the subcompartment name of up to 10 characters and
// a 32-character property id. table() fills fields by position, so the row strings in Fixture
// follow this order.
const DbfFieldList kImotiFields = {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                   DbfField::character(QStringLiteral("IMOT_ID"), 32)};
// Layout of podotd.dbf: the compartment and subcompartment, the old compartment and
// subcompartment, and a remark of at most 10 characters. The Fixture rows give these values in
// this order.
const DbfFieldList kPodotdFields = {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                    DbfField::integer(QStringLiteral("OTD_OLD")),
                                    DbfField::character(QStringLiteral("POD_OLD"), 10),
                                    DbfField::character(QStringLiteral("ZABELEJKA"), 10)};

// Layout of notes.dbf: compartment and subcompartment, then ROW1 to ROW4 of 254 characters each.
// It is built in a loop, so it is a function rather than a constant like the two layouts above.
DbfFieldList notesFields()
{
    DbfFieldList fields{DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10)};
    for (int r = 1; r <= 4; ++r)
        fields.append(DbfField::character(QStringLiteral("ROW%1").arg(r), 254));
    return fields;
}

// Creates a DBF at path and appends one row per string list, setting the fields by index. A list
// shorter than the layout leaves the later fields as newRow() made them: the notes rows {"1", "а",
// "първи ред"} fill OTD, POD and ROW1 only. An empty list of rows gives a table with no rows. The
// ASSERTs return only from this helper, so after a failure the caller goes on with a partial
// table.
void table(const QString &path, const DbfFieldList &fields, const QList<QStringList> &rows)
{
    DbfTable t;
    ASSERT_TRUE(t.create(path, fields)) << t.errorString().toStdString();
    for (const QStringList &values : rows) {
        DbfRow row = t.newRow();
        for (int f = 0; f < values.size(); ++f)
            row.setText(f, values[f]);
        ASSERT_GE(t.append(row), 0);
    }
}

// The settings, project.ini and CSV inputs are written in Windows-1251, the byte form the readers
// under test are given.
QByteArray win(const QString &text)
{
    return codepage::encodeWin1251(text);
}

// A small project (compartments 1 to 3, their side tables, staging tables and an older
// archive), the program folder's templates, settings and earlier exports.
class Fixture {
public:
    // Builds the whole scenario in a fresh scratch folder, with project, program, exports, input
    // and other side by side. The test snapshots every file under it, so everything written here
    // is something a failing writer must leave unchanged. PodotdelNameToCode is used below, so
    // BuildPodotdelNames must have run before a Fixture is made.
    Fixture()
    {
        project = dir.file(QStringLiteral("project"));
        program = dir.file(QStringLiteral("program"));
        QDir().mkpath(project);
        QDir().mkpath(program);
        openTestProject(project);
        // Writers that read from the program folder, such as the assortment and mature-stand
        // copies, look here rather than at the real program folder.
        appState().ExeDir = program;
        // The settings file sits in the program folder, and its path goes into appState, so the
        // settings and archive-settings writers replace this file.
        appState().SettingsPath = dir.write(QStringLiteral("program/settings.ini"), win(QStringLiteral("[Настройки]\r\nклони=2\r\n")));
        dir.write(QStringLiteral("project/project.ini"), win(QStringLiteral("[Информация]\r\nиме=Тест\r\nгодина=2024\r\n")));
        // Three compartment files, each holding subcompartments а, б and в with area 25, which
        // gives nine records for the description form, the markers and the compartment moves to
        // work on.
        for (int otd = 1; otd <= 3; ++otd) {
            QList<TPodotdelRec> records;
            for (const char *name : {"а", "б", "в"}) {
                TPodotdelRec r{};
                r.OTD = quint16(otd);
                r.POD = PodotdelNameToCode(QString::fromUtf8(name));
                r.AREA = 25;
                r.ARE[0] = 25;
                records.append(r);
            }
            EXPECT_TRUE(writeOtdelRecords(OtdelFilePath(project, otd), records));
        }
        table(projectFile("imoti.dbf"), kImotiFields, {{"1", "а", "100"}, {"2", "б", "200"}});
        // The second remark lost the 0x40 bit of its letters, for the Cyrillic repair.
        table(projectFile("podotd.dbf"), kPodotdFields,
              {{"1", "а", "7", "в", "част"}, {"2", "б", "8", "г", codepage::decodeWin1251("\xB7\xA0\xB1\xB2")}});
        table(projectFile("notes.dbf"), notesFields(), {{"1", "а", "първи ред"}, {"3", "в", "бележка"}});
        // The project's assortment table holds code 1 and the program's copy holds code 2, so a
        // copy that got through would change the project file's bytes.
        table(projectFile("sort.dbf"), {DbfField::integer(QStringLiteral("CODE"))}, {{"1"}});
        table(projectFile("plosti.dbf"), areaStagingFields(), {});
        table(projectFile("natura.dbf"), naturaStagingFields(), {});
        table(dir.file(QStringLiteral("program/sort.dbf")), {DbfField::integer(QStringLiteral("CODE"))}, {{"2"}});
        // 300 bytes, well above the 16-byte limit, so restoring it into the project has to hit the
        // limit.
        dir.write(QStringLiteral("program/pashask.dbf"), QByteArray(300, 'p'));
        // The older archive that ArchiveProject is pointed at. Its 400 bytes must survive a failed
        // archive.
        dir.write(QStringLiteral("project/archives/old.zip"), QByteArray(400, 'z'));
        // Every export target already exists with 300 bytes of its own, so a failed export is
        // checked against a file it would replace, not only against a file it would create.
        for (const char *name : {"export.csv", "export.xls", "log.txt", "results.csv", "taxopis.rtf", "page.pdf",
                                 "template.csv"})
            dir.write(QStringLiteral("exports/") + QString::fromUtf8(name), QByteArray(300, 'e'));
        dir.write(QStringLiteral("input/notes.csv"),
                  win(QStringLiteral("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n2;а;нов;;;\r\n3;б;друг;;;\r\n")));
        dir.write(QStringLiteral("input/area.csv"), win(QStringLiteral("ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\r\n1;а;2.5\r\n")));
        dir.write(QStringLiteral("input/natura.csv"),
                  win(QStringLiteral("ОТДЕЛ;ПОДОТДЕЛ;НАТУРА ЗОНА 1;НАТУРА ЗОНА 2\r\n1;а;BG0000001;\r\n")));
        // One placeholder, which the RTF writer replaces with 100 copies of 'я', so the output is
        // larger than the limit.
        dir.write(QStringLiteral("input/template.rtf"), "{\\rtf1 <<name>>}");
        // Loads long enough to fail part-way, with many rows written before.
        QString areas = QStringLiteral("ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\r\n");
        // The Natura load needs zone codes. BG0000495 is one of them, and the part-way writer
        // loads the program's zone list before it reads this file.
        QString zones = QStringLiteral("ОТДЕЛ;ПОДОТДЕЛ;НАТУРА ЗОНА 1;НАТУРА ЗОНА 2\r\n");
        // Gives 300 rows in each file. With a limit of 3000 bytes, the staging table takes many of
        // these rows before a write fails, so the rollback is tested after real progress.
        for (int otd = 1; otd <= 300; ++otd) {
            areas += QStringLiteral("%1;а;12.5\r\n").arg(otd);
            zones += QStringLiteral("%1;а;BG0000495;\r\n").arg(otd);
        }
        dir.write(QStringLiteral("input/areas.csv"), win(areas));
        dir.write(QStringLiteral("input/zones.csv"), win(zones));
        // The project that compartments are copied into. Its project.ini and 700-byte file must
        // come out of a failed copy unchanged.
        dir.write(QStringLiteral("other/project.ini"), win(QStringLiteral("[Информация]\r\nиме=Друг\r\n")));
        dir.write(QStringLiteral("other/0/1.yrd"), QByteArray(700, 'o'));
    }

    QString projectFile(const char *name) const { return QDir(project).filePath(QString::fromUtf8(name)); }
    QString exportFile(const char *name) const { return dir.file(QStringLiteral("exports/") + QString::fromUtf8(name)); }
    QString inputFile(const char *name) const { return dir.file(QStringLiteral("input/") + QString::fromUtf8(name)); }

    // Maps every file under the scratch folder, keyed by path, to its bytes. This covers the
    // project, the program folder, the inputs and the exports, not only the target of the writer.
    QMap<QString, QByteArray> files() const { return filesUnder(dir.path()); }

    // What the user was told: message boxes and the message window.
    static QString told()
    {
        // Joins message-box texts and message-window lines, so the search for the reason finds it
        // wherever the operation reported it.
        return (recordedMessages().texts() + memoryMessageLog().lines()).join(QLatin1Char('\n'));
    }

    ScratchDir dir;
    QString project;
    QString program;
};

// One operation that writes, with the file-size limit it runs under and whether the sync test
// applies to it.
struct Writer {
    // Used as the SCOPED_TRACE label, so a failing expectation names the writer.
    const char *name;
    // Runs the operation; answers what it reported (empty when it reported success).
    std::function<QString(Fixture &f)> run;
    // rlim_t is the POSIX resource-limit type. The loads that fail part-way use 3000 so that rows
    // get written first. The "refused" moves repeat the plain moves with 1000, which lets writes
    // below that size succeed.
    rlim_t limit = 16; // bytes a file may grow to: below every file the operation writes
    // A row written into its table in place, as the grids write theirs, asks for no sync.
    bool syncs = true;
};

// Empty on success, otherwise the text the operation itself returned, for calls that hand back
// their own error.
QString unlessFalse(bool ok, const QString &reported)
{
    return ok ? QString() : reported;
}

// What the user was told, unless the operation (run first) answered success.
QString toldUnlessFalse(bool ok)
{
    // The operation runs while its result is evaluated as the argument, so told() sees messages
    // from this run only.
    return ok ? QString() : Fixture::told();
}

const QList<Writer> &writers()
{
    // A function-local static, built on the first call and shared by both failure tests. Entries
    // that leave out limit and syncs take 16 and true.
    static const QList<Writer> list = {
        {"the batch frame (deleting the areas)",
         [](Fixture &f) {
             const AreaDeleteResult result = AreaDel(f.project);
             // AreaDel reports through messages, so only its ran flag is checked and the text
             // comes from told().
             return toldUnlessFalse(result.ran);
         }},
        {"a compartment file (mean fire-danger class)",
         [](Fixture &f) {
             QString error, caption;
             return unlessFalse(UpdateSredenKlasPojar(f.project, 2, 3, false, error, caption), error);
         }},
        {"the description form's save",
         [](Fixture &f) {
             // Opens compartment 1 and reads its current record. AREA is then set to 99, so the
             // update has a real change to write, while shown carries the state the form last
             // displayed.
             OtdelCursor cursor;
             cursor.setProjectDir(f.project);
             cursor.open(OtdelFilePath(f.project, 1));
             TPodotdelRec shown{};
             cursor.current(shown);
             TPodotdelRec record = shown;
             record.AREA = 99;
             QString error;
             return unlessFalse(cursor.UpdatePodotdel(shown, record, &error), error);
         }},
        {"the description form's delete",
         [](Fixture &f) {
             OtdelCursor cursor;
             cursor.setProjectDir(f.project);
             cursor.open(OtdelFilePath(f.project, 1));
             TPodotdelRec shown{};
             cursor.current(shown);
             QString error;
             return unlessFalse(cursor.DeletePodotdel(shown, &error), error);
         }},
        {"a subcompartment's notes",
         [](Fixture &f) {
             // The notes table is opened, saved and closed inside the run, so no open table is
             // carried into the next writer's fresh Fixture.
             EXPECT_TRUE(OpenPodotdNotesTable(f.project));
             const bool saved = SavePodotdNotes(2, QStringLiteral("б"), {QStringLiteral("нова бележка")});
             ClosePodotdNotesTable();
             return toldUnlessFalse(saved);
         },
         16, false},
        {"the settings", [](Fixture &) { return toldUnlessFalse(SaveAppSettings(appState().SettingsPath)); }},
        {"the project's access time",
         [](Fixture &f) {
             QString error;
             return unlessFalse(writeProjectAccessTime(f.project, QDateTime::currentDateTime(), &error), error);
         }},
        {"the batch print dialog's choices",
         [](Fixture &) {
             // FormClose returns no result, so whatever the dialog told the user is the report. An
             // empty report fails the test.
             TfrmPrintTaxOpisDialog dialog;
             dialog.FormClose();
             return Fixture::told();
         }},
        {"the archive settings",
         [](Fixture &) {
             QString message;
             return unlessFalse(saveArchiveSettings(appState().SettingsPath, &message), message);
         }},
        {"a table exported as CSV",
         [](Fixture &f) {
             DbfTable notes;
             // Opened read-only, so the only file the export may touch is its target.
             EXPECT_TRUE(notes.open(f.projectFile("notes.dbf"), DbfTable::Mode::ReadOnly));
             return toldUnlessFalse(ExportTableToCsv(notes, f.exportFile("export.csv"), notesCsvHeader(), false));
         }},
        {"a grid exported as XLS",
         [](Fixture &f) {
             // An empty 2×2 model still writes an XLS container larger than 16 bytes.
             QStandardItemModel model(2, 2);
             QString error;
             return unlessFalse(exportModelAsXls(model, f.exportFile("export.xls"), &error), error);
         }},
        {"the message window saved",
         [](Fixture &f) {
             TfrmLog log;
             // A line of 100 'р' characters, longer than the 16 bytes the file may grow to.
             log.addLine(QString(100, u'р'));
             return toldUnlessFalse(log.saveLinesToFile(f.exportFile("log.txt")));
         }},
        {"the search results saved",
         [](Fixture &f) {
             FilterResultModel model(false);
             QString error;
             return unlessFalse(model.writeCsv(f.exportFile("results.csv"), QStringLiteral("Търсене"), &error), error);
         }},
        {"the search's markers written back",
         [](Fixture &f) {
             TFilterStore store;
             ProgressSink silent;
             EXPECT_TRUE(LoadData(store, f.project, silent).ok);
             // Flips each MARK between 0 and 1, so every record differs from what is on disk.
             // FilterMarkChanged then makes UpdateMarkerData write them back.
             for (TPodotdelRec &record : store.FilterRecs)
                 record.MARK = record.MARK ? 0 : 1;
             store.FilterMarkChanged = true;
             // The joined messages are the report, and they are empty when nothing was said.
             return UpdateMarkerData(store, silent).messages.join(u'\n');
         }},
        {"a description by RTF template",
         [](Fixture &f) {
             RtfTemplate rtf;
             rtf.setTemplateFile(f.inputFile("template.rtf"));
             rtf.setOutputFile(f.exportFile("taxopis.rtf"));
             rtf.addVariable(QStringLiteral("name"), QString(100, u'я'));
             QString error;
             return unlessFalse(rtf.execute({}, &error), error);
         }},
        {"a description as PDF",
         [](Fixture &f) {
             PreparedReport report;
             QString error;
             return unlessFalse(report.writePdf(f.exportFile("page.pdf"), &error), error);
         }},
        {"a CSV template",
         [](Fixture &f) {
             QString message;
             return unlessFalse(GetCsvTemplate(QStringLiteral("notes"), f.exportFile("template.csv"), &message), message);
         }},
        {"the staging table saved as CSV",
         [](Fixture &f) {
             StagingTable staging(imotiStagingColumns());
             staging.appendRow({1, QStringLiteral("а"), QStringLiteral("100")});
             QString message;
             return unlessFalse(saveImotiCsv(staging, f.exportFile("export.csv"), &message), message);
         }},
        {"the assortment table copied into the project",
         [](Fixture &f) { return toldUnlessFalse(CopySortTable(f.project)); }},
        {"the mature-stand table copied into the project",
         [](Fixture &f) {
             QString error;
             return unlessFalse(RestorePashaSK(f.program, f.project, error), error);
         }},
        {"a companion file copied",
         [](Fixture &f) {
             QString message;
             // Copies compartment 1's yrd file to compartment 2. Only the Copied outcome counts as
             // success.
             return unlessFalse(CopyOtdelKind(f.project, 1, 2, kOtdelYrd, &message) == OtdelCopyResult::Copied, message);
         }},
        {"compartments copied into another project",
         [](Fixture &f) {
             // The return value is not used, so the report is whatever the copy told the user.
             CopyOtdelsToProject(f.project, f.dir.file(QStringLiteral("other")), 1, 1);
             return Fixture::told();
         }},
        {"the property apply",
         [](Fixture &f) {
             StagingTable staging(imotiStagingColumns());
             // A property row for compartment 3, subcompartment в, which the apply writes into the
             // project.
             staging.appendRow({3, QStringLiteral("в"), QStringLiteral("300")});
             const ApplyResult result = ImotiIn(staging, f.project, false);
             return unlessFalse(result.applied, result.message);
         }},
        {"the Cyrillic repair",
         [](Fixture &f) {
             // Rewrites podotd.dbf in place, where the second remark needs repair. Like the notes
             // save, it is not expected to sync.
             QString message;
             return unlessFalse(repairTableCyrillic(f.projectFile("podotd.dbf"),
                                                    cyrillicRepairFields(QStringLiteral("podotd.dbf")), &message),
                                message);
         },
         16, false},
        {"the property table emptied",
         [](Fixture &f) {
             // The page empties the rows it read.
             StagingTable staging(imotiStagingColumns());
             QString message;
             // The page empties exactly the rows it read, so the staging table is filled from the
             // project first.
             EXPECT_TRUE(readImotiTable(staging, f.project, &message));
             return unlessFalse(emptySideTable(staging, f.project, QStringLiteral("imoti.dbf"), &message), message);
         }},
        {"the full notes import",
         [](Fixture &f) {
             DbfTable notes;
             EXPECT_TRUE(notes.open(f.projectFile("notes.dbf")));
             const NotesImportResult result = importNotesCsv(notes, f.inputFile("notes.csv"), f.project, false);
             return unlessFalse(result.imported, result.message);
         }},
        {"the one-row notes import",
         [](Fixture &f) {
             DbfTable notes;
             EXPECT_TRUE(notes.open(f.projectFile("notes.dbf")));
             const NotesImportResult result = importNotesOneRow(notes, f.inputFile("notes.csv"), f.project, false, true);
             return unlessFalse(result.imported, result.message);
         }},
        {"the notes deleted",
         [](Fixture &f) {
             DbfTable notes;
             EXPECT_TRUE(notes.open(f.projectFile("notes.dbf")));
             QString error;
             // deleteNotes returns a count, and a negative count means failure.
             return unlessFalse(deleteNotes(notes, f.project, false, &error) >= 0, error);
         }},
        {"the area load",
         [](Fixture &f) {
             DbfTable staging;
             const AreaLoadResult result = LoadAreaCSV(staging, f.project, f.inputFile("area.csv"));
             return unlessFalse(result.loaded, result.message);
         }},
        {"the Natura 2000 load",
         [](Fixture &f) {
             DbfTable staging;
             const NaturaLoadResult result = LoadNatura(staging, f.project, f.inputFile("natura.csv"));
             return unlessFalse(result.loaded, result.message);
         }},
        {"the area load, failing part-way",
         [](Fixture &f) {
             DbfTable staging;
             // Opens the empty plosti.dbf as the staging table. After the failed load it must
             // still be open with zero rows, not replaced by a half-written table.
             EXPECT_TRUE(staging.open(f.projectFile("plosti.dbf")));
             const AreaLoadResult result = LoadAreaCSV(staging, f.project, f.inputFile("areas.csv"));
             // The old table stays open as it was.
             EXPECT_TRUE(staging.isOpen());
             EXPECT_EQ(staging.rowCount(), 0);
             return unlessFalse(result.loaded, result.message);
         },
         3000},
        {"the Natura 2000 load, failing part-way",
         [](Fixture &f) {
             // The zone list has to be loaded, or the zone codes in zones.csv would be rejected
             // before anything is written.
             EXPECT_TRUE(LoadNaturaZones(QStringLiteral(QTA_PROGRAM_DIR)));
             DbfTable staging;
             EXPECT_TRUE(staging.open(f.projectFile("natura.dbf")));
             const NaturaLoadResult result = LoadNatura(staging, f.project, f.inputFile("zones.csv"));
             EXPECT_TRUE(staging.isOpen());
             EXPECT_EQ(staging.rowCount(), 0);
             return unlessFalse(result.loaded, result.message);
         },
         3000},
        {"a compartment moved",
         [](Fixture &f) { return toldUnlessFalse(CopyOrMoveOtdel(f.project, {1, 5, true, false})); }},
        {"a compartment moved, its copy refused",
         [](Fixture &f) { return toldUnlessFalse(CopyOrMoveOtdel(f.project, {1, 5, true, false})); },
         1000},
        {"a range of compartments moved",
         [](Fixture &f) { return toldUnlessFalse(MoveOtdelRange(f.project, {1, 3, 10, false}) == 3); }},
        {"a range of compartments moved, the first copy refused",
         [](Fixture &f) { return toldUnlessFalse(MoveOtdelRange(f.project, {1, 3, 10, false}) == 3); },
         1000},
        {"the project archived",
         [](Fixture &f) {
             // Archives the project over the older archive, which must keep its 400 bytes when the
             // write fails.
             const ArchiveOutcome outcome = ArchiveProject(f.project, f.projectFile("archives/old.zip"));
             return unlessFalse(outcome.ok, outcome.message);
         }},
    };
    return list;
}

// Runs every writer while the failure that failing() sets up lasts: each must report
// the system's reason for code and leave every file byte for byte as it was.
void expectEveryWriterToFail(int code, const std::function<QString(const Writer &, Fixture &)> &failing,
                             bool syncingOnly = false)
{
    // The Fixture constructor converts subcompartment names to codes, which needs the names built
    // first.
    ASSERT_TRUE(BuildPodotdelNames());
    // The system's text for code, EFBIG or EIO. Every report must contain it.
    const QString reason = fileErrorReason(code);
    for (const Writer &writer : writers()) {
        // Only the sync test passes syncingOnly. It skips the writers marked as writing a row in
        // place.
        if (syncingOnly && !writer.syncs)
            continue;
        SCOPED_TRACE(writer.name);
        // A new Fixture for each writer, so one writer's changes cannot reach the next writer's
        // files.
        Fixture f;
        // Taken before the messages are cleared and before failing() sets up its failure, so the
        // snapshot itself is never read under the limit.
        const QMap<QString, QByteArray> before = f.files();
        recordedMessages().clear();
        memoryMessageLog().clear();
        const QString reported = failing(writer, f);
        EXPECT_TRUE(reported.contains(reason)) << "reported: " << reported.toStdString();
        const QMap<QString, QByteArray> after = f.files();
        // Equal key lists mean that no temporary, backup or half-written file was left and that no
        // original was removed.
        EXPECT_EQ(after.keys(), before.keys());
        // Compared byte for byte, so a file that was truncated or rewritten with the same size is
        // also caught.
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " changed";
    }
}

TEST(WriteFailures, EveryWriterReportsAndLeavesEveryFileAsItWas)
{
    expectEveryWriterToFail(EFBIG, [](const Writer &writer, Fixture &f) {
        // full is local to the lambda, so both snapshots in expectEveryWriterToFail are taken
        // outside its lifetime.
        FileSizeLimit full(writer.limit);
        return writer.run(f);
    });
}

// The same writers on a disk that cannot write the data back: every fsync() and
// syncfs() fails. Each writer that replaces a file syncs it before it takes the old
// one's place, or a group before its renames.
TEST(WriteFailures, EveryWriterReportsAFailedSyncAndLeavesEveryFileAsItWas)
{
    expectEveryWriterToFail(EIO, [](const Writer &writer, Fixture &f) {
        // Both objects live for the whole run, so either kind of sync a writer uses fails with
        // EIO.
        SyncFailure fsyncs(SyncFailure::Call::Fsync);
        SyncFailure syncfss(SyncFailure::Call::Syncfs);
        return writer.run(f);
    },
    true);
}

} // namespace

namespace {

// An export writes beside the user's own files that begin with "~" and leaves them be.
TEST(Exports, TheUsersFilesBesideTheTargetSurvive)
{
    ASSERT_TRUE(BuildPodotdelNames());
    Fixture f;
    // Two of these names contain the second export's file name, export.csv, so a writer that used
    // such names beside its target would meet them.
    const QStringList users = {QStringLiteral("~x.csv"), QStringLiteral("~export.csv"), QStringLiteral("~export.csv.backup")};
    for (const QString &name : users)
        f.dir.write(QStringLiteral("exports/") + name, "the user's");
    DbfTable notes;
    ASSERT_TRUE(notes.open(f.projectFile("notes.dbf"), DbfTable::Mode::ReadOnly));
    // x.csv does not exist yet, while export.csv already holds 300 bytes from the Fixture. One
    // export creates its target and the other replaces it.
    ASSERT_TRUE(ExportTableToCsv(notes, f.exportFile("x.csv"), notesCsvHeader(), false)) << Fixture::told().toStdString();
    ASSERT_TRUE(ExportTableToCsv(notes, f.exportFile("export.csv"), notesCsvHeader(), false));
    // Checks that the first export really wrote something, so the survival of the user's files is
    // not explained by a write that never happened.
    EXPECT_NE(TestDir::read(f.exportFile("x.csv")), QByteArray());
    for (const QString &name : users)
        EXPECT_EQ(TestDir::read(f.dir.file(QStringLiteral("exports/") + name)), "the user's") << name.toStdString();
}

} // namespace
