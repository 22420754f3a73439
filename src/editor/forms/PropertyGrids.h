#pragma once

#include "editor/SubcompartmentRows.h"

#include <QObject>

class QAction;
class QLabel;
class QTableView;
class QWidget;
class SubcompartmentRowsModel;

// The property grid and the old-subcompartment grid under the site fields of the
// description form, over the project's "imoti.dbf" and "podotd.dbf".
class PropertyGrids : public QObject {
    Q_OBJECT
public:
    // The grids are placed on the panel; stampOtd and stampName give the compartment
    // text and the subcompartment name typed in the form.
    PropertyGrids(QWidget *panel, std::function<QString()> stampOtd, std::function<QString()> stampName,
                  QObject *parent = nullptr);

    bool openImoti(const QString &path);
    bool openPodotd(const QString &path);
    void close();
    void filter(quint16 otd, const QString &name);
    void setEnabled(bool enabled);
    // The viewing configuration: the grids only show their rows.
    void setReadOnly(bool readOnly);
    // Posts the rows being edited; false when one stays unposted.
    bool post();

    void Imoti_DeleteRecordExecute();
    void Podotd_DeleteRecordExecute();

    SubcompartmentRows &imoti() { return imoti_; }
    SubcompartmentRows &podotd() { return podotd_; }

    QTableView *ImotiGrid = nullptr;
    QTableView *PodotdGrid = nullptr;
    QLabel *LabelImoti = nullptr;
    QLabel *Label108 = nullptr;
    QAction *Imoti_DeleteRecord = nullptr;
    QAction *Podotd_DeleteRecord = nullptr;

Q_SIGNALS:
    // A post or a deletion was refused; the text is the reason.
    void postFailed(const QString &message);

private:
    void refreshImotiCaption();
    // Shows rows filtered anew in a grid.
    static void refilter(QTableView *grid, SubcompartmentRowsModel *model, SubcompartmentRows &rows, quint16 otd,
                         const QString &name);
    QTableView *newGrid(QWidget *panel, const char *name, SubcompartmentRowsModel *model, const QRect &place,
                        const QList<int> &widths);

    SubcompartmentRows imoti_{SubcompartmentRows::Kind::Properties};
    SubcompartmentRows podotd_{SubcompartmentRows::Kind::OldSubcompartments};
    SubcompartmentRowsModel *imotiModel_ = nullptr;
    SubcompartmentRowsModel *podotdModel_ = nullptr;
};
