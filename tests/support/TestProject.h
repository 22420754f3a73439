#pragma once

// The shared state of an open project as the data-manager tests start from it: a
// project folder with the title "ДГС Тест 2024", no recorded messages (questions
// answered Yes) and an empty message window. Header only: the tests that use it link
// the core.

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "support/TestFiles.h"

#include <QString>
#include <QStringList>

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

// Writes the data file of compartment otd in the folder: one record per subcompartment
// name, in order, every other field 0.
inline void writeTestOtdel(const TestDir &dir, int otd, const QStringList &names)
{
    QByteArray bytes;
    for (const QString &name : names) {
        TPodotdelRec r{};
        r.OTD = uint16_t(otd);
        r.POD = PodotdelNameToCode(name);
        bytes += podotdelRecordBytes(r);
    }
    dir.write(QStringLiteral("%1/%2.yrd").arg(otd / 40).arg(otd), bytes);
}
