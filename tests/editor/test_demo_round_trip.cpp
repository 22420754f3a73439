// The promise of the save: every description of the demo, opened in the editing
// configuration and saved without an edit, leaves every file of the project as it was,
// with the save check off and with every one of its switches on.

#include "EditingForm.h"

#include "core/land/LandAreas.h"
#include "core/record/LetterCodes.h"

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
        loadFormNomenclatures();
        InitLetterCodes();
        ASSERT_TRUE(LoadEkatte(QStringLiteral(QTA_PROGRAM_DIR)));
        loadTaxationTables(QStringLiteral(QTA_PROGRAM_DIR));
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

    // Saves every record with F2 where the focus stands after its show, and answers how
    // many were saved.
    int saveEveryRecord(const QString &folder)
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
            if (form->CurrentOtdel == last && form->Cursor.position() + 1 == form->Cursor.count())
                break;
            form->MovePodotdel(TfrmEdit::kMoveNext);
        }
        form.reset();
        return saved;
    }

    TestDir dir;
    std::unique_ptr<TfrmEdit> form;
};

TEST_F(DemoRoundTripTest, SavingEveryDemoRecordWithoutAnEditChangesNoByte)
{
    const QString demo = dir.file(QStringLiteral("demo"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(QTA_PROGRAM_DIR "/qta-demo"), {QStringLiteral("--out"), demo}), 0);
    const QMap<QString, QByteArray> before = projectFiles(demo);
    for (int check : {0, 1}) {
        setSaveCheck(check);
        EXPECT_EQ(saveEveryRecord(demo), 400) << "save check " << check;
        const QMap<QString, QByteArray> after = projectFiles(demo);
        EXPECT_EQ(after.keys(), before.keys()) << "save check " << check;
        for (auto it = before.begin(); it != before.end(); ++it) {
            const QByteArray now = after.value(it.key());
            if (now == it.value())
                continue;
            qsizetype at = 0;
            while (at < now.size() && at < it.value().size() && now.at(at) == it.value().at(at))
                ++at;
            ADD_FAILURE() << "save check " << check << ": " << it.key().toStdString() << " differs from byte "
                          << at << " (record " << at / kPodotdelRecSize << ", offset " << at % kPodotdelRecSize
                          << ")";
        }
    }
}

} // namespace
