#pragma once

#include "core/forms/ProjectHost.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;

// The main window of QTAView: loads the vocabularies at creation, puts the other forms
// into the viewing configuration when first shown, and carries the menus and buttons
// from which every other window is reached. The project fields live in appState().
class TfrmMain : public QMainWindow, public ProjectHost {
    Q_OBJECT
public:
    // programDir: the program folder (tables and "settings.ini" lie there);
    // arguments: the command line without the program name.
    TfrmMain(const QString &programDir, const QStringList &arguments, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Runs the loaders in their order; false when one failed and the program must end.
    bool FormCreate();
    void EnableProjectMenus(bool enabled) override;
    void EditMenuControl(bool on);
    void EditEventControl();
    void ConfigureViewerMode();
    void ProjectInfo(const QString &folder);

    QWidget *hostWindow() override { return this; }
    QString CaptionBase() const override { return captionBase_; }
    QMenu *projectMenu() const override { return projectMenu_; }
    void showProjectFolder(const QString &folder) override;
    // True while a scan over the project runs; the commands are locked meanwhile.
    bool isScanRunning() const override { return scanRunning_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildButtons();
    void connectCommands();
    void FormShow();
    void FormClose();
    void openFromCommandLine();
    // Runs a command that needs the project; a vanished project folder is reported and
    // the project closed instead.
    void runProjectCommand(void (TfrmMain::*command)());
    bool projectFolderPresent(const QString &caption);
    void setScanRunning(bool running);
    // The menus and buttons take no command while a scan or a batch run goes on.
    void updateCommandLock();

    void N2Click();
    void MenuCloseProjectClick();
    void N4Click();
    void N53Click();
    void N41Click();
    void N5Click();
    void N10Click();
    void N11Click();
    void N30Click();
    void N40Click();
    void N43Click();
    void N44Click();
    void N32Click();
    void N15Click();
    void N19Click();
    void N20Click();
    void N16Click();
    void N17Click();
    void N38Click();
    void showDataManagerPage(int page);

    QString programDir_;
    QStringList arguments_;
    QString captionBase_;
    bool shownOnce_ = false;
    bool scanRunning_ = false;
    bool batchRunning_ = false;
    // The user asked to end the program while a run went on: it ends when the run does.
    bool closeAfterRun_ = false;
    QMenu *projectMenu_ = nullptr;
    QWidget *buttonBar_ = nullptr;
    QLabel *statusText_ = nullptr;
    QList<QAction *> menuItems_;
    QList<QToolButton *> buttons_;
};

extern TfrmMain *frmMain;
