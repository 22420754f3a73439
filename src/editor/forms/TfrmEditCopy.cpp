// Copy of the whole shown description and its paste into another subcompartment.

#include "editor/forms/TfrmEdit.h"

#include "core/app/UserMessages.h"

#include <QLineEdit>

void TfrmEdit::Menu_Copy_PodotdelClick()
{
    // The form is copied as it stands, unsaved entries included; the shown record stays.
    const TPodotdelRec shown = CurrentPodotdel;
    QString message;
    if (!FormToRecord(&message)) {
        ShowStatusMessage(message, 1);
        return;
    }
    PodotdelCopyBuffer = CurrentPodotdel;
    PodotdelCopied = true;
    CurrentPodotdel = shown;
}

void TfrmEdit::Menu_Paste_PodotdelClick()
{
    if (!PodotdelCopied) {
        showWarning(QStringLiteral("Не бяха открити копирани данни за подотдел!"), QStringLiteral("Копиране на подотдел"));
        return;
    }
    // The copy is shown under the shown compartment and name; the record itself changes
    // only when a save collects the form.
    const QString otd = field(QStringLiteral("editOTD"))->text();
    const QString pod = field(QStringLiteral("editPOD"))->text();
    const TPodotdelRec shown = CurrentPodotdel;
    const bool recordShown = RecordShown;
    CurrentPodotdel = PodotdelCopyBuffer;
    RecordToForm();
    CurrentPodotdel = shown;
    RecordShown = recordShown;
    field(QStringLiteral("editOTD"))->setText(otd);
    field(QStringLiteral("editPOD"))->setText(pod);
    CurrentPodotdelName = pod;
    // The erosion degree follows the site type alone here.
    const quint16 site = PodotdelCopyBuffer.MESTO;
    field(QStringLiteral("editEROZ_ST"))->setReadOnly(site < 131 || site > 135);
    DataModified = true;
    refreshModifiedMark();
}
