#pragma once

#include "datamanager/forms/DataManagerPage.h"

class QLabel;

// The pages of the properties, the old subcompartments and the additional information
// (pages 10, 11 and 16): their controls, which the viewing configuration hides, moves or
// makes read-only by name, and the repair of damaged Cyrillic text in their tables,
// which stays live in the viewing configuration.
class TablePages : public DataManagerPage {
    Q_OBJECT

public:
    TablePages(TfrmDataManager *form, QWidget *sheet);

    void LabelCyrFix_ImotiClick();
    void LabelCyrFix_OldPodClick();
    void LabelCyrFix_NotesClick();
    void ImageInfoCyrFix1Click();

    QLabel *LabelCyrFix_Imoti, *LabelCyrFix_OldPod, *LabelCyrFix_Notes;
    QLabel *Image1, *ImageInfoCyrFix1, *Image2;

Q_SIGNALS:
    // A table of the page was repaired: its grid shows it anew.
    void tableRepaired(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repairTable(int page, const QString &fileName, const QStringList &fields);
};
