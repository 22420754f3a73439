// The shown record in the form's controls.

#include "editor/forms/TfrmEdit.h"

#include "core/record/SubcompartmentNames.h"

#include <QLineEdit>

void TfrmEdit::RecordToForm()
{
    field(QStringLiteral("editOTD"))->setText(QString::number(CurrentPodotdel.OTD));
    field(QStringLiteral("editPOD"))->setText(PodotdelCodeToName(CurrentPodotdel.POD));
    field(QStringLiteral("editGTU"))->setText(CurrentPodotdel.GTU ? QString::number(CurrentPodotdel.GTU) : QString());
}
