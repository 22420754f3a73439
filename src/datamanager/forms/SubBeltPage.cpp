/*
 * Builds the sub-belt page: one button that, after confirmation, runs PodpoiasIn over the project
 * with the two check boxes as options. The lines PodpoiasIn returns are shown in a read-only memo,
 * which formShow clears each time the form is shown.
 */
#include "datamanager/forms/SubBeltPage.h"

#include "datamanager/forms/ControlTable.h"

#include "derivations/sitetables/SiteTableRuns.h"

#include "core/app/AppState.h"
#include "core/batch/BatchRun.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kControls[] = {
    {K::Group,  "GroupBoxPodpoias", "Определяне на подпояс спрямо местообитанието", "", 8, 8, 548, 460},
    {K::Memo,   "MemoPodpoias", "", "GroupBoxPodpoias", 12, 24, 524, 330},
    {K::Check,  "chbPodpoiasOnlyMissig", "Само за подотдели с лиспваща подпояс", "GroupBoxPodpoias", 12, 362, 400, 20},
    {K::Check,  "chbPodpoiasOnlyMarked", "Само за маркираните подотдели", "GroupBoxPodpoias", 12, 384, 400, 20},
    {K::Button, "btnPodpoiasIn", "Старт", "GroupBoxPodpoias", 416, 416, 120, 30},
};
// clang-format on

} // namespace

SubBeltPage::SubBeltPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(MemoPodpoias, "MemoPodpoias");
    find(btnPodpoiasIn, "btnPodpoiasIn");
    find(chbPodpoiasOnlyMissig, "chbPodpoiasOnlyMissig");
    find(chbPodpoiasOnlyMarked, "chbPodpoiasOnlyMarked");
    MemoPodpoias->setReadOnly(true);
    // By default only subcompartments without a sub-belt are processed.
    chbPodpoiasOnlyMissig->setChecked(true);
    connect(btnPodpoiasIn, &QPushButton::clicked, this, &SubBeltPage::btnPodpoiasInClick);
}

void SubBeltPage::formShow()
{
    MemoPodpoias->clear();
}

void SubBeltPage::btnPodpoiasInClick()
{
    if (!BatchRun::confirm(QStringLiteral("Определяне на подпояс"),
                           QStringLiteral("ВНИМАНИЕ! Определянето на ПОДПОЯС ще препокрие съществуващите стойности, "
                                          "уверете се че сте направили архивно копие на проекта!\r\n\r\nСигурни ли сте, "
                                          "че желаете да продължите?")))
        return;
    SubBeltOptions options;
    options.onlyMissing = chbPodpoiasOnlyMissig->isChecked();
    options.markedOnly = chbPodpoiasOnlyMarked->isChecked();
    QStringList memo;
    // PodpoiasIn fills memo. The memo widget is replaced with those lines, joined by newlines,
    // only after it returns, so earlier output is dropped.
    PodpoiasIn(appState().ProjectDir, true, options, memo);
    MemoPodpoias->setPlainText(memo.join(QLatin1Char('\n')));
}
