#pragma once

#include <QDialog>

#include <functional>

class QStandardItemModel;
class QStatusBar;
class QTableView;

// The grid of compartment numbers, 40 to a block as the project's folders hold them.
// Opened by the main window (Tag 1) it only shows; opened by the description form
// (Tag 2) a double click goes to the compartment.
class TfrmOtdeliMap : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOtdeliMap(QWidget *parent = nullptr);
    ~TfrmOtdeliMap() override;

    // The description form's hooks: the compartment it has open (0 when closed) and
    // TfrmEdit.ShowOtdelFromMap.
    std::function<int()> currentOtdel;
    std::function<void(int otdel)> showOtdelFromMap;

    void FillOtdeli();
    const QStandardItemModel &grid() const { return *model_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void DBGridEh_MapDblClick();
    void N1Click();

    QStandardItemModel *model_ = nullptr;
    QTableView *DBGridEh_Map = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    int column_ = 0;  // the column last clicked, 0..3
};

extern TfrmOtdeliMap *frmOtdeliMap;
