/*
 * Helpers and a gtest fixture that bring up the main window over a throwaway program folder. SetUp
 * resets the global application state, the message recorders and the form registry, copies the
 * program tables from the build's program folder and leaves an empty settings.ini. A test writes
 * projects with makeProject and settings with rememberLastProject, then calls start, which builds
 * TfrmMain with its open-project and settings dialogs and shows the window. Afterwards the test
 * reads back settingsValue, menu actions by name or the recent-project items. TearDown closes any
 * open project and destroys the forms before the registry is reset.
 */
#pragma once

// The main window with its open-project dialog over a program folder and projects of
// the test's own making, the way the program main creates them.

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/TfrmMain.h"
#include "core/forms/TfrmOpenProject.h"
#include "core/forms/TfrmSettings.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

// The file is loaded first so that keys already in it survive; each triple is section, key, value.
// A failed save ends only this helper.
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
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    writeIni(folder + QStringLiteral("/project.ini"), {{QStringLiteral("Информация"), QStringLiteral("вид"), kind},
                                                      {QStringLiteral("Информация"), QStringLiteral("име"), name},
                                                      {QStringLiteral("Информация"), QStringLiteral("година"), year}});
    return folder;
}

// The program tables the program folder of the build holds.
inline const QStringList kProgramTables = {QStringLiteral("names.dbf"), QStringLiteral("naturazones.dbf"),
                                           QStringLiteral("nom_obs.dbf"), QStringLiteral("nom_nas.dbf"),
                                           QStringLiteral("prosites.dbf"), QStringLiteral("sort.dbf")};

inline void copyProgramTables(const QString &programDir)
{
    // QFile::copy does not overwrite an existing file, so this needs a program folder that is new
    // for each test, which the per-test TestDir gives; on failure the table's name is printed.
    for (const QString &name : kProgramTables)
        ASSERT_TRUE(QFile::copy(QStringLiteral(QTA_PROGRAM_DIR "/") + name, programDir + QLatin1Char('/') + name))
            << name.toStdString();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These globals outlive a single test, so each test starts from their defaults, with the
        // automatic-loading option back at 0.
        appState() = AppState{};
        AutoLoadLastProject = 0;
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Ok;
        memoryMessageLog().clear();
        memoryMessageLog().shownCount = 0;
        formRegistry() = FormRegistry{};
        QCoreApplication::setApplicationName(QStringLiteral("QTA View"));
        programDir = program.path();
        copyProgramTables(programDir);
        QFile settings(program.file(QStringLiteral("settings.ini")));
        // Opening for writing creates settings.ini empty, so writeIni in rememberLastProject loads
        // nothing before adding its keys.
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
        // frmOpenProject is a global the fixture does not assign itself; when it is set, its
        // project is closed while the forms still exist.
        if (frmOpenProject)
            frmOpenProject->CloseProject();
        // The global pointer is cleared before the dialog it points at is destroyed, and both
        // dialogs, built over main, are destroyed before main itself.
        frmSettings = nullptr;
        settings.reset();
        openProject.reset();
        main.reset();
        formRegistry() = FormRegistry{};
    }

    // Creates the main window and its dialog and shows the main window (its first show
    // opens the argument's project or the last one).
    void start(const QStringList &arguments = {})
    {
        main = std::make_unique<TfrmMain>(programDir, arguments);
        // If FormCreate fails, the recorded message texts are printed one per line to show why.
        ASSERT_TRUE(main->FormCreate()) << recordedMessages().texts().join(QLatin1Char('\n')).toStdString();
        openProject = std::make_unique<TfrmOpenProject>(main.get());
        settings = std::make_unique<TfrmSettings>(main.get());
        // frmSettings is the global through which other code reaches the settings dialog; it stays
        // set until TearDown.
        frmSettings = settings.get();
        main->show();
    }

    // "settings.ini" names the last project, with automatic loading on or off.
    void rememberLastProject(const QString &folder, bool autoLoad)
    {
        // Both keys go into one load-and-save, and autoLoad is stored as the text 1 or 0.
        writeIni(settingsPath(), {{QStringLiteral("Последно отворен"), QStringLiteral("път"), folder},
                                  {QStringLiteral("Настройки"), QStringLiteral("автоматично зареждане на последния проект"),
                                   autoLoad ? QStringLiteral("1") : QStringLiteral("0")}});
    }

    QString settingsPath() const { return programDir + QStringLiteral("/settings.ini"); }

    QString settingsValue(const QString &section, const QString &key) const
    {
        IniFile ini(settingsPath());
        ini.load();
        return ini.readString(section, key, QStringLiteral("<none>"));
    }

    // The action is looked up by object name among main's children; the result is null when none
    // has that name.
    QAction *item(const char *name) const { return main->findChild<QAction *>(QString::fromUtf8(name)); }

    // The recent items and their separator, in menu order.
    QList<QAction *> recentItems() const
    {
        QList<QAction *> items;
        for (QAction *a : main->projectMenu()->actions()) {
            // A controlTag of 1000 or more marks the recent-project entries; the order of
            // actions() is the menu order.
            if (controlTag(a) >= 1000)
                items.append(a);
        }
        return items;
    }

    // New folders per test: program is the folder TfrmMain gets as its program folder, and
    // projects holds the projects a test makes.
    TestDir program;
    TestDir projects;
    QString programDir;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmOpenProject> openProject;
    std::unique_ptr<TfrmSettings> settings;
};
