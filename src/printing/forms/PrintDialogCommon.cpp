/*
 * Helpers the print dialogs share: a title from the application state, a digits-only edit, an
 * enable switch that also repaints the field, and access to the one print-settings dialog and to
 * the page sink's duplex check. They keep no state; the settings dialog and the page sink are
 * reached through globals.
 */
#include "printing/forms/PrintDialogCommon.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "printing/PrintDrivers.h"
#include "printing/forms/TfrmPrintSetting.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

QString PrintDialogTitle()
{
    const AppState &state = appState();
    // The cap applies to the joined text, so a 260-character title keeps its first 255 characters
    // and loses the year entirely.
    return (state.ProjectTitle + QLatin1Char(' ') + state.ProjectYear).left(255);
}

QLineEdit *digitsEdit(const QString &name, int maxDigits, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxDigits);
    edit->setFixedWidth(60);
    // The pattern allows zero up to maxDigits digits, so an empty edit is valid; setMaxLength also
    // cuts pasted text.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxDigits)), edit));
    return edit;
}

void setFieldEnabled(QWidget *field, bool enabled)
{
    field->setEnabled(enabled);
    field->setStyleSheet(enabled ? QStringLiteral("background: white;") : QStringLiteral("background: palette(button);"));
}

void showPrintSettings()
{
    if (!frmPrintSetting)
        return;
    frmPrintSetting->show();
    frmPrintSetting->raise();
    frmPrintSetting->activateWindow();
}

void checkDuplexChoice(QRadioButton *manual)
{
    // A sink that supports duplex ends the check silently; otherwise the error is shown before
    // manual turning is checked.
    if (pageSink().supportsDuplex())
        return;
    showError(QStringLiteral("Принтера които сте избрали не поддържа автоматично обръщане на листата.\r\n"
                             "Моля изберете друг принтер или оставете опцията \"ръчно обръщане на листата\"."),
              QStringLiteral("Поточен печат на описания"));
    manual->setChecked(true);
}
