#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;

// The print options that the batch and the single print dialog both carry: the boxes of
// the descriptions, of the notes block and of the summary sheet. A box sets its flag or
// switches the report forms, then sets its twin on the other dialog to the same state,
// so that both dialogs, the flags and the reports always agree.
class PrintOptionBoxes : public QObject {
    Q_OBJECT
public:
    explicit PrintOptionBoxes(QWidget *owner);
    ~PrintOptionBoxes() override;

    // The three groups, for the owning dialog to lay out.
    QWidget *descriptionOptions = nullptr;
    QGroupBox *notesGroup = nullptr;
    QGroupBox *summaryGroup = nullptr;

    QCheckBox *cbSechi = nullptr;
    QCheckBox *cbMasPyln = nullptr;
    QCheckBox *cbOldPod = nullptr;
    QCheckBox *cbImoti = nullptr;
    QCheckBox *cbNaturaNames = nullptr;
    QCheckBox *cbZashtMest = nullptr;
    QCheckBox *cbSredniSort = nullptr;
    QCheckBox *cbNasoka = nullptr;
    QCheckBox *cbNotes = nullptr;
    QCheckBox *cbNotesRowsJoin = nullptr;
    QCheckBox *cbNotesHide = nullptr;
    QLabel *labelFontSize = nullptr;
    QComboBox *cbNotesFontSize = nullptr;
    QCheckBox *cbPLOldPod = nullptr;
    QCheckBox *cbPLPolzv = nullptr;
    QCheckBox *cbPLNZN = nullptr;

    // The boxes that follow "Таксационни описания" and "Предотделен лист" on the batch dialog.
    void setDescriptionBoxesEnabled(bool enabled);
    void setSummaryBoxesEnabled(bool enabled);

private:
    QList<QCheckBox *> boxes() const;
    QCheckBox *box(const QString &name, const QString &text, bool checked, QWidget *parent);
    void toggled(QCheckBox *box);
    void summaryToggled(QCheckBox *box);
    void fontSizeChosen(int index);
    void setNotesOptionsEnabled(bool enabled);
    // The same box of the other dialogs.
    void setTwins(QCheckBox *box);
};
