// Values shown whole or with a sign: a line edit's text that outgrows the edit, a table
// column's widest text, and a window kept on the screen beside another.

#include "core/forms/FittedLineText.h"
#include "platform/ScreenPlacement.h"
#include "core/forms/TableColumnFit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The room QLineEdit gives its text: its width less the text margins and the two pixels it
// keeps on each side; the caret takes one more.
bool wholeAt(const QLineEdit &edit, const QString &text)
{
    const int room = edit.width() - edit.textMargins().left() - edit.textMargins().right() - 4;
    return std::ceil(QFontMetricsF(edit.font()).horizontalAdvance(text)) + 1 <= room;
}

struct FitCase {
    const char *name;
    QString text;
    bool smaller;  // shown at a smaller font than the edit's own
    bool elided;   // too wide even at the smallest font
};

} // namespace

TEST(FittedLineText, ATextTakesASmallerFontAndIsElidedOnlyWhenEvenThatIsTooWide)
{
    QLineEdit edit;
    edit.setFrame(false);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(12);
    edit.setFont(font);
    edit.setToolTip(QStringLiteral("подсказка"));
    edit.resize(84, 20);
    fitLineEditText(&edit);

    const FitCase cases[] = {
        {"fits as it is", QStringLiteral("нас"), false, false},
        {"fits at a smaller font", QStringLiteral("средно богато"), true, false},
        {"sixteen wide letters", QStringLiteral("ШЖЩШЖЩШЖЩШЖЩШЖЩШ"), true, true},
        {"short again", QStringLiteral("III"), false, false},
    };
    for (const FitCase &c : cases) {
        edit.setText(c.text);
        EXPECT_EQ(edit.font().pointSizeF() < 12, c.smaller) << c.name;
        EXPECT_GE(edit.font().pointSizeF(), kMinimumFittedPointSize) << c.name;
        EXPECT_EQ(lineEditTextElided(&edit), c.elided) << c.name;
        EXPECT_EQ(wholeAt(edit, c.text), !c.elided) << c.name;
        // The edit's own hint comes back once the text is whole again.
        EXPECT_EQ(edit.toolTip(), c.elided ? c.text : QStringLiteral("подсказка")) << c.name;
        EXPECT_EQ(edit.text(), c.text) << c.name << ": the value itself is never changed";
    }
}

TEST(FittedLineText, TheSmallestWidthThatHoldsTheTextJustHoldsItAndOnePixelLessDoesNot)
{
    QLineEdit edit;
    edit.setFrame(false);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(12);
    edit.setFont(font);
    const QString text = QStringLiteral("ж10жш");
    const int needed = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1 + 4;
    edit.resize(needed, 20);
    fitLineEditText(&edit);
    edit.setText(text);
    // A shown edit is told of its new size at once.
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    EXPECT_EQ(edit.font().pointSizeF(), 12);
    edit.resize(needed - 1, 20);
    EXPECT_LT(edit.font().pointSizeF(), 12) << "a narrower edit shrinks the text";
    EXPECT_FALSE(lineEditTextElided(&edit));
}

// Measurements are shared between edits: the same text shown in edits of other widths
// and fonts takes, in each, the largest size that holds it in that edit.
TEST(FittedLineText, TheSameTextTakesInEachEditTheLargestSizeItsRoomHolds)
{
    const QString text = QStringLiteral("средно богато");
    for (const int points : {12, 10}) {
        for (const int width : {84, 96, 200, 84}) {
            QLineEdit edit;
            edit.setFrame(false);
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPointSize(points);
            edit.setFont(font);
            edit.resize(width, 20);
            fitLineEditText(&edit);
            edit.setText(text);
            const double size = edit.font().pointSizeF();
            const std::string where = std::to_string(points) + "pt, " + std::to_string(width) + "px";
            EXPECT_LE(size, points) << where;
            EXPECT_TRUE(wholeAt(edit, text)) << where;
            if (size < points) {
                QLineEdit larger;
                larger.setFrame(false);
                font.setPointSizeF(size + 0.5);
                larger.setFont(font);
                larger.resize(width, 20);
                EXPECT_FALSE(wholeAt(larger, text)) << where << ": half a point more would hold it";
            }
        }
    }
}

TEST(FittedLineText, TypingIsLeftAloneUntilTheFieldIsLeft)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(12);
    edit->setFont(font);
    edit->setGeometry(0, 0, 60, 20);
    other->setGeometry(0, 30, 60, 20);
    fitLineEditText(edit);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    edit->insert(QStringLiteral("ШЖЩШЖЩШЖЩШЖЩ"));
    EXPECT_EQ(edit->font().pointSizeF(), 12) << "the typed text keeps its font while typed";
    EXPECT_FALSE(lineEditTextElided(edit));
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(lineEditTextElided(edit));
    EXPECT_EQ(edit->toolTip(), QStringLiteral("ШЖЩШЖЩШЖЩШЖЩ"));
    // An elided text is drawn with its sign, not cut: the picture differs from the edit's own.
    const QImage fitted = edit->grab().toImage();
    QLineEdit plain(&window);
    plain.setFont(edit->font());
    plain.setGeometry(edit->geometry());
    plain.setText(edit->text());
    plain.setCursorPosition(0);
    EXPECT_NE(fitted, plain.grab().toImage());
}

// A read-only field of the viewing configuration keeps the focus while the records
// change under it: each text is fitted at once, as in a field without the focus, not
// shown in the last record's font or cut off.
TEST(FittedLineText, ATextSetWhileTheFieldHasTheFocusIsFittedAtOnce)
{
    QWidget window;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(12);
    const auto field = [&](int y) {
        auto *edit = new QLineEdit(&window);
        edit->setFrame(false);
        edit->setReadOnly(true);
        edit->setFont(font);
        edit->setGeometry(0, y, 60, 20);
        fitLineEditText(edit);
        return edit;
    };
    QLineEdit *focused = field(0);
    QLineEdit *unfocused = field(30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focused->setFocus();
    const FitCase records[] = {
        {"fits as it is", QStringLiteral("нас"), false, false},
        {"fits at a smaller font", QStringLiteral("ШЖЩШЖ"), true, false},
        {"too wide even at the smallest font", QStringLiteral("ШЖЩШЖЩШЖЩШЖЩ"), true, true},
        {"short again", QStringLiteral("III"), false, false},
    };
    for (const FitCase &r : records) {
        focused->setText(r.text);
        unfocused->setText(r.text);
        QCoreApplication::processEvents();
        ASSERT_TRUE(focused->hasFocus()) << r.name;
        EXPECT_EQ(focused->font(), unfocused->font()) << r.name;
        EXPECT_EQ(lineEditTextElided(focused), lineEditTextElided(unfocused)) << r.name;
        EXPECT_EQ(focused->toolTip(), unfocused->toolTip()) << r.name;
        EXPECT_EQ(focused->grab().toImage(), unfocused->grab().toImage()) << r.name;
        EXPECT_EQ(focused->font().pointSizeF() < 12, r.smaller) << r.name;
        EXPECT_EQ(lineEditTextElided(focused), r.elided) << r.name;
    }
}

TEST(FittedLineText, AFontTheFormSetsLaterIsTheOneTheTextFitsFrom)
{
    QLineEdit edit;
    edit.setFrame(false);
    edit.resize(200, 20);
    fitLineEditText(&edit);
    edit.setText(QStringLiteral("дребнолистна лип"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(12);
    edit.setFont(font);
    EXPECT_EQ(edit.font().pointSizeF(), 12);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.resize(80, 20);
    EXPECT_LT(edit.font().pointSizeF(), 12);
}

TEST(TableColumnFit, ColumnsWidenToTheirWidestTextButNeverNarrowBelowTheirWidth)
{
    QStandardItemModel model(0, 3);
    model.appendRow({new QStandardItem(QStringLiteral("9999")), new QStandardItem(QStringLiteral("а1-12")),
                     new QStandardItem(QStringLiteral("1"))});
    QTableView view;
    view.setModel(&model);
    widenColumnsToTexts(&view, {20, 20, 45}, {QStringLiteral("9999")});
    for (int column = 0; column < 3; ++column)
        EXPECT_GE(view.columnWidth(column), static_cast<QAbstractItemView &>(view).sizeHintForColumn(column)) << column;
    EXPECT_EQ(view.columnWidth(2), 45) << "a narrow text keeps the column's width";
    EXPECT_GE(view.minimumWidth(), view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2));
}

TEST(ScreenPlacement, AWindowIsMovedOnlyAsFarAsTheScreenNeeds)
{
    const QRect screen(0, 0, 1280, 1000);
    const struct {
        const char *name;
        QRect wanted;
        QPoint placed;
    } cases[] = {
        {"inside", QRect(100, 50, 200, 400), QPoint(100, 50)},
        {"right edge just inside", QRect(1080, 0, 200, 400), QPoint(1080, 0)},
        {"one pixel beyond the right edge", QRect(1081, 0, 200, 400), QPoint(1080, 0)},
        {"beside a form wider than the screen", QRect(1563, 20, 240, 960), QPoint(1040, 20)},
        {"below the bottom", QRect(0, 900, 200, 400), QPoint(0, 600)},
        {"larger than the screen keeps its title bar", QRect(-140, -20, 1563, 1100), QPoint(0, 0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keptOnScreen(c.wanted, screen).topLeft(), c.placed) << c.name;
}
