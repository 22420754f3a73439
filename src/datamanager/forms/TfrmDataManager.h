#pragma once

#include <QDialog>
#include <QList>

class DataManagerPage;
class QTabWidget;

// The data-management form: twenty pages over the project's side tables, imports,
// compartment operations, archiving and batch derivations. It is created once and
// shown modally; everything is prepared anew on each show, and showing it writes
// nothing. The main window reaches its controls by name for the viewing configuration.
class TfrmDataManager : public QDialog {
    Q_OBJECT

public:
    explicit TfrmDataManager(QWidget *parent = nullptr);
    ~TfrmDataManager() override;

    // The help context of each page's F1; 0 for none.
    static int pageHelpContext(int page);

    void FormShow();
    void FormClose();
    void PageControl1Change(int page);
    // Escape: the form stays while a run goes on.
    void reject() override;

    // Takes the first and last compartments with data anew; after every operation that
    // adds or removes compartments.
    void refreshOtdelRange();

    QTabWidget *PageControl1 = nullptr;
    quint16 FirstOtdel = 0;
    quint16 LastOtdel = 0;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emptyControls();
    void FormKeyDown();

    QList<DataManagerPage *> pages_;
    bool shown_ = false;
};

extern TfrmDataManager *frmDataManager;
