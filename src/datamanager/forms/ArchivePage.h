#pragma once

#include "datamanager/forms/DataManagerPage.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// Page "Архивиране": the project folder into a ZIP archive, automatically in the
// project's folder "archives", in a folder of the user's choice or in a chosen file.
class ArchivePage : public DataManagerPage {
    Q_OBJECT

public:
    ArchivePage(TfrmDataManager *form, QWidget *sheet);

    void formShow() override;

    void LoadSettingsAppArchiving(const QString &settingsPath);
    void SaveSettingsAppArchiving(const QString &settingsPath);
    void RadioArchivModeClick();
    void btnZipClick();
    void btnArchiveHelpClick();

    // The archive file of the chosen method; empty (and the user told) when there is none.
    QString archiveTarget();

    QRadioButton *RadioArchivMode1, *RadioArchivMode2, *RadioArchivMode3;
    QLineEdit *editFnAutoProjectZIP, *DirectoryEditProjectZIP, *editFnCustomZIP;
    QPushButton *btnZip, *btnArchiveHelp;
    QProgressBar *AbProgressBar1, *AbMeter2;
    QLabel *labelZipItem;

private:
    QString archiveName() const;
    void chooseFolder();
    void chooseFile();
};
