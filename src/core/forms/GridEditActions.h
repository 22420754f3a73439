#pragma once

#include <QObject>
#include <QString>

class QAction;
class QTableView;

// The cut, copy, paste, delete and select-all actions of a grid's cells, on their
// usual keys while the grid has the focus and in the grid's context menu. Cells travel
// as text, columns split by tabs and rows by line breaks, as other programs paste
// them. Every change goes through the model, which may refuse it.
class GridEditActions : public QObject {
    Q_OBJECT

public:
    explicit GridEditActions(QTableView *grid);

    // A read-only grid keeps only copy and select all.
    void setEditable(bool editable);

    QString selectedText() const;
    // From the top left selected cell on, within the grid's rows and columns.
    void pasteText(const QString &text);
    void clearSelectedCells();

    QAction *cutAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *selectAllAction = nullptr;

private:
    QAction *addAction(const char *name, const QString &text, const QList<QKeySequence> &keys);

    QTableView *grid_;
};
