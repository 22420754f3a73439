// The cut positions in the editing configuration: entry and packing, the percentages of
// both storeys, the cut check per storey, the cut without yield and the directions.

#include "EditingForm.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

// Cut kinds of the sample nomenclature: yield cuts (P2 0) with blue percentages (P8 1),
// the technical cut (P6 7, P8 2), the second-storey cut and the cut without yield.
constexpr quint16 kThinning = 121;   // "прореждане", direction 5
constexpr quint16 kSanitary = 151;   // "санитарна"
constexpr quint16 kClear = 215;      // "гола сеч"
constexpr quint16 kTechnical = 171;  // "техническа"
constexpr quint16 kStorey2 = 211;    // "II етаж:"
constexpr quint16 kShelterwood = 101;

class CuttingsTest : public EditingFormTest {
protected:
    // Fills SECH and SECHP from index 0 in list order; every later position keeps what emptyRecord
    // gives it.
    static TPodotdelRec withCuts(std::initializer_list<std::pair<quint16, quint16>> cuts)
    {
        TPodotdelRec r = emptyRecord();
        int j = 0;
        for (const auto &[code, percent] : cuts) {
            r.SECH[j] = code;
            r.SECHP[j] = percent;
            ++j;
        }
        return r;
    }
    // One stocked row of 200 m3 (240 with branches) on 2.0 ha at 20 % use.
    static TPodotdelRec stockedWithCut()
    {
        TPodotdelRec r = withCuts({{kThinning, 20}});
        r.AREA = 20;
        r.DRV[0] = 1;
        r.UCH[0] = 10;
        r.ARE[0] = 20;
        r.V[0] = 200;
        r.VK[0] = 240;
        r.POLZ[0] = 40;
        r.POLZK[0] = 50;
        r.PRC = 20;
        r.POLZV_MODE = 1;
        return r;
    }
    // Positions are 1-based in the widget names while the record arrays are 0-based, so editSECH1
    // shows SECH[0].
    QString kind(int i) const { return text(u"editSECH%1"_s.arg(i)); }
    QString percent(int i) const { return text(u"editSECHP%1"_s.arg(i)); }
    // A position counts as open while its kind edit is enabled, that is, while it can take a new
    // kind.
    bool open(int i) const { return edit(u"editSECH%1"_s.arg(i))->isEnabled(); }
    QString lastBox() const
    {
        const auto &entries = recordedMessages().entries;
        // With nothing recorded this gives an empty string, so a test compares against QString()
        // to show that no box appeared.
        return entries.isEmpty() ? QString() : entries.last().caption + u": "_s + entries.last().text;
    }
};

// Positions 1 to 3 are filled, so position 4 is the first empty one and stays open while 5 is
// closed. Emptying kind 2 drops its 20, which leaves 10 + 30 = 40%. Enter on the empty position 4
// then packs the list, moving the clear cut from position 3 to 2.
TEST_F(CuttingsTest, EnterOnEmptiedKindsMovesOnThenPacks)
{
    show(withCuts({{kThinning, 10}, {kSanitary, 20}, {kClear, 30}}));
    EXPECT_TRUE(open(4));
    EXPECT_FALSE(open(5));
    enterText(u"editSECH2"_s, u"0"_s);
    EXPECT_EQ(kind(2), QString());
    EXPECT_EQ(percent(2), QString()) << "a kind left empty drops its percentage";
    EXPECT_EQ(focused(), u"editSECH3"_s);
    EXPECT_EQ(text(u"editPRC12"_s), u"40%"_s);

    enterText(u"editSECH4"_s, QString());
    EXPECT_EQ(focused(), u"editSECHG"_s);
    EXPECT_EQ(kind(1), u"прореждане"_s);
    EXPECT_EQ(percent(1), u"10"_s);
    EXPECT_EQ(kind(2), u"гола сеч"_s);
    EXPECT_EQ(percent(2), u"30"_s);
    EXPECT_EQ(kind(3), QString());
    EXPECT_TRUE(open(3));
    for (int i = 4; i <= 9; ++i)
        EXPECT_FALSE(open(i)) << i;
}

// Enter on a code that matches no kind empties the field and keeps the focus. Leaving the field,
// as the next test does, instead keeps the text and shows a box.
TEST_F(CuttingsTest, EnteredKindOpensTheNextPositionAndProposesItsDirection)
{
    show(emptyRecord());
    EXPECT_FALSE(open(2));
    enterText(u"editSECH1"_s, u"zzz"_s);
    EXPECT_EQ(kind(1), QString()) << "no cut kind: emptied";
    EXPECT_EQ(focused(), u"editSECH1"_s);
    // The abbreviation is looked up and replaced by the kind's full screen text.
    enterText(u"editSECH1"_s, u"прж"_s);
    EXPECT_EQ(kind(1), u"прореждане"_s);
    EXPECT_TRUE(open(2));
    EXPECT_EQ(focused(), u"editSECHP1"_s);
    EXPECT_EQ(text(u"editSECHN"_s), u"отглеждане"_s) << "the direction linked to the first cut";
    EXPECT_TRUE(form->CutsChanged);
    // A kind without percentage skips its percentage field.
    enterText(u"editSECH2"_s, u"II"_s);
    EXPECT_EQ(focused(), u"editSECH3"_s);
}

TEST_F(CuttingsTest, InvalidKindLeftKeepsTheFocusWithABox)
{
    show(emptyRecord());
    typeAndLeave(u"editSECH1"_s, u"zzz"_s, u"editOTD"_s);
    EXPECT_EQ(focused(), u"editSECH1"_s);
    EXPECT_EQ(kind(1), u"zzz"_s);
    EXPECT_EQ(lastBox(), u"Сечи: Невалиден код за вид сеч в позиция 1"_s);
}

// Storey 1 already holds 60 when 70 is typed, so the entry is trimmed to 100 − 60 = 40.
TEST_F(CuttingsTest, StoreyOnePercentagesAreCutToAHundred)
{
    show(withCuts({{kThinning, 60}, {kSanitary, 0}}));
    typeAndLeave(u"editSECHP2"_s, u"70"_s, u"editOTD"_s);
    EXPECT_EQ(percent(2), u"40"_s);
    EXPECT_EQ(text(u"editPRC12"_s), u"100%"_s);
}

// The storey-2 marker in position 3 moves it and every later position to storey 2. The 30 typed in
// position 4 becomes PrcStorey2, and storey 1 sums to 10 + 20 = 30.
TEST_F(CuttingsTest, SecondStoreyTakesThePercentageAfterItsCut)
{
    show(withCuts({{kThinning, 10}, {kSanitary, 20}, {kStorey2, 0}, {kClear, 0}}));
    typeAndLeave(u"editSECHP4"_s, u"30"_s, u"editOTD"_s);
    EXPECT_EQ(form->PrcStorey2, 30);
    EXPECT_EQ(text(u"editPRC12"_s), u"30%"_s);
    EXPECT_EQ(form->CutStoreys(), (std::array<quint8, 9>{1, 1, 2, 2, 2, 2, 2, 2, 2}));
}

// A kind changed is worked into the percentages when its percentage is left, typed in or
// only passed through.
TEST_F(CuttingsTest, AChangedKindCountsWhenItsPercentageIsPassedThrough)
{
    // At first the clear cut in position 3 follows the storey-2 marker, so PrcStorey2 is 30. Once
    // position 2 turns sanitary there is no marker, and storey 1 takes 10 + 0 + 30 = 40.
    show(withCuts({{kThinning, 10}, {kStorey2, 0}, {kClear, 30}}));
    ASSERT_EQ(form->PrcStorey2, 30);
    typeAndLeave(u"editSECH2"_s, u"санитарна"_s, u"editSECHP2"_s);
    ASSERT_EQ(kind(2), u"санитарна"_s);
    ASSERT_EQ(focused(), u"editSECHP2"_s);
    // Leaving the percentage field, even without typing in it, is enough to recount.
    focus(u"editOTD"_s);
    EXPECT_EQ(form->PrcStorey2, 0);
    EXPECT_EQ(text(u"editPRC12"_s), u"40%"_s);
    EXPECT_EQ(lastBox(), QString());
}

TEST_F(CuttingsTest, LastPositionWithoutSecondStoreyCutCountsForTheFirstStoreyOnly)
{
    // Codes 101 to 106 only fill positions here. With no storey-2 marker in any of the nine
    // positions, the 10 typed in the last one goes to storey 1 alone.
    show(withCuts({{kThinning, 0}, {kSanitary, 0}, {kClear, 0}, {kShelterwood, 0}, {102, 0}, {103, 0}, {104, 0},
                   {105, 0}, {106, 0}}));
    typeAndLeave(u"editSECHP9"_s, u"10"_s, u"editOTD"_s);
    EXPECT_EQ(form->PrcStorey2, 0);
    EXPECT_EQ(text(u"editPRC12"_s), u"10%"_s);
}

// Each case sets the global CutsLimitStorey1 before its show. In the table, emptied is a 1-based
// position.
TEST_F(CuttingsTest, CutCheckPerStorey)
{
    struct Case {
        const char *what;
        int limitStorey1;
        std::vector<std::pair<quint16, quint16>> cuts;
        const char *box; // empty: the check passes
        int emptied;     // position emptied by the check, 0 for none
    } cases[] = {
        {"second yield cut of storey 1", 1, {{kThinning, 10}, {kSanitary, 20}},
         "Сечи: Некоректна сеч \"САНИТАРНА СЕЧ 20%\" в позиция 2. Втори вид сеч с материален добив в етаж 1 се допуска "
         "само техническa сеч!\r\n",
         2},
        {"storey-1 rules off", 0, {{kThinning, 10}, {kSanitary, 20}}, "", 0},
        {"technical cut as the second", 1, {{kThinning, 10}, {kTechnical, 5}}, "", 0},
        {"missing percentage", 1, {{kThinning, 0}},
         "Сечи: Липсва процент сеч за \"ПРОРЕЖДАНЕ\" в позиция 1!.\r\n", 0},
        {"five storey-1 percentages", 1,
         {{kThinning, 5}, {kSanitary, 5}, {kClear, 5}, {kShelterwood, 5}, {102, 5}},
         "Сечи: Достигнат е максималния брой позиции (4) за въвеждане на проценти за сечи в етаж 1!", 0},
        {"two storey-2 percentages", 0, {{kThinning, 10}, {kStorey2, 0}, {kSanitary, 20}, {kClear, 30}},
         "Сечи: Достигнат е максималния брой позиции (1) за въвеждане на проценти за сечи в етаж 2!\r\n", 4},
        {"storey-2 yield cut without percentage", 0, {{kStorey2, 0}, {kSanitary, 0}},
         "Сечи: Липсва процент сеч за \"САНИТАРНА СЕЧ\" в позиция 2!\r\n", 0},
        {"storey-2 technical after its yield cut", 0, {{kStorey2, 0}, {kSanitary, 20}, {kTechnical, 5}},
         "Сечи: Некоректна сеч \"ТЕХНИЧЕСКА СЕЧ 5%\" в позиция 3. Не се допуска втори вид сеч в етаж 2!\r\n", 3},
    };
    for (const Case &c : cases) {
        CutsLimitStorey1 = c.limitStorey1;
        TPodotdelRec r = emptyRecord();
        for (size_t j = 0; j < c.cuts.size(); ++j) {
            r.SECH[j] = c.cuts[j].first;
            r.SECHP[j] = c.cuts[j].second;
        }
        show(r);
        // Cleared after the show, so lastBox can only show a box raised by ValidateCuts itself.
        recordedMessages().clear();
        const bool passed = form->ValidateCuts(2);
        EXPECT_EQ(passed, QString::fromUtf8(c.box).isEmpty()) << c.what;
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.box)) << c.what;
        if (c.emptied) {
            EXPECT_EQ(kind(c.emptied), QString()) << c.what;
            EXPECT_EQ(percent(c.emptied), QString()) << c.what;
        }
        // Every other listed position must keep its kind, so the check empties at most the one
        // position named.
        for (int i = 1; i <= int(c.cuts.size()); ++i) {
            if (i != c.emptied) {
                EXPECT_NE(kind(i), QString()) << c.what << " position " << i;
            }
        }
        // Dropped, so that the next case's show builds a fresh form with that case's limit in
        // force.
        form.reset();
    }
}

// Each typed character is appended to the text before it. Worked cases: "10" + "5" would be 105
// and is capped to 100; "9" + "9" gives 99. A leading 0 on an empty percentage is refused, and the
// return period caps "11" to 10 and refuses a letter.
TEST_F(CuttingsTest, PercentagesAndReturnPeriodAreCappedWhileTyped)
{
    show(withCuts({{kThinning, 10}}));
    struct Case {
        const char *field;
        const char *before;
        const char *typed;
        const char *after;
    } cases[] = {
        {"editSECHP1", "10", "5", "100"}, {"editSECHP1", "10", "0", "100"}, {"editSECHP1", "", "0", ""},
        {"editSECHP1", "9", "9", "99"},   {"editSECHG", "1", "1", "10"},    {"editSECHG", "1", "0", "10"},
        {"editSECHG", "", "x", ""},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.field);
        focus(name);
        edit(name)->setText(QString::fromUtf8(c.before));
        // Moves the cursor to the end with no selection, so the typed character is appended rather
        // than replacing the text.
        edit(name)->end(false);
        type(name, QString::fromUtf8(c.typed));
        EXPECT_EQ(text(name), QString::fromUtf8(c.after)) << c.field << " " << c.before << "+" << c.typed;
    }
}

TEST_F(CuttingsTest, PercentageWithoutKindIsDropped)
{
    show(withCuts({{kThinning, 10}}));
    // Position 2 has no kind, so the 15 is dropped and the focus goes back to its kind.
    typeAndLeave(u"editSECHP2"_s, u"15"_s, u"editOTD"_s);
    EXPECT_EQ(percent(2), QString());
    EXPECT_EQ(focused(), u"editSECH2"_s);
    EXPECT_EQ(recordedMessages().texts().last(), u"Преди да въведете % сеч, трябва да въведете вид сеч!"_s);
}

TEST_F(CuttingsTest, CutWithoutYieldRemovesTheUseUntilItGoes)
{
    show(stockedWithCut());
    EXPECT_EQ(text(u"editPOLZ1"_s), u"40"_s);
    // A cut without yield empties the row's use and the use total. It also disables the two other
    // use modes and leaves the first one checked.
    typeAndLeave(u"editSECH2"_s, u"бмд"_s, u"editOTD"_s);
    EXPECT_EQ(text(u"editPOLZ1"_s), QString());
    EXPECT_EQ(text(u"editPOLZK1"_s), QString());
    EXPECT_EQ(text(u"editPOLZ12"_s), QString());
    EXPECT_FALSE(form->NPOLZ2->isEnabled());
    EXPECT_FALSE(form->NPOLZ3->isEnabled());
    EXPECT_TRUE(form->NPOLZ1->isChecked());

    // Once that kind is emptied, the use of 40 comes back and the other modes are enabled again.
    typeAndLeave(u"editSECH2"_s, QString(), u"editOTD"_s);
    EXPECT_EQ(text(u"editPOLZ1"_s), u"40"_s);
    EXPECT_EQ(text(u"editPOLZ12"_s), u"40"_s);
    EXPECT_TRUE(form->NPOLZ2->isEnabled());
    EXPECT_TRUE(form->NPOLZ3->isEnabled());
}

TEST_F(CuttingsTest, ManagementDirections)
{
    TPodotdelRec r = withCuts({{kThinning, 20}});
    r.PRC = 20;
    show(r);
    // As with the kinds, Enter on an unknown direction empties the field and keeps the focus
    // there.
    enterText(u"editSECHN"_s, u"xx"_s);
    EXPECT_EQ(text(u"editSECHN"_s), QString());
    EXPECT_EQ(focused(), u"editSECHN"_s);
    enterText(u"editSECHN"_s, u"ев"_s);
    EXPECT_EQ(text(u"editSECHN"_s), u"ест.възобн."_s);
    // The first direction shows the record's PRC of 20 as its percentage, and the focus then moves
    // to the second direction.
    EXPECT_EQ(focused(), u"editSECHN2"_s);
    EXPECT_EQ(text(u"editSECHN_PRC"_s), u"20%"_s);
    enterText(u"editSECHN2"_s, u"рк"_s);
    EXPECT_EQ(text(u"editSECHN2"_s), u"реконстр."_s);
    EXPECT_EQ(focused(), u"editZALES_GODINA"_s);
    // Emptying the first direction with 0 also empties the percentage it shows.
    typeAndLeave(u"editSECHN"_s, u"0"_s, u"editOTD"_s);
    EXPECT_EQ(text(u"editSECHN"_s), QString());
    EXPECT_EQ(text(u"editSECHN_PRC"_s), QString());
}

// The modified check collects the cut kinds as their look-up takes them, above code 100:
// a stored kind of an old code is left out, so its record checks as modified right after
// its show, while one of a current kind does not.
TEST_F(CuttingsTest, TheModifiedCheckLeavesOutCutKindsOfOldCodes)
{
    const quint16 oldThinning = 38;
    for (const quint16 code : {oldThinning, kThinning}) {
        show(withCuts({{code, 20}}));
        ASSERT_FALSE(kind(1).isEmpty()) << code;
        form->CheckModified();
        // Only the record with the old code reads as modified right after its show.
        EXPECT_EQ(form->DataModified, code == oldThinning) << code;
        form.reset();
    }
}

// F2 right after a cut kind is changed or emptied saves what leaving the kind first and
// then pressing F2 saves: the kind's exit runs before the save takes the menus away. A
// changed kind keeps the use the user redistributed or gave by hand.
TEST_F(CuttingsTest, F2RightAfterACutKindSavesWhatLeavingItFirstSaves)
{
    const struct {
        const char *what;
        quint8 useMode;
        QString typed;
        // Left at 0 by the four cases that give no return period.
        quint8 returnPeriod = 0;
    } cases[] = {
        {"kind changed, redistributed use", 2, u"прж"_s},
        {"kind emptied, redistributed use", 2, QString()},
        {"kind changed, use by hand", 3, u"прж"_s},
        {"kind emptied, use by hand", 3, QString()},
        {"kind emptied, use over the return period", 1, QString(), 10},
        {"kind emptied, redistributed use over the return period", 2, QString(), 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Indexed by leaveFirst, so index 0 holds the file saved with F2 on the kind and index 1
        // the file saved after leaving it.
        QByteArray saved[2];
        for (const bool leaveFirst : {true, false}) {
            TPodotdelRec r = stockedWithCut();
            // Starts from sanitary, so typing "прж" is a real change of kind. The use is raised to
            // 50/60 to tell it apart from the sample's 40/50.
            r.SECH[0] = kSanitary;
            r.POLZV_MODE = c.useMode;
            r.POLZ[0] = 50;
            r.POLZK[0] = 60;
            r.SECHG = c.returnPeriod;
            show(r);
            focus(u"editSECH1"_s);
            // The typed text replaces the whole stored kind.
            edit(u"editSECH1"_s)->selectAll();
            type(u"editSECH1"_s, c.typed);
            if (leaveFirst)
                focus(u"editOTD"_s);
            // Without leaveFirst the focus is still on editSECH1 here, so F2 arrives while the
            // kind's exit has not yet run.
            QTest::keyClick(form->focusWidget(), Qt::Key_F2);
            EXPECT_EQ(status(), u"Данните са обновени!"_s);
            const QString file = OtdelFilePath(project.path(), r.OTD);
            saved[leaveFirst] = TestDir::read(file);
            QList<TPodotdelRec> records;
            ASSERT_TRUE(readOtdelRecords(file, records));
            ASSERT_EQ(records.size(), 1);
            // An emptied kind is saved as code 0, while "прж" is saved as the thinning code.
            EXPECT_EQ(records[0].SECH[0], c.typed.isEmpty() ? 0 : kThinning);
            if (!c.typed.isEmpty()) {
                // A changed kind keeps the 50 set on the record rather than the sample's 40.
                EXPECT_EQ(records[0].POLZ[0], 50);
            }
            form.reset();
        }
        // Both paths must write byte-identical files.
        EXPECT_EQ(saved[false], saved[true]);
    }
}

} // namespace
