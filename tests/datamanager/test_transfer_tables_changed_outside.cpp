// A copy or move of one compartment on the page "Отдели и подотдели" writes each side
// table's new rows beside it and renames them over it: another program's write to the
// table in the moment between the new file's sync and that rename is kept.

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/project/ProjectLeftovers.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/DbfTable.h"
#include "support/QStringPrinter.h"
#include "support/SyncFailure.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// The side tables, each with the field that tells its rows apart.
const struct SideTable {
    const char *file;
    const char *field;
} kSideTables[] = {{"podotd.dbf", "ZABELEJKA"}, {"imoti.dbf", "IMOT_ID"}, {"notes.dbf", "ROW1"}};

// A project with compartment 132 (its data file and the three companions) and the three
// side tables, each with the rows 132 а, 7 в and 132 б.
void writeProject(const TestDir &dir)
{
    for (const OtdelFileKind &kind : kOtdelFileKinds) {
        QByteArray record(kind.recordSize, 'r');
        record[kind.otdOffset] = char(132);
        record[kind.otdOffset + 1] = 0;
        dir.write(QStringLiteral("3/132.%1").arg(QLatin1String(kind.extension)), record + record);
    }
    for (const SideTable &side : kSideTables) {
        DbfTable table;
        ASSERT_TRUE(table.create(dir.file(QString::fromLatin1(side.file)),
                                 {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                  DbfField::character(QString::fromLatin1(side.field), 10)}));
        for (const QString &row : {QStringLiteral("132;а;132a"), QStringLiteral("7;в;7v"), QStringLiteral("132;б;132b")}) {
            DbfRow added = table.newRow();
            added.setInteger(u"OTD", row.section(u';', 0, 0).toInt());
            added.setText(u"POD", row.section(u';', 1, 1));
            added.setText(QString::fromLatin1(side.field), row.section(u';', 2, 2));
            ASSERT_GE(table.append(added), 0);
        }
    }
    dir.write(QStringLiteral("project.ini"), "[Информация]\r\n");
}

// The rows of the table, each as "<compartment>;<name>;<value>".
QStringList rowsOf(const TestDir &dir, const SideTable &side)
{
    DbfTable table;
    EXPECT_TRUE(table.open(dir.file(QString::fromLatin1(side.file)), DbfTable::Mode::ReadOnly));
    QStringList rows;
    table.forEachRow([&](int, const DbfRow &row) {
        rows.append(QStringLiteral("%1;%2;%3")
                        .arg(row.integer(u"OTD"))
                        .arg(row.text(u"POD"), row.text(QString::fromLatin1(side.field))));
        return true;
    });
    return rows;
}

template <class T>
T *child(const QWidget &form, const char *name)
{
    return form.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// Copy and move of 132 onto 1001, each side table in turn written by another program
// right after the new table's sync: 7 в's row and 132 а's row changed in place. The
// table ends with both changes: the other row as the program left it, 132 а's row moved
// (or copied) as it is then; the other tables as an undisturbed run leaves them.
TEST(CompartmentTransferTables, AWriteToATableBetweenTheNewTablesSyncAndItsRenameIsKept)
{
    ASSERT_TRUE(BuildPodotdelNames());
    for (const SideTable &changed : kSideTables) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::string(changed.file) + (move ? ", move" : ", copy"));
            TestDir dir;
            TestDir program;
            openTestProject(dir.path());
            appState().ExeDir = program.path();
            appState().SettingsPath = program.file(QStringLiteral("settings.ini"));
            writeProject(dir);
            if (::testing::Test::HasFatalFailure())
                return;
            auto manager = std::make_unique<TfrmDataManager>();
            manager->PageControl1->setCurrentIndex(0);
            manager->show();
            child<QComboBox>(*manager, "cbAction2")->setCurrentIndex(move ? 1 : 0);
            child<QCheckBox>(*manager, "chbOverwrite2")->setChecked(false);
            child<QLineEdit>(*manager, "editOTD1")->setText(QStringLiteral("132"));
            child<QLineEdit>(*manager, "editOTD2")->setText(QStringLiteral("1001"));

            const QString path = dir.file(QString::fromLatin1(changed.file));
            const QString prepared = QStringLiteral("~moved_") + QString::fromLatin1(changed.file);
            bool written = false;
            {
                AfterSync other([&](const std::string &synced) {
                    if (written || QFileInfo(QString::fromStdString(synced)).fileName() != prepared)
                        return;
                    written = true;
                    const QByteArray bytes = TestDir::read(path);
                    ASSERT_TRUE(changeFileOutside(path, bytes.indexOf("7v"), "7w"));
                    ASSERT_TRUE(changeFileOutside(path, bytes.indexOf("132a"), "132x"));
                });
                QPushButton *button = child<QPushButton>(*manager, "btnAction2");
                ASSERT_TRUE(button->isEnabled());
                button->click();
            }
            ASSERT_TRUE(written);
            EXPECT_EQ(recordedMessages().texts(), QStringList());
            EXPECT_EQ(child<QStatusBar>(*manager, "StatusBarPage1")->currentMessage(),
                      QStringLiteral("Данните са записани!"));

            for (const SideTable &side : kSideTables) {
                SCOPED_TRACE(side.file);
                const bool other = &side == &changed;
                const QString a = other ? QStringLiteral("а;132x") : QStringLiteral("а;132a");
                const QString v = other ? QStringLiteral("7;в;7w") : QStringLiteral("7;в;7v");
                const QString b = QStringLiteral("б;132b");
                const auto in = [](int otd, const QString &row) { return QString::number(otd) + u';' + row; };
                const QStringList expected = move ? QStringList{in(1001, a), v, in(1001, b)}
                                                  : QStringList{in(132, a), v, in(132, b), in(1001, a), in(1001, b)};
                EXPECT_EQ(rowsOf(dir, side), expected);
            }
            EXPECT_TRUE(QFileInfo::exists(OtdelKindPath(dir.path(), 1001, kOtdelYrd)));
            EXPECT_EQ(QFileInfo::exists(OtdelKindPath(dir.path(), 132, kOtdelYrd)), !move);
            EXPECT_FALSE(QFileInfo::exists(dir.file(kOtdelTransferJournal)));
            EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden), QStringList());
            manager->close();
        }
    }
}
