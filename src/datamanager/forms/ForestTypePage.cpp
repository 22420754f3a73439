/*
 * Builds the forest-type page from its control table, then adds a hidden settings panel holding
 * nine altitude spin edits and one participation-limit combo, and runs the forest-type derivation
 * over the open project. The settings button lays that panel over the memo and disables the run
 * controls until OK hides it again. On Start, after confirmation, settings() turns the spin values
 * and the combo text into a ForestTypeSettings, which goes with the two check boxes to
 * VidoveGoriIn. The returned memo lines replace the memo text only when there are any. formShow
 * clears the memo and resets the combo, but the spin values stay as the user left them.
 */
#include "datamanager/forms/ForestTypePage.h"

#include "datamanager/forms/ControlTable.h"

#include "derivations/foresttypes/ForestTypeRun.h"

#include "core/app/AppState.h"
#include "core/batch/BatchRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kControls[] = {
    {K::Group,  "GroupBoxVidoveGori", "Определяне на видове гори", "", 8, 8, 548, 460},
    {K::Memo,   "memoVidoveGori", "", "GroupBoxVidoveGori", 12, 24, 524, 330},
    {K::Check,  "chbVidoveGoriOnlyWhenMissing", "Само за подотделите в коитo липсва", "GroupBoxVidoveGori", 12, 362, 400, 20},
    {K::Check,  "chbVidoveGoriOnlyMarkedPodotd", "Само в маркираните подотдели", "GroupBoxVidoveGori", 12, 384, 400, 20},
    {K::Button, "btnVidoveGoriSettings", "Настройки", "GroupBoxVidoveGori", 12, 416, 120, 30},
    {K::Button, "btnVidoveGori", "Старт", "GroupBoxVidoveGori", 416, 416, 120, 30},
    {K::Group,  "GroupBoxVgSettings", "Настройки", "GroupBoxVidoveGori", 12, 24, 524, 330},
};

// The thresholds' labels and defaults, in the order of the spin edits.
struct Threshold {
    // Text shown left of the spin edit.
    const char *label;
    // Comparison sign shown between the label and the spin edit.
    const char *comparison;
    // Initial value of the spin edit.
    int value;
};
// Row i feeds spin edit i, and the constructor walks this table by RxSpinEditNadmVis.size(), so
// the table and the array must keep the same count of nine.
const Threshold kThresholds[] = {
    {"1.2 - Култури от бял бор в естеств. зона на разпростр.", ">=", 800},
    {"1.3 - Култури от бял бор – извън естеств. зона на разпростр.", "<", 800},
    {"2.2 - Култури от черен бор в естеств. зона на разпростр.", ">=", 500},
    {"2.3 - Култури от черен бор – извън естеств. зона на разпростр.", "<", 500},
    {"3.2 - Култури от смърч  в естеств. зона на разпростр.", ">=", 800},
    {"3.3 - Култури от смърч – извън естеств. зона на разпростр.", "<", 800},
    {"4.2 - Култури от об. ела в естеств.а зона на разпростр.", ">=", 500},
    {"4.3 - Култури от об. ела – извън естеств. зона на разпростр.", "<", 500},
    {"10.1 - Семенни букови гори", ">=", 1000},
};
// clang-format on

const QString kLimits[] = {QStringLiteral("Участие 6"), QStringLiteral("Участие 5"), QStringLiteral("Участие 4")};

} // namespace

ForestTypePage::ForestTypePage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(memoVidoveGori, "memoVidoveGori");
    find(chbVidoveGoriOnlyWhenMissing, "chbVidoveGoriOnlyWhenMissing");
    find(chbVidoveGoriOnlyMarkedPodotd, "chbVidoveGoriOnlyMarkedPodotd");
    find(btnVidoveGoriSettings, "btnVidoveGoriSettings");
    find(btnVidoveGori, "btnVidoveGori");
    find(GroupBoxVgSettings, "GroupBoxVgSettings");
    memoVidoveGori->setReadOnly(true);

    // Rows are 28 pixels apart from y = 24, so after nine rows y = 24 + 9 * 28 = 276, which is
    // where the limit row goes; OK sits 34 pixels below it.
    int y = 24;
    for (size_t i = 0; i < RxSpinEditNadmVis.size(); ++i, y += 28) {
        const Threshold &t = kThresholds[i];
        auto *label = new QLabel(QString::fromUtf8(t.label), GroupBoxVgSettings);
        label->setGeometry(10, y, 380, 22);
        auto *comparison = new QLabel(QString::fromUtf8(t.comparison), GroupBoxVgSettings);
        comparison->setGeometry(394, y, 24, 22);
        auto *spin = new QSpinBox(GroupBoxVgSettings);
        // Object names count from 1, so the first spin edit is RxSpinEditNadmVis1 and the last is
        // RxSpinEditNadmVis9.
        spin->setObjectName(QStringLiteral("RxSpinEditNadmVis%1").arg(i + 1));
        spin->setRange(0, 3000);
        spin->setValue(t.value);
        spin->setGeometry(420, y, 90, 24);
        RxSpinEditNadmVis[i] = spin;
    }
    auto *limitLabel = new QLabel(QStringLiteral("25 - Гори от келяв габър"), GroupBoxVgSettings);
    limitLabel->setGeometry(10, y, 300, 22);
    auto *limitComparison = new QLabel(QStringLiteral(">="), GroupBoxVgSettings);
    limitComparison->setGeometry(314, y, 24, 22);
    cbUchVG25 = new QComboBox(GroupBoxVgSettings);
    cbUchVG25->setObjectName(QStringLiteral("cbUchVG25"));
    for (const QString &limit : kLimits)
        cbUchVG25->addItem(limit);
    cbUchVG25->setGeometry(340, y, 170, 24);
    btnOkSettings = new QPushButton(QStringLiteral("OK"), GroupBoxVgSettings);
    btnOkSettings->setObjectName(QStringLiteral("btnOkSettings"));
    btnOkSettings->setGeometry(420, y + 34, 90, 28);
    // The panel stays out of sight until the settings button shows it.
    GroupBoxVgSettings->hide();

    connect(btnVidoveGori, &QPushButton::clicked, this, &ForestTypePage::btnVidoveGoriClick);
    connect(btnVidoveGoriSettings, &QPushButton::clicked, this, &ForestTypePage::btnVidoveGoriSettingsClick);
    connect(btnOkSettings, &QPushButton::clicked, this, &ForestTypePage::btnOkSettingsClick);
}

void ForestTypePage::formShow()
{
    memoVidoveGori->clear();
    // Index 0 is "Участие 6", which settings() reads as a limit of 6.
    cbUchVG25->setCurrentIndex(0);
}

ForestTypeSettings ForestTypePage::settings() const
{
    ForestTypeSettings s;
    for (size_t i = 0; i < RxSpinEditNadmVis.size(); ++i)
        s.altitudes[i] = RxSpinEditNadmVis[i]->value();
    const QString limit = cbUchVG25->currentText();
    // The combo text is mapped back to a number: "Участие 5" gives 5, "Участие 4" gives 4, and any
    // other text, including "Участие 6", gives 6.
    s.participationLimit = limit == kLimits[1] ? 5 : limit == kLimits[2] ? 4 : 6;
    return s;
}

void ForestTypePage::btnVidoveGoriSettingsClick()
{
    // Memo and panel share the parent GroupBoxVidoveGori, so copying the memo's geometry puts the
    // panel exactly over it.
    GroupBoxVgSettings->setGeometry(memoVidoveGori->geometry());
    for (QWidget *w : {static_cast<QWidget *>(chbVidoveGoriOnlyWhenMissing), static_cast<QWidget *>(btnVidoveGoriSettings),
                       static_cast<QWidget *>(btnVidoveGori)})
        w->setEnabled(false);
    GroupBoxVgSettings->show();
    // raise puts the panel on top of the memo among their shared parent's children.
    GroupBoxVgSettings->raise();
}

void ForestTypePage::btnOkSettingsClick()
{
    // Re-enables the same three controls that the settings button disabled.
    for (QWidget *w : {static_cast<QWidget *>(chbVidoveGoriOnlyWhenMissing), static_cast<QWidget *>(btnVidoveGoriSettings),
                       static_cast<QWidget *>(btnVidoveGori)})
        w->setEnabled(true);
    GroupBoxVgSettings->hide();
}

void ForestTypePage::btnVidoveGoriClick()
{
    // Answering no returns before anything in the project is touched.
    if (!BatchRun::confirm(QStringLiteral("Определяне на видове гори"),
                           QStringLiteral("ВНИМАНИЕ! Определянето на ВИДОВЕ ГОРИ ще препокрие съществуващите стойности, "
                                          "уверете се че сте направили архивно копие на проекта!\r\n\r\nСигурни ли сте, "
                                          "че желаете да продължите?")))
        return;
    ForestTypeOptions options;
    options.settings = settings();
    options.onlyWhenMissing = chbVidoveGoriOnlyWhenMissing->isChecked();
    options.markedOnly = chbVidoveGoriOnlyMarkedPodotd->isChecked();
    QStringList memo;
    VidoveGoriIn(appState().ProjectDir, true, options, memo);
    // When the run gives no lines, the memo keeps its earlier text.
    if (!memo.isEmpty())
        memoVidoveGori->setPlainText(memo.join(QLatin1Char('\n')));
}
