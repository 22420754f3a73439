// The promise of the save: every description of the demo, opened in the editing
// configuration and saved without an edit, leaves every file of the project as it was,
// with the save check off and with every one of its switches on.

#include "EditingForm.h"

#include "core/land/LandAreas.h"

#include <QDirIterator>
#include <QMap>
#include <QProcess>

namespace {

QMap<QString, QByteArray> projectFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), TestDir::read(path));
    }
    return files;
}

void setSaveCheck(int on)
{
    ValidateBeforeSave = ValidateOrigin = ValidateSpeciesOrigin = ValidateAltitude = on;
    ValidateDensity = ValidateScheme = ConfirmHeightBonitet = CutsLimitStorey1 = on;
}

class DemoRoundTripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        loadDemoLookUps();
    }

    static void TearDownTestSuite()
    {
        for (const TaxTableFile &file : taxationTableFiles())
            *file.table = TaxTable();
    }

    void SetUp() override
    {
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Ok;
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    }

    void TearDown() override
    {
        form.reset();
        setSaveCheck(0);
        appState() = AppState{};
        CloseZemTable();
    }

    // Saves every record, or the first ones up to the limit, with F2 where the focus stands
    // after its show, and answers how many were saved.
    int saveEveryRecord(const QString &folder, int limit = -1)
    {
        appState().ProjectDir = folder;
        showDescriptionForm(form);
        const quint16 last = GetLastOtdel(folder);
        int saved = 0;
        for (;;) {
            const QString where = form->field(QStringLiteral("editOTD"))->text() + u'/'
                                  + form->field(QStringLiteral("editPOD"))->text();
            recordedMessages().clear();
            QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.get(), Qt::Key_F2);
            EXPECT_EQ(form->statusPanelText(2), QStringLiteral("Данните са обновени!"))
                << where.toStdString() << ": " << recordedMessages().texts().join(u'|').toStdString();
            ++saved;
            if (saved == limit)
                break;
            if (form->CurrentOtdel == last && form->Cursor.position() + 1 == form->Cursor.count())
                break;
            form->MovePodotdel(TfrmEdit::kMoveNext);
        }
        form.reset();
        return saved;
    }

    QString makeDemo()
    {
        const QString demo = dir.file(QStringLiteral("demo"));
        EXPECT_EQ(QProcess::execute(QStringLiteral(QTA_PROGRAM_DIR "/qta-demo"), {QStringLiteral("--out"), demo}), 0);
        return demo;
    }

    // Every file of the project as it was before, each one that is not named with the
    // first byte that differs.
    static void expectUnchanged(const QMap<QString, QByteArray> &before, const QString &folder, const char *what)
    {
        const QMap<QString, QByteArray> after = projectFiles(folder);
        EXPECT_EQ(after.keys(), before.keys()) << what;
        for (auto it = before.begin(); it != before.end(); ++it) {
            const QByteArray now = after.value(it.key());
            if (now == it.value())
                continue;
            qsizetype at = 0;
            while (at < now.size() && at < it.value().size() && now.at(at) == it.value().at(at))
                ++at;
            ADD_FAILURE() << what << ": " << it.key().toStdString() << " differs from byte " << at << " (record "
                          << at / kPodotdelRecSize << ", offset " << at % kPodotdelRecSize << ")";
        }
    }

    TestDir dir;
    std::unique_ptr<TfrmEdit> form;
};

TEST_F(DemoRoundTripTest, SavingEveryDemoRecordWithoutAnEditChangesNoByte)
{
    const QString demo = makeDemo();
    const QMap<QString, QByteArray> before = projectFiles(demo);
    for (int check : {0, 1}) {
        setSaveCheck(check);
        EXPECT_EQ(saveEveryRecord(demo), 400) << "save check " << check;
        expectUnchanged(before, demo, check ? "save check on" : "save check off");
    }
}

// The program folder without its volume, growth and branch tables: an untouched
// description, its save checked, works nothing out again, so no save stops at a missing
// table and no stored stock, use or bonitet changes.
TEST_F(DemoRoundTripTest, WithoutTheTaxationTablesACheckedSaveWithoutAnEditChangesNoByte)
{
    const QString demo = makeDemo();
    const QMap<QString, QByteArray> before = projectFiles(demo);
    for (TaxTable *table : {&VolumeTable, &BranchHeightTable, &BranchAgeTable, &GrowthTable})
        *table = TaxTable();
    setSaveCheck(1);
    EXPECT_EQ(saveEveryRecord(demo, 120), 120);
    expectUnchanged(before, demo, "without the tables");
    loadTaxationTables(QStringLiteral(QTA_PROGRAM_DIR));
}

} // namespace
