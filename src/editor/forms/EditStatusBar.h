#pragma once

#include <QStatusBar>

#include <functional>

// A status bar of fixed-width text panels, as the description form has it: each panel
// shows its text, with a bevel unless it is drawn by its owner.
class EditStatusBar : public QStatusBar {
    Q_OBJECT
public:
    struct Panel {
        int width;
        bool ownerDrawn;
        QString text;
    };
    using DrawPanel = std::function<void(QPainter &painter, int panel, const QRect &rect)>;

    explicit EditStatusBar(QList<int> widths, QWidget *parent = nullptr);

    int panelCount() const { return int(panels_.size()); }
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);
    QRect panelRect(int panel) const;
    // The panel that gives up width when the panels together are wider than the bar, so
    // that the panels after it keep theirs; without one the last panel takes what is left.
    void setYieldingPanel(int panel) { yielding_ = panel; }
    // Owner-drawn panels are painted by this callback instead of the plain text.
    void setOwnerDrawn(int panel, bool ownerDrawn);
    void setDrawPanel(DrawPanel draw) { draw_ = std::move(draw); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Panel> panels_;
    DrawPanel draw_;
    int yielding_ = -1;
};
