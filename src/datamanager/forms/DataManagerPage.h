#pragma once

#include <QObject>

class QWidget;
class TfrmDataManager;

// One page of the data-management form: it builds its controls on its sheet and takes
// part in the form's preparation on every show, its closing and the change to its page.
class DataManagerPage : public QObject {
    Q_OBJECT

public:
    DataManagerPage(TfrmDataManager *form, QWidget *sheet);

    // After the form has emptied its edits and memos and taken the compartment range.
    virtual void formShow() {}
    virtual void formClose() {}
    // The user made a page the active one (every page hears of every change).
    virtual void pageActivated(int page) { (void)page; }

protected:
    TfrmDataManager *form() const { return form_; }
    QWidget *sheet() const { return sheet_; }

private:
    TfrmDataManager *form_;
    QWidget *sheet_;
};
