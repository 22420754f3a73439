#pragma once

#include <QHeaderView>

// A horizontal grid header with two-level titles: a section titled "group|title" shows
// its own title in the lower half, and neighbouring sections of one group share the
// group's title across their upper halves. Other sections fill the whole height.
class TwoLevelHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit TwoLevelHeader(QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int section) const override;

private:
    QString title(int logicalIndex) const;
};
