#include "datamanager/forms/TablePages.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/project/ProjectTables.h"
#include "datamanager/CyrillicRepair.h"
#include "datamanager/forms/ControlTable.h"
#include "datamanager/forms/TfrmDataManager.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kImotiControls[] = {
    {K::Label,  "Label23",             "", "",   8,   8, 200,  16},
    {K::Label,  "Label50",             "", "",   8,  28, 200,  16},
    {K::Check,  "chbImotiKeepData",    "", "",   8,  48, 240,  20},
    {K::Edit,   "FilenameEditImoti",   "", "",   8,  72, 380,  22},
    {K::Button, "btnImotiTemplate",    "", "", 396,  72,  90,  24},
    {K::Button, "btnImotiSaveAsCSV",   "", "", 396, 100,  90,  24},
    {K::Button, "btnImotiEmptyTable",  "", "", 396, 128,  90,  24},
    {K::Label,  "Label25",             "", "",   8, 100, 120,  16},
    {K::Edit,   "EditImotiLimitArea",  "", "", 132, 100,  60,  22},
    {K::Check,  "chbImotiMode",        "", "",   8, 128, 240,  20},
    {K::Button, "btnImotiTest",        "", "", 396, 156,  90,  24},
    {K::Button, "btnImoti",            "", "", 396, 184,  90,  24},
    {K::Button, "btnImotiSaveAsXLS",   "", "", 396, 212,  90,  24},
    {K::Label,  "LabelImoti",          "", "",   8, 156, 300,  16},
    {K::Grid,   "DBGridImoti",         "", "",   8, 176, 380, 200},
    {K::Image,  "Image1",              "", "",   8, 420,  32,  32},
    {K::Link,   "LabelCyrFix_Imoti",   "Корекция на повредена кирилица", "", 48, 428, 260, 18},
};
const ControlRow kOldpodControls[] = {
    {K::Label,  "LabelOldpodFN",       "", "",   8,   8, 200,  16},
    {K::Button, "btnOldpodTemplate",   "", "", 396,  28,  90,  24},
    {K::Edit,   "FilenameEditOldPod",  "", "",   8,  28, 380,  22},
    {K::Button, "btnOldpodSaveAsCSV",  "", "", 396,  56,  90,  24},
    {K::Button, "btnOldpodEmptyTable", "", "", 396,  84,  90,  24},
    {K::Label,  "Label27",             "", "",   8,  56, 120,  16},
    {K::Edit,   "EditOldpodLimit",     "", "", 132,  56,  60,  22},
    {K::Label,  "Label24",             "", "",   8,  84, 120,  16},
    {K::Edit,   "EditOldpodLimit2",    "", "", 132,  84,  60,  22},
    {K::Spin,   "UpDown1",             "", "", 196,  84,  20,  22},
    {K::Check,  "chbOldPodMode",       "", "",   8, 112, 240,  20},
    {K::Button, "btnOldPodTest",       "", "", 396, 112,  90,  24},
    {K::Button, "btnOldPod",           "", "", 396, 140,  90,  24},
    {K::Button, "btnOldpodSaveAsXLS",  "", "", 396, 168,  90,  24},
    {K::Label,  "LabelOldpod",         "", "",   8, 140, 300,  16},
    {K::Grid,   "DBGridOldpod",        "", "",   8, 160, 380, 200},
    {K::Image,  "ImageInfoCyrFix1",    "", "",   8, 420,  32,  32},
    {K::Link,   "LabelCyrFix_OldPod",  "Корекция на повредена кирилица", "", 48, 428, 260, 18},
};
const ControlRow kNotesControls[] = {
    {K::Label,  "Label45",             "", "",   8,   8, 200,  16},
    {K::Button, "btnNotesTemplate",    "", "", 396,   8,  90,  24},
    {K::Check,  "chbNotesInsertPos",   "", "",   8,  28, 200,  20},
    {K::Combo,  "cbNotesInsertPos",    "", "", 212,  28, 120,  22},
    {K::Edit,   "FilenameEditNotes",   "", "",   8,  52, 380,  22},
    {K::Button, "btnNotesCheck",       "", "", 396,  52,  90,  24},
    {K::Button, "btnNotesSaveAs",      "", "", 396,  80,  90,  24},
    {K::Navigator, "DBNaviNotes",      "", "",   8,  80, 240,  24},
    {K::Button, "btnNotesEmptyTable",  "", "", 396, 108,  90,  24},
    {K::Check,  "cbNotesImportInMarkedOnly", "", "", 8, 108, 240, 20},
    {K::Button, "btnNotesEmptyTableMarked", "", "", 396, 136, 90, 24},
    {K::Label,  "LabelNotes",          "", "",   8, 136, 300,  16},
    {K::Grid,   "DBGridPodotdNotes",   "", "",   8, 156, 380, 200},
    {K::Image,  "Image2",              "", "",   8, 420,  32,  32},
    {K::Link,   "LabelCyrFix_Notes",   "Корекция на повредена кирилица", "", 48, 428, 260, 18},
};
// clang-format on

const QString kRepairCaption = QStringLiteral("Корекция на повредена кирилица");

} // namespace

TablePages::TablePages(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    QWidget *imoti = form->PageControl1->widget(10);
    QWidget *oldpod = form->PageControl1->widget(11);
    QWidget *notes = form->PageControl1->widget(16);
    buildControls(imoti, kImotiControls);
    buildControls(oldpod, kOldpodControls);
    buildControls(notes, kNotesControls);
    LabelCyrFix_Imoti = pageControl<QLabel>(imoti, "LabelCyrFix_Imoti");
    LabelCyrFix_OldPod = pageControl<QLabel>(oldpod, "LabelCyrFix_OldPod");
    LabelCyrFix_Notes = pageControl<QLabel>(notes, "LabelCyrFix_Notes");
    Image1 = pageControl<QLabel>(imoti, "Image1");
    ImageInfoCyrFix1 = pageControl<QLabel>(oldpod, "ImageInfoCyrFix1");
    Image2 = pageControl<QLabel>(notes, "Image2");
    const QPixmap info = form->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    for (QLabel *image : {Image1, ImageInfoCyrFix1, Image2}) {
        image->setPixmap(info);
        image->setCursor(Qt::PointingHandCursor);
        image->installEventFilter(this);
    }
    connect(LabelCyrFix_Imoti, &QLabel::linkActivated, this, &TablePages::LabelCyrFix_ImotiClick);
    connect(LabelCyrFix_OldPod, &QLabel::linkActivated, this, &TablePages::LabelCyrFix_OldPodClick);
    connect(LabelCyrFix_Notes, &QLabel::linkActivated, this, &TablePages::LabelCyrFix_NotesClick);
}

bool TablePages::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == Image1 || watched == ImageInfoCyrFix1 || watched == Image2)) {
        ImageInfoCyrFix1Click();
        return true;
    }
    return DataManagerPage::eventFilter(watched, event);
}

void TablePages::ImageInfoCyrFix1Click()
{
    showInformation(QStringLiteral("Експериментална функция имаща за цел при проблем с кирилицата да възтанови "
                                   "повреденото кодиране,\nвъзникнало при работа с данните в различни версии на "
                                   "Windows.\n\nПреди да използвате функцията се уверете, че сте направили "
                                   "архивно копие на проекта."),
                    kRepairCaption);
}

void TablePages::LabelCyrFix_ImotiClick()
{
    repairTable(10, QStringLiteral("imoti.dbf"), {QStringLiteral("POD")});
}

void TablePages::LabelCyrFix_OldPodClick()
{
    repairTable(11, QStringLiteral("podotd.dbf"),
                {QStringLiteral("POD"), QStringLiteral("POD_OLD"), QStringLiteral("ZABELEJKA")});
}

void TablePages::LabelCyrFix_NotesClick()
{
    repairTable(16, QStringLiteral("notes.dbf"),
                {QStringLiteral("POD"), QStringLiteral("ROW1"), QStringLiteral("ROW2"), QStringLiteral("ROW3"),
                 QStringLiteral("ROW4")});
}

void TablePages::repairTable(int page, const QString &fileName, const QStringList &fields)
{
    if (!askYesNo(QStringLiteral("Преди да използвате функцията се уверете, че сте направили архивно копие на "
                                 "проекта.\n\nЖелаете ли да продължите?"),
                  kRepairCaption))
        return;
    const QString path = projectFilePath(appState().ProjectDir, fileName);
    if (!QFileInfo::exists(path))
        return;
    BatchGuard guard(kRepairCaption);
    if (!guard.acquired())
        return;
    QString message;
    if (!repairTableCyrillic(path, fields, &message)) {
        showError(message, QStringLiteral("Корекция на кирилица"));
        return;
    }
    Q_EMIT tableRepaired(page);
}
