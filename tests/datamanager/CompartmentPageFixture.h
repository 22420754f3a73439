#pragma once

// A project of compartments with their companion files and the three side tables, and
// the page "Отдели и подотдели" of the data manager driven as the user drives it, with
// the program's next start. Shared by the tests of compartment copies and moves.

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/project/ProjectLeftovers.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "datamanager/CompartmentOperations.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/DbfTable.h"
#include "platform/IniFile.h"
#include "support/FileTree.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>


// A record of the kind: the compartment number at its offset, the rest a pattern that
// tells records apart.
inline QByteArray kindRecord(const OtdelFileKind &kind, int otd, int index)
{
    QByteArray r(kind.recordSize, char('a' + index));
    r[kind.otdOffset] = char(otd & 0xFF);
    r[kind.otdOffset + 1] = char(otd >> 8);
    return r;
}

inline QByteArray kindFile(const OtdelFileKind &kind, int otd, int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += kindRecord(kind, otd, i);
    return bytes;
}

struct SideRow {
    int otd;
    QString pod;
    QString value;
    bool operator==(const SideRow &) const = default;
};

inline void PrintTo(const SideRow &row, std::ostream *os)
{
    *os << row.otd << ' ' << row.pod.toStdString() << ' ' << row.value.toStdString();
}

// A project folder with the three side tables, and compartments written as the test asks.
class CompartmentProjectTest : public ::testing::Test {
protected:
    CompartmentProjectTest() = default;
    // The project in a folder made from the template (in memory, for tests that kill and
    // complete an operation hundreds of times).
    explicit CompartmentProjectTest(const QString &folderTemplate) : dir(folderTemplate) {}

    void SetUp() override
    {
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        createSideTables(dir.path());
    }

    static void createSideTables(const QString &folder)
    {
        const QDir project(folder);
        DbfTable table;
        ASSERT_TRUE(table.create(project.filePath(QStringLiteral("imoti.dbf")),
                                 {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                  DbfField::character(QStringLiteral("IMOT_ID"), 32)}));
        ASSERT_TRUE(table.create(project.filePath(QStringLiteral("podotd.dbf")),
                                 {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                  DbfField::integer(QStringLiteral("OTD_OLD")),
                                  DbfField::character(QStringLiteral("POD_OLD"), 10),
                                  DbfField::character(QStringLiteral("ZABELEJKA"), 10)}));
        ASSERT_TRUE(table.create(project.filePath(QStringLiteral("notes.dbf")),
                                 {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                  DbfField::character(QStringLiteral("ROW1"), 40)}));
    }

    // Compartment otd with its data file and, as asked, its companions.
    void writeOtdel(int otd, int records, bool companions = true)
    {
        for (const OtdelFileKind &kind : kOtdelFileKinds) {
            if (&kind != &kOtdelFileKinds[0] && !companions)
                continue;
            dir.write(QStringLiteral("%1/%2.%3").arg(otd / 40).arg(otd).arg(QLatin1String(kind.extension)),
                      kindFile(kind, otd, records));
        }
    }

    QByteArray file(int otd, const OtdelFileKind &kind) const
    {
        const QString path = OtdelKindPath(dir.path(), otd, kind);
        return QFileInfo::exists(path) ? TestDir::read(path) : QByteArray("<none>");
    }

    // The side tables with the field that tells their rows apart.
    static inline const QList<std::pair<QString, QString>> kSideTables = {
        {QStringLiteral("podotd.dbf"), QStringLiteral("ZABELEJKA")},
        {QStringLiteral("imoti.dbf"), QStringLiteral("IMOT_ID")},
        {QStringLiteral("notes.dbf"), QStringLiteral("ROW1")}};

    void addRow(const QString &table, int otd, const QString &pod, const QString &value)
    {
        addRowIn(dir.path(), table, otd, pod, value);
    }

    static void addRowIn(const QString &folder, const QString &table, int otd, const QString &pod, const QString &value)
    {
        const auto named = std::find_if(kSideTables.begin(), kSideTables.end(), [&](const auto &t) { return t.first == table; });
        DbfTable file;
        ASSERT_TRUE(file.open(QDir(folder).filePath(table)));
        DbfRow row = file.newRow();
        row.setInteger(u"OTD", otd);
        row.setText(u"POD", pod);
        row.setText(named->second, value);
        ASSERT_GE(file.append(row), 0);
    }

    QList<SideRow> rows(const QString &table) const { return rowsIn(dir.path(), table); }

    static QList<SideRow> rowsIn(const QString &folder, const QString &table)
    {
        const auto named = std::find_if(kSideTables.begin(), kSideTables.end(), [&](const auto &t) { return t.first == table; });
        DbfTable file;
        EXPECT_TRUE(file.open(QDir(folder).filePath(table), DbfTable::Mode::ReadOnly));
        QList<SideRow> found;
        file.forEachRow([&](int, const DbfRow &row) {
            found.append({int(row.integer(u"OTD")), row.text(u"POD"), row.text(named->second)});
            return true;
        });
        return found;
    }

    void addImoti(int otd, const QString &pod, const QString &id) { addRow(QStringLiteral("imoti.dbf"), otd, pod, id); }

    QList<SideRow> imoti() const { return rows(QStringLiteral("imoti.dbf")); }

    TestDir dir;
};

// The page "Отдели и подотдели" of the data manager, driven as the user drives it.
class CompartmentPageTest : public CompartmentProjectTest {
protected:
    CompartmentPageTest() = default;
    explicit CompartmentPageTest(const QString &folderTemplate) : CompartmentProjectTest(folderTemplate) {}

    void SetUp() override
    {
        CompartmentProjectTest::SetUp();
        appState().ExeDir = program.path();
        appState().SettingsPath = program.file(QStringLiteral("settings.ini"));
        dir.write(QStringLiteral("project.ini"), "[Информация]\r\n");
        manager = std::make_unique<TfrmDataManager>();
        manager->PageControl1->setCurrentIndex(0);
        manager->show();
    }

    template <class T>
    T *control(const char *name) const
    {
        return manager->findChild<T *>(QString::fromUtf8(name));
    }

    // Types the two compartments of "Копиране и преместване на отдели" and presses its button.
    // The edits are emptied first, as the user retypes them: the button then follows the
    // project as it is now.
    void transfer(int src, int dst, bool move, bool overwrite)
    {
        control<QComboBox>("cbAction2")->setCurrentIndex(move ? 1 : 0);
        control<QCheckBox>("chbOverwrite2")->setChecked(overwrite);
        control<QLineEdit>("editOTD1")->clear();
        control<QLineEdit>("editOTD1")->setText(QString::number(src));
        control<QLineEdit>("editOTD2")->setText(QString::number(dst));
        ASSERT_TRUE(control<QPushButton>("btnAction2")->isEnabled());
        control<QPushButton>("btnAction2")->click();
    }

    // Fills "Преместване на ГРУПА отдели" and presses its button.
    void moveRange(int from, int to, int offset, bool overwrite)
    {
        control<QLineEdit>("editOTDfrom")->clear();
        control<QLineEdit>("editOTDfrom")->setText(QString::number(from));
        control<QLineEdit>("editOTDto")->setText(QString::number(to));
        control<QLineEdit>("editOffset")->setText(QString::number(std::abs(offset)));
        control<QComboBox>("cbMoveDirection")->setCurrentIndex(offset < 0 ? 1 : 0);
        control<QCheckBox>("chbOverwrite3")->setChecked(overwrite);
        ASSERT_TRUE(control<QPushButton>("btnAction3")->isEnabled());
        control<QPushButton>("btnAction3")->click();
    }

    QString status() const { return control<QStatusBar>("StatusBarPage1")->currentMessage(); }

    // The program started again: the project opens (what interrupted writes left goes),
    // then a new data manager is shown, which first completes a copy or move that was
    // interrupted.
    void nextStart()
    {
        removeProjectLeftovers(dir.path());
        manager = std::make_unique<TfrmDataManager>();
        manager->PageControl1->setCurrentIndex(0);
        manager->show();
    }

    bool journalLeft() const { return QFileInfo::exists(dir.file(kOtdelTransferJournal)); }

    int journalValue(const char *key) const
    {
        IniFile journal(dir.file(kOtdelTransferJournal));
        return journal.readInteger(QStringLiteral("Прехвърляне на отдели"), QString::fromUtf8(key), -1);
    }

    // The project's files back as they were, and nothing else.
    void restoreProject(const QMap<QString, QByteArray> &files) const
    {
        for (const QString &name : projectFiles().keys()) {
            if (!files.contains(name))
                QFile::remove(dir.file(name));
        }
        for (auto it = files.constBegin(); it != files.constEnd(); ++it)
            dir.write(it.key(), it.value());
    }

    // What an uninterrupted run of the operation leaves, from the project as it is now.
    QMap<QString, QByteArray> uninterrupted(const OtdelCopyRequest &request) const
    {
        ScratchDir scratch;
        copyTree(dir.path(), scratch.path());
        CopyOrMoveOtdel(scratch.path(), request);
        return filesUnder(scratch.path());
    }

    // Every file of the project with its bytes; what is no regular file by its kind only.
    QMap<QString, QByteArray> projectFiles() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            files.insert(QDir(dir.path()).relativeFilePath(info.filePath()),
                         info.isFile() ? TestDir::read(info.filePath()) : QByteArray("<no regular file>"));
        }
        return files;
    }

    // The files added, removed or changed since the snapshot.
    QStringList changedSince(const QMap<QString, QByteArray> &before) const
    {
        const QMap<QString, QByteArray> now = projectFiles();
        QStringList changed;
        for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
            if (!before.contains(it.key()) || before.value(it.key()) != it.value())
                changed.append(it.key());
        }
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (!now.contains(it.key()))
                changed.append(it.key() + QStringLiteral(" (removed)"));
        }
        return changed;
    }

    // The box of a copy or move that failed and was undone whole.
    static QStringList undone(const QString &failure)
    {
        return {failure + QStringLiteral("\nОперацията не е извършена: отделите са оставени както бяха преди нея.")};
    }

    static QString cannotOpen(const QString &path, const QString &reason)
    {
        return QStringLiteral("Не може да бъде отворен файл %1 (%2)").arg(QDir::toNativeSeparators(path), reason);
    }

    TestDir program;
    std::unique_ptr<TfrmDataManager> manager;
};
