#pragma once

#include <QString>

// The project fields of the main window that every subsystem reads. The main window
// writes them when a project opens or closes; TfrmMain exposes them under these names.
struct AppState {
    QString ProjectDir;      // the open project's folder
    QString ProjectTitle;
    QString ProjectYear;
    QString ProjectFileBase; // base name for exported files
    QString ExeDir;          // the program folder: program tables lie here
    QString SettingsPath;    // "settings.ini": the program folder's or the user's copy
    QString VersionText;
    bool ProjectOpen = false;
    bool ReadOnlyMode = false; // the viewing configuration; true from start-up on
};

AppState &appState();
