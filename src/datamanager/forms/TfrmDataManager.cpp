#include "datamanager/forms/TfrmDataManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TfrmDataManager *frmDataManager = nullptr;

namespace {

struct PageRow {
    const char *sheet;
    const char *caption;
};

// clang-format off
const PageRow kPages[] = {
    {"TabSheet1", "Отдели и подотдели"}, {"TabSheet2", "Площи"}, {"TabSheet3", "Натура 2000"},
    {"TabSheet7", "Местообитания "}, {"TabSheet5", "Пожарна опасност"}, {"TabSheet6", "Паша"},
    {"TabSheet8", "Запас / Ползване"}, {"TabSheet11", "Сечи"}, {"TabSheet12", "Предназначения"},
    {"TabSheet16", "Промяна на данни"}, {"TabSheet13", "Имоти"}, {"TabSheet14", "Стари подотдели"},
    {"TabSheet15", "Бонитет"}, {"TabSheet4", "Архивиране"}, {"TabSheet9", "Зрели гори"},
    {"TabSheet10", "Видове гори"}, {"TabSheet17", "Допълнителна информация"}, {"TabSheet18", "Насока на сеч"},
    {"TabSheet19", "Подпояс"}, {"TabSheet20", "Пълнота"},
};

enum class Kind { Label, Check, Edit, Button, Combo, Spin, Grid, Navigator, Image };

// Controls of the three table pages: page, kind, name, x, y, width, height.
struct ControlRow {
    int page;
    Kind kind;
    const char *name;
    int x, y, width, height;
};

const ControlRow kControls[] = {
    {10, Kind::Label,  "Label23",             8,   8, 200,  16},
    {10, Kind::Label,  "Label50",             8,  28, 200,  16},
    {10, Kind::Check,  "chbImotiKeepData",    8,  48, 240,  20},
    {10, Kind::Edit,   "FilenameEditImoti",   8,  72, 380,  22},
    {10, Kind::Button, "btnImotiTemplate",  396,  72,  90,  24},
    {10, Kind::Button, "btnImotiSaveAsCSV", 396, 100,  90,  24},
    {10, Kind::Button, "btnImotiEmptyTable",396, 128,  90,  24},
    {10, Kind::Label,  "Label25",             8, 100, 120,  16},
    {10, Kind::Edit,   "EditImotiLimitArea", 132, 100,  60,  22},
    {10, Kind::Check,  "chbImotiMode",        8, 128, 240,  20},
    {10, Kind::Button, "btnImotiTest",      396, 156,  90,  24},
    {10, Kind::Button, "btnImoti",          396, 184,  90,  24},
    {10, Kind::Button, "btnImotiSaveAsXLS", 396, 212,  90,  24},
    {10, Kind::Label,  "LabelImoti",          8, 156, 300,  16},
    {10, Kind::Grid,   "DBGridImoti",         8, 176, 380, 200},
    {10, Kind::Image,  "Image1",              8, 420,  32,  32},
    {11, Kind::Label,  "LabelOldpodFN",       8,   8, 200,  16},
    {11, Kind::Button, "btnOldpodTemplate", 396,  28,  90,  24},
    {11, Kind::Edit,   "FilenameEditOldPod",  8,  28, 380,  22},
    {11, Kind::Button, "btnOldpodSaveAsCSV",396,  56,  90,  24},
    {11, Kind::Button, "btnOldpodEmptyTable",396, 84,  90,  24},
    {11, Kind::Label,  "Label27",             8,  56, 120,  16},
    {11, Kind::Edit,   "EditOldpodLimit",   132,  56,  60,  22},
    {11, Kind::Label,  "Label24",             8,  84, 120,  16},
    {11, Kind::Edit,   "EditOldpodLimit2",  132,  84,  60,  22},
    {11, Kind::Spin,   "UpDown1",           196,  84,  20,  22},
    {11, Kind::Check,  "chbOldPodMode",       8, 112, 240,  20},
    {11, Kind::Button, "btnOldPodTest",     396, 112,  90,  24},
    {11, Kind::Button, "btnOldPod",         396, 140,  90,  24},
    {11, Kind::Button, "btnOldpodSaveAsXLS",396, 168,  90,  24},
    {11, Kind::Label,  "LabelOldpod",         8, 140, 300,  16},
    {11, Kind::Grid,   "DBGridOldpod",        8, 160, 380, 200},
    {11, Kind::Image,  "ImageInfoCyrFix1",    8, 420,  32,  32},
    {16, Kind::Label,  "Label45",             8,   8, 200,  16},
    {16, Kind::Button, "btnNotesTemplate",  396,   8,  90,  24},
    {16, Kind::Check,  "chbNotesInsertPos",   8,  28, 200,  20},
    {16, Kind::Combo,  "cbNotesInsertPos",  212,  28, 120,  22},
    {16, Kind::Edit,   "FilenameEditNotes",   8,  52, 380,  22},
    {16, Kind::Button, "btnNotesCheck",     396,  52,  90,  24},
    {16, Kind::Button, "btnNotesSaveAs",    396,  80,  90,  24},
    {16, Kind::Navigator, "DBNaviNotes",      8,  80, 240,  24},
    {16, Kind::Button, "btnNotesEmptyTable",396, 108,  90,  24},
    {16, Kind::Check,  "cbNotesImportInMarkedOnly", 8, 108, 240, 20},
    {16, Kind::Button, "btnNotesEmptyTableMarked", 396, 136, 90, 24},
    {16, Kind::Label,  "LabelNotes",          8, 136, 300,  16},
    {16, Kind::Grid,   "DBGridPodotdNotes",   8, 156, 380, 200},
    {16, Kind::Image,  "Image2",              8, 420,  32,  32},
};
// clang-format on

QWidget *makeControl(Kind kind, QWidget *page)
{
    switch (kind) {
    case Kind::Label: return new QLabel(page);
    case Kind::Check: return new QCheckBox(page);
    case Kind::Edit: return new QLineEdit(page);
    case Kind::Button: return new QPushButton(page);
    case Kind::Combo: return new QComboBox(page);
    case Kind::Spin: return new QSpinBox(page);
    case Kind::Grid: return new QTableView(page);
    case Kind::Navigator: return new QToolBar(page);
    case Kind::Image: return new QLabel(page);
    }
    return nullptr;
}

} // namespace

TfrmDataManager::TfrmDataManager(QWidget *parent) : QDialog(parent)
{
    frmDataManager = this;
    setObjectName(QStringLiteral("frmDataManager"));
    setWindowTitle(QStringLiteral("Управление на данни"));
    setMinimumSize(588, 530);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    for (const PageRow &row : kPages) {
        auto *sheet = new QWidget(pages);
        sheet->setObjectName(QString::fromUtf8(row.sheet));
        pages->addTab(sheet, QString::fromUtf8(row.caption));
    }
    for (const ControlRow &row : kControls) {
        QWidget *control = makeControl(row.kind, pages->widget(row.page));
        control->setObjectName(QString::fromUtf8(row.name));
        control->setGeometry(row.x, row.y, row.width, row.height);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
}

TfrmDataManager::~TfrmDataManager()
{
    if (frmDataManager == this)
        frmDataManager = nullptr;
}
