#pragma once

// The main window with its open-project dialog over a program folder and projects of
// the test's own making, the way the program main creates them.

#include "core/AppState.h"
#include "core/Reporting.h"
#include "core/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/TfrmMain.h"
#include "core/forms/TfrmOpenProject.h"
#include "platform/DbfTable.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

inline void writeIni(const QString &path, const QList<std::array<QString, 3>> &values)
{
    IniFile ini(path);
    ini.load();
    for (const auto &v : values)
        ini.writeString(v[0], v[1], v[2]);
    ASSERT_TRUE(ini.save());
}

// A project folder with its "project.ini".
inline QString makeProject(const TestDir &dir, const QString &name, const QString &kind = QStringLiteral("ДГС"),
                           const QString &year = QStringLiteral("2024"))
{
    const QString folder = dir.file(name);
    QDir().mkpath(folder);
    writeIni(folder + QStringLiteral("/project.ini"), {{QStringLiteral("Информация"), QStringLiteral("вид"), kind},
                                                      {QStringLiteral("Информация"), QStringLiteral("име"), name},
                                                      {QStringLiteral("Информация"), QStringLiteral("година"), year}});
    return folder;
}

// The assortment template of the program folder.
inline void writeSortTemplate(const QString &programDir)
{
    DbfTable table;
    const DbfFieldList fields = {DbfField::numeric(QStringLiteral("VS"), 3), DbfField::numeric(QStringLiteral("DV"), 5),
                                 DbfField::character(QStringLiteral("VG"), 20), DbfField::numeric(QStringLiteral("S1"), 5),
                                 DbfField::numeric(QStringLiteral("S2"), 5), DbfField::numeric(QStringLiteral("S3"), 5),
                                 DbfField::numeric(QStringLiteral("S4"), 5), DbfField::numeric(QStringLiteral("S5"), 5),
                                 DbfField::numeric(QStringLiteral("S6"), 5)};
    ASSERT_TRUE(table.create(programDir + QStringLiteral("/sort.dbf"), fields));
    DbfRow row = table.newRow();
    row.setInteger(QStringLiteral("VS"), 1);
    row.setInteger(QStringLiteral("DV"), 2);
    row.setText(QStringLiteral("VG"), QStringLiteral("1,2"));
    row.setInteger(QStringLiteral("S1"), 40);
    table.append(row);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState() = AppState{};
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Ok;
        memoryMessageLog().clear();
        formRegistry() = FormRegistry{};
        formRegistry().endProgram = [this] { ++endProgramCalls; };
        QCoreApplication::setApplicationName(QStringLiteral("QTA View"));
        programDir = program.path();
        writeSortTemplate(programDir);
        QFile settings(program.file(QStringLiteral("settings.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
        if (frmOpenProject)
            frmOpenProject->CloseProject();
        openProject.reset();
        main.reset();
        formRegistry() = FormRegistry{};
    }

    // Creates the main window and its dialog and shows the main window (its first show
    // opens the argument's project or the last one).
    void start(const QStringList &arguments = {})
    {
        main = std::make_unique<TfrmMain>(programDir, arguments);
        ASSERT_TRUE(main->FormCreate());
        openProject = std::make_unique<TfrmOpenProject>(main.get());
        main->show();
    }

    QString settingsPath() const { return programDir + QStringLiteral("/settings.ini"); }

    QString settingsValue(const QString &section, const QString &key) const
    {
        IniFile ini(settingsPath());
        ini.load();
        return ini.readString(section, key, QStringLiteral("<none>"));
    }

    QAction *item(const char *name) const { return main->findChild<QAction *>(QString::fromUtf8(name)); }

    // The recent items and their separator, in menu order.
    QList<QAction *> recentItems() const
    {
        QList<QAction *> items;
        for (QAction *a : main->projectMenu()->actions()) {
            if (controlTag(a) >= 1000)
                items.append(a);
        }
        return items;
    }

    TestDir program;
    TestDir projects;
    QString programDir;
    int endProgramCalls = 0;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmOpenProject> openProject;
};
