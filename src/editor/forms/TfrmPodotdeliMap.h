#pragma once

#include "editor/navigation/PodotdelLists.h"

#include <QDialog>

#include <functional>

class QLabel;
class QMenu;
class QStatusBar;
class QTableView;
class QToolButton;
class PodotdelListModel;

// The subcompartments of the open compartment (Tag 2) or the marked subcompartments of
// the project (Tag 3), beside the description form; choosing a row shows it there.
class TfrmPodotdeliMap : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPodotdeliMap(QWidget *parent = nullptr);
    ~TfrmPodotdeliMap() override;

    // TfrmEdit.ShowPodotdelFromMap, set by the description form.
    std::function<void(int otdel, const QString &podotdel)> showPodotdelFromMap;

    // Fills the list; the first row becomes current.
    void setList(const PodotdelList &list, const QString &panelCaption);
    int rowCount() const;
    int currentRow() const;

    void GoFirst();
    void GoPrev();
    void GoNext();
    void LocatePodotdel(int otdel, const QString &podotdel);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showRow(int row);
    void widenColumns();
    void N1Click();

    PodotdelListModel *model_ = nullptr;
    QLabel *PanelOtdel = nullptr;
    QTableView *DBGridEh_Map = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusText = nullptr;
    QToolButton *btnPrev = nullptr;
    QToolButton *btnNext = nullptr;
    QMenu *popup_ = nullptr;
};

extern TfrmPodotdeliMap *frmPodotdeliMap;

// The save dialog of both list windows: a name with the chosen filter's extension
// (".xls" or ".doc") appended unless it ends in exactly that; the grid written in
// that format. Cancel writes nothing.
void SaveListGridAs(QWidget *parent, const QTableView &grid, const QString &fileName);
QString ListExportFileName(const QString &chosen, bool excel);
