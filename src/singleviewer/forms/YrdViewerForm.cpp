#include "singleviewer/forms/YrdViewerForm.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/Settings.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "platform/ScreenPlacement.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "composition/CompositionGrid.h"
#include "composition/FutureCompositionGrid.h"
#include "editor/forms/PropertyGrids.h"
#include "platform/FileNames.h"
#include "platform/FileRead.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include <unistd.h>

YrdViewerForm::YrdViewerForm() : TfrmEdit(nullptr, Build::yrdViewer)
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
}

QString ParentDir(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (clean == QDir::rootPath())
        return QString();
    return QFileInfo(clean).path();
}

bool YrdViewerForm::ViewerFormCreate(const QString &exeDir)
{
    ExeDir = exeDir;
    appState().ExeDir = exeDir;
    // Nothing the viewer shows is ever written back.
    appState().ReadOnlyMode = true;
    FormCreate();
    setUpdatesEnabled(false);
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        edit->setFrame(false);
        QFont font = edit->font();
        font.setPointSize(12);
        edit->setFont(font);
        edit->setReadOnly(true);
    }
    setUpdatesEnabled(true);
    // The viewer's menu table: only "Файл" and "Изход" carry Tag 1.
    for (QAction *item : findChildren<QAction *>()) {
        const QString name = item->objectName();
        if (name != QLatin1String("N1") && name != QLatin1String("N4"))
            setControlTag(item, 0);
    }
    EditMenuControl(false);
    EditEventControl();
    // The older build's storeys: later rows without participation join a full storey 1.
    gridSS->setSingleFileViewerRules(true);
    DataModified = false;

    if (!BuildPodotdelNames()) {
        showMessage(QStringLiteral("Неможе да бъде инициализиран списък подотдели!"));
        return false;
    }
    if (!LoadNames(exeDir)) {
        showMessage(QStringLiteral("Неможе да бъде инициализиранa основната номенклатура!"));
        return false;
    }
    if (!LoadNaturaZones(exeDir)) {
        showMessage(QStringLiteral("Неможе да бъде инициализиранa номенклатура Натура 2000!"));
        return false;
    }
    // The rows' damage texts are stored as letter codes.
    InitLetterCodes();
    return true;
}

bool YrdViewerForm::takeArguments(const QStringList &arguments)
{
    DataFile = arguments.value(0);
    if (DataFile.isEmpty())
        return false;
    const QString shownPath = QDir::toNativeSeparators(DataFile);
    // Looked at as every reader opens a data file, so that a FIFO never holds the start
    // and is called what it is.
    const OpenedOtdelFile opened = openOtdelFileToRead(DataFile);
    if (opened.fd >= 0)
        ::close(opened.fd);
    if (opened.missing) {
        showMessage(QStringLiteral("Неможе да бъде намерен файл %1!").arg(shownPath));
        return false;
    }
    switch (opened.failure) {
    case OtdelReadFailure::NotRegular:
        showMessage(QStringLiteral("Неможе да бъде отворен файл %1! Файлът не е обикновен файл.").arg(shownPath));
        return false;
    case OtdelReadFailure::TooLarge:
        showMessage(QStringLiteral("Неможе да бъде отворен файл %1! Файлът е по-голям от %2 MB.")
                        .arg(shownPath)
                        .arg(kMaxOtdelFileSize / (1024 * 1024)));
        return false;
    default:
        // A file that cannot be opened is said when the form opens it.
        return true;
    }
}

void YrdViewerForm::EditMenuControl(bool enable)
{
    for (QAction *item : findChildren<QAction *>()) {
        if (controlTag(item) != 0)
            continue;
        item->setEnabled(enable);
        item->setVisible(enable);
    }
}

void YrdViewerForm::EditEventControl()
{
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        QObject::disconnect(edit, nullptr, this, nullptr);
        edit->removeEventFilter(this);
    }
    propertyGrids()->setReadOnly(true);
    // The composition cells are edits too: no row takes typing.
    gridSS->setEditing(false);
    gridBS->setEditing(false);
    propertyGrids()->Imoti_DeleteRecord->setEnabled(false);
    propertyGrids()->Podotd_DeleteRecord->setEnabled(false);
}

void YrdViewerForm::showEvent(QShowEvent *event)
{
    // The description form's own show belongs to QTAView; the viewer has its own.
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // A form larger than the screen (a large system font) keeps its title bar on it.
    centreOnScreen(this);
    ViewerFormShow();
}

void YrdViewerForm::ViewerFormShow()
{
    // No "settings.ini" is read: the compiled colours.
    SetDefaultStoreyColors();
    EditorBgColors = BgColors;
    EditorTextColors = TextColors;
    applyFormColours();
    // The compiled switches of the two buttons under the composition hold here as in
    // QTAView's form: neither has a feature behind it.
    btnKlupSort->setVisible(ShowKlupSortButton == 1);
    btnSpitAreaDvAll->setVisible(ShowSplitAreaButton == 1);
    CurrentGtu = 1;

    const QFileInfo data(DataFile);
    ProjectDir = ParentDir(data.absolutePath());
    ProjectTitle.clear();
    ProjectYear.clear();
    setWindowTitle(QStringLiteral("Лесоустройствени данни"));
    AppState &state = appState();
    state.ProjectDir = ProjectDir;

    const QString ini = findFileNoCase(ProjectDir, QStringLiteral("project.ini"));
    if (!ProjectDir.isEmpty() && QFileInfo(ini).isFile()) {
        IniFile project(ini);
        project.load();
        const QString section = QStringLiteral("Информация");
        const QString kind = project.readString(section, QStringLiteral("вид"), QStringLiteral("вид"));
        const QString name = project.readString(section, QStringLiteral("име"), QStringLiteral("име"));
        ProjectTitle = kind + QLatin1Char(' ') + name;
        ProjectYear = project.readString(section, QStringLiteral("година"), QStringLiteral("година"));
        setWindowTitle(ProjectTitle + QLatin1Char(' ') + ProjectYear);
        state.ProjectTitle = ProjectTitle;
        state.ProjectYear = ProjectYear;

        // The table's own words follow: what is wrong with the file.
        const auto tableMessage = [this](const QString &what, const QString &file, const QString &reason) {
            showError(QStringLiteral("Таблица %1 %2 неможе да бъде отворена!\n%3")
                          .arg(what, QDir::toNativeSeparators(QDir(ProjectDir).filePath(file)), reason),
                      QStringLiteral("Таблица ИМОТИ"));
        };
        const QString imoti = findFileNoCase(ProjectDir, QStringLiteral("imoti.dbf"));
        if (QFileInfo::exists(imoti) && !OpenImotiTable(imoti))
            tableMessage(QStringLiteral("имоти"), QStringLiteral("imoti.dbf"), propertyGrids()->imoti().errorString());
        const QString podotd = findFileNoCase(ProjectDir, QStringLiteral("podotd.dbf"));
        if (QFileInfo::exists(podotd) && !OpenPodotdTable(podotd))
            tableMessage(QStringLiteral("стари подотдели"), QStringLiteral("podotd.dbf"), propertyGrids()->podotd().errorString());
        // The land areas are read when the project has them; none is created, and the
        // table is only read.
        const QString zem = findFileNoCase(ProjectDir, QStringLiteral("zemname.dbf"));
        if (QFileInfo::exists(zem) && !zemTable().open(zem, DbfTable::Mode::ReadOnly))
            tableMessage(QStringLiteral("землища"), QStringLiteral("zemname.dbf"), zemTable().errorString());
    }

    TableNames.close();
    if (!TableNames.open(findFileNoCase(ExeDir, QStringLiteral("names.dbf")), DbfTable::Mode::ReadOnly)) {
        showMessage(QStringLiteral("Неможе да бъде заредена основната номенклатура!\n") + TableNames.errorString());
        startFailed_ = true;
        return;
    }

    // The shown compartment is the one the file is named for (its first record's when
    // the name is no number), so that PageUp and F4 step back from it at once.
    bool numbered = false;
    int otdel = data.completeBaseName().toInt(&numbered);
    if (!numbered || !IsValidOtdel(uint16_t(otdel))) {
        OtdelFile file;
        TPodotdelRec first;
        otdel = file.open(DataFile) && file.readRecord(0, first) ? first.OTD : 0;
    }
    CurrentOtdel = quint16(otdel);
    // A file outside a project's numbered folders (a ".yrd" opened from anywhere) is the
    // only compartment there is: the moves to other compartments stay on it.
    const bool inProject = QFileInfo(OtdelFilePath(ProjectDir, otdel)).canonicalFilePath() == data.canonicalFilePath();
    Cursor.setLooseFile(inProject ? QString() : data.absoluteFilePath());
    const quint16 firstWithData = inProject ? GetFirstOtdel(ProjectDir) : 0;
    FirstOtdel = firstWithData != 0 ? firstWithData : CurrentOtdel;
    OpenOtdelFile(data.absoluteFilePath());
    // The data file was there but could not be read: the message was shown, and the
    // program ends rather than leave an empty window.
    if (!Cursor.isOpen())
        startFailed_ = true;
}
