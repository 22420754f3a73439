/*
 * Tests setPaletteColours and HeldPaletteColours, which put colours for given palette roles on a
 * widget. setPaletteColours sets each role in the Active, Inactive and Disabled groups, makes
 * those colours the widget's own so a parent's new palette does not replace them, and sends no
 * palette change when the widget already has them. HeldPaletteColours keeps what it set, skips a
 * repeat, yet sets again after the palette was changed by other code. The event filter
 * PaletteChanges counts the palette changes a widget receives.
 */
#include "core/forms/PaletteColours.h"

#include <QEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the palette changes a widget is told of.
class PaletteChanges : public QObject {
public:
    // PaletteChange events seen since the filter was installed.
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            ++count;
        // Returns false so that the event still reaches the widget.
        return false;
    }
};

} // namespace

TEST(PaletteColours, SetsEveryGroupAndKeepsThemWhenTheParentChanges)
{
    QWidget panel;
    auto *edit = new QLineEdit(&panel);
    const QColor inherited = edit->palette().color(QPalette::Text);
    // Text is given the colour it already shows, so the call changes nothing visible yet makes
    // that colour the edit's own.
    setPaletteColours(edit, {{QPalette::Text, inherited}, {QPalette::Base, Qt::yellow}});
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(edit->palette().color(group, QPalette::Base), QColor(Qt::yellow)) << group;

    // The text colour was only inherited before; it is the edit's own now.
    QPalette red = panel.palette();
    red.setColor(QPalette::Text, Qt::red);
    panel.setPalette(red);
    EXPECT_EQ(edit->palette().color(QPalette::Text), inherited);
}

TEST(PaletteColours, ColoursAlreadyHeldChangeNothing)
{
    QLineEdit edit;
    setPaletteColours(&edit, {{QPalette::Base, Qt::yellow}, {QPalette::Text, Qt::blue}});
    PaletteChanges changes;
    edit.installEventFilter(&changes);
    // The same colours again send no PaletteChange; one role changed sends exactly one.
    setPaletteColours(&edit, {{QPalette::Base, Qt::yellow}, {QPalette::Text, Qt::blue}});
    EXPECT_EQ(changes.count, 0);
    setPaletteColours(&edit, {{QPalette::Base, Qt::yellow}, {QPalette::Text, Qt::red}});
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::yellow));
}

// What an owner holds is set once, and set again wherever the palette changed since.
TEST(HeldPaletteColours, RepeatsChangeNothingAndChangesElsewhereAreSeen)
{
    QWidget panel;
    auto *edit = new QLineEdit(&panel);
    HeldPaletteColours held;
    PaletteChanges changes;
    edit->installEventFilter(&changes);
    held.set(edit, {{QPalette::Base, Qt::yellow}, {QPalette::Text, Qt::blue}});
    // The first set changes the palette once, both roles in one change.
    EXPECT_EQ(changes.count, 1);
    held.set(edit, {{QPalette::Base, Qt::yellow}, {QPalette::Text, Qt::blue}});
    // Neither the same colours nor a subset of them sends another change.
    held.set(edit, {{QPalette::Base, Qt::yellow}});
    EXPECT_EQ(changes.count, 1);

    // Only the role given changes; the text stays the one held.
    held.set(edit, {{QPalette::Base, Qt::green}});
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::green));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::blue));

    // Two changes outside held: red text set in every group, and a direct setPalette that changes
    // the Inactive group only.
    const std::function<void()> elsewhere[] = {
        [edit] { setPaletteColours(edit, {{QPalette::Text, Qt::red}}); },
        [edit] {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Inactive, QPalette::Text, Qt::red);
            edit->setPalette(palette);
        },
    };
    for (size_t i = 0; i < std::size(elsewhere); ++i) {
        SCOPED_TRACE(i);
        elsewhere[i]();
        // held must see either change and put blue back in every group, even though its own record
        // already holds blue.
        held.set(edit, {{QPalette::Base, Qt::green}, {QPalette::Text, Qt::blue}});
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(edit->palette().color(group, QPalette::Text), QColor(Qt::blue)) << group;
    }

    // A parent's new palette leaves the colours the edit holds as its own.
    QPalette parent = panel.palette();
    parent.setColor(QPalette::Base, Qt::magenta);
    panel.setPalette(parent);
    // The edit keeps its green base after the parent's base turns magenta.
    held.set(edit, {{QPalette::Base, Qt::green}});
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::green));
}
