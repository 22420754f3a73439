#pragma once

// The shared state of an open project as the data-manager tests start from it: a
// project folder with the title "ДГС Тест 2024", no recorded messages (questions
// answered Yes) and an empty message window. Header only: the tests that use it link
// the core.

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"

#include <QString>

inline void openTestProject(const QString &folder)
{
    appState() = AppState{};
    appState().ProjectDir = folder;
    appState().ProjectTitle = QStringLiteral("ДГС Тест");
    appState().ProjectYear = QStringLiteral("2024");
    appState().ProjectOpen = true;
    recordedMessages().clear();
    recordedMessages().answer = UserMessages::Answer::Yes;
    memoryMessageLog().clear();
    memoryMessageLog().shownCount = 0;
}
