#pragma once

#include "core/project/RecentProjects.h"

#include <QDialog>
#include <QSet>

class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeView;
class ProjectHost;

// Opening and closing a project, the recent-project list in the main window's "Проект"
// menu, and the dialog that chooses a project folder.
class TfrmOpenProject : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpenProject(ProjectHost *main);
    ~TfrmOpenProject() override;

    // silent: the automatic loading at start, which reports no missing folder.
    void OpenProject(const QString &folder, bool silent);
    void CloseProject();
    void OpenLastProject();

    void LoadRecentProjects();
    void AddRecentProject(const QString &name, const QString &folder);
    void RebuildRecentMenu();
    void SaveRecentProjects();
    void ClearRecentProjects();
    void RecentProjectClick(QAction *item);
    const RecentProjects &recentProjects() const { return recent_; }

    // The folder the list shows as selected.
    QString selectedFolder() const;
    void selectFolder(const QString &folder);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool openProjectTables(const QString &folder);
    // Says once per folder and run that the project is not kept in "settings.ini".
    void sayNotRemembered(const QString &folder);
    void FormShow();
    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void btnUpDirClick();
    void BitBtn1Click();
    void BitBtn2Click();
    QString settingsPath() const;
    bool settingsExist() const;

    ProjectHost *main_;
    RecentProjects recent_;
    QSet<QString> notRememberedSaid_;
    QComboBox *DriveComboBox1 = nullptr;
    QTreeView *DirectoryListBox1 = nullptr;
    QFileSystemModel *folders_ = nullptr;
    QString scrollTarget_; // the chosen folder, scrolled into view once its rows load
    QToolButton *btnUpDir = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
};

extern TfrmOpenProject *frmOpenProject;

// The volume holding a folder can be read (a removed stick or an unmounted share cannot).
bool IsDriveReady(const QString &drive);
