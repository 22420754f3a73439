#pragma once

#include <QString>

// Where the program reads and writes "settings.ini". The program folder's file holds the
// defaults. A program run from its own folder (a build tree, a copy carried on a stick)
// uses that file where it lies while the folder can be written. An installed program
// (installed: its program files lie in "../share/qtaview") never writes its program
// folder, whoever runs it, root too: an administrator's projects would otherwise become
// every new user's defaults. It, and a program whose folder the user may not write, use
// a per-user copy in the user's configuration folder instead, made from the program
// folder's file the first time; without such a file the copy starts empty, as a missing
// "settings.ini" does. Every reader and writer of the settings takes this one path.
// userConfigDir is the user's configuration folder; it is made when the copy is.
QString settingsFilePath(const QString &programDir, const QString &userConfigDir, bool installed = false);

// The user's configuration folder of the running program (its AppConfigLocation). Asked
// once at start: the application's name, which the folder carries, later follows the
// open project.
QString userSettingsFolder();
