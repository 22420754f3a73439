/*
 * Tests how the description page's texts (TaxOpisTexts) are built from the fixture's
 * subcompartment record `rec` and put onto the report form. Most tests set record fields, global
 * print switches (PrintSechi, PrintNotes, PrintOldPod and others) or project tables
 * (NaturaZonesTable, NameRecs, SortRecs). They then call BuildTaxOpisTexts through fill and
 * compare labels, memos, composition rows and flags with exact strings. A few tests go on through
 * ApplyTaxOpisTexts and form.prepare() to check fonts and positions in the laid-out page.
 * FillTaxOpis is checked by reading its output back from a TfrmReportTaxOpis instance.
 */
#include "PageFixture.h"

#include "core/project/NotesTable.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/PropertiesTable.h"
#include "platform/report/ReportRenderer.h"
#include "printing/DescriptionPageTexts.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "support/TestFiles.h"

namespace {

// Project title passed to every build. It opens the QRLDL_GTU label, as in "ДГС Примерно 2026, 4
// гсу".
const QString kTitle = QStringLiteral("ДГС Примерно 2026");

class DescriptionPage : public PageFixture {
protected:
    // Builds the texts for `rec` with short names (fullNames false). The separator is the decimal
    // mark used in numbers, so passing '.' turns "3,8 ха" into "3.8 ха".
    TaxOpisTexts fill(QChar separator = QLatin1Char(',')) const
    {
        return BuildTaxOpisTexts(rec, kTitle, false, separator);
    }
    // Parses a damage code such as "л3г" into the stored value of one row. A code that does not
    // parse becomes 0, and the assertion then fails with the code text.
    void setDamage(int row, const char *text)
    {
        rec.ZS[row] = ZSTextToValue(QString::fromUtf8(text)).value_or(0);
        ASSERT_GT(int64_t(rec.ZS[row]), 0) << text;
    }
};

TEST_F(DescriptionPage, HeaderOfAFilledRecord)
{
    // The title pads the compartment and subcompartment numbers into ten digits: OTD 12 and POD 3
    // give "0001200003". The subcompartment label shows POD 3 as the letter "в".
    rec.OTD = 12;
    rec.POD = 3;
    rec.GTU = 4;
    // AREA is held in tenths of a hectare, so 127 prints as "12,7 ха".
    rec.AREA = 127;
    rec.VP = 1;
    rec.SK = 1;
    rec.PREDN[0] = 1;
    // Purpose 29 in the second slot adds "Противоерозионни гори" to the purposes line and the
    // "(ПГП)" mark to the stand-type label.
    rec.PREDN[1] = 29;
    rec.VG = 1;
    rec.VGG = 3;
    rec.SOB = 1;
    rec.FONDOVA = 1;
    const TaxOpisTexts page = fill();
    EXPECT_EQ(page.title, "0001200003");
    EXPECT_EQ(page.label("QRLPodotd"), "12     в");
    EXPECT_EQ(page.label("QRLDL_GTU"), "ДГС Примерно 2026, 4 гсу");
    EXPECT_EQ(page.label("QRLVidPod"), "Насаждение");
    EXPECT_EQ(page.label("QRLArea"), "12,7 ха");
    EXPECT_EQ(page.label("QRL_SK"), "Високостъблени иглолистни (ПГП)");
    EXPECT_EQ(page.label("QRL_VGG"), "Смърчови гори");
    EXPECT_EQ(page.label("QRL_FUNK"), "Дървопроизводство, Противоерозионни гори");
    EXPECT_EQ(page.label("QRL_CAT"), "стопанска");
    EXPECT_EQ(page.label("QRL_SOB"), "Държавна публична, горска територия");
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
}

TEST_F(DescriptionPage, AllZeroRecord)
{
    const TaxOpisTexts page = fill();
    EXPECT_EQ(page.title, "0000000000");
    // With POD 0 no subcompartment name can be read, so exactly one warning is recorded. The other
    // texts are still built, with "-" or empty placeholders.
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text, "Проверете подотдела, неможе да бъде прочетено име на подотдела!");
    EXPECT_EQ(page.label("QRLPodotd"), "0     -");
    EXPECT_EQ(page.label("QRLDL_GTU"), "ДГС Примерно 2026, 0 гсу");
    for (const char *name : {"QRLVidPod", "QRL_SK", "QRL_VG", "QRL_VGG", "QRL_SOB", "QRL_SHEMA"})
        EXPECT_EQ(page.label(QString::fromLatin1(name)), "-") << name;
    EXPECT_EQ(page.label("QRLArea"), "");
    // With no zone, purpose or habitat, the Natura line reads "извън". NaturaLine shows that a
    // purpose of 128 on its own empties it instead.
    EXPECT_EQ(page.label("QRL_NATURA"), "извън");
    EXPECT_EQ(page.label("QRL_ZEM"), "землище: 0");
    EXPECT_EQ(page.label("QRL_OBS"), "");
    EXPECT_EQ(page.memo("QRM_POLOJENIE"), "");
    EXPECT_EQ(page.memo("QRM_SOIL"), "");
    EXPECT_EQ(page.label("QRL_TM"), "");
    EXPECT_TRUE(page.rows.isEmpty());
    EXPECT_FALSE(page.totalsVisible);
    EXPECT_EQ(page.label("QRL_SORT_VSN"), "");
}

TEST_F(DescriptionPage, ProtectiveForestMarkStopsAtTheFirstEmptyPurpose)
{
    rec.SK = 1;
    rec.PREDN[0] = 1;
    // Slot 1 is left empty, so purpose 29 in slot 2 no longer adds the "(ПГП)" mark.
    rec.PREDN[2] = 29;
    const TaxOpisTexts page = fill();
    EXPECT_EQ(page.label("QRL_SK"), "Високостъблени иглолистни");
    // The purposes line skips the empty slot.
    EXPECT_EQ(page.label("QRL_FUNK"), "Дървопроизводство, Противоерозионни гори");
}

TEST_F(DescriptionPage, NewForestPurposeGoesToTheOwnershipLine)
{
    rec.SOB = 1;
    rec.PREDN[0] = 1;
    // Purpose 100 in the fifth slot is kept off the purposes line. It replaces "горска територия"
    // on the ownership line with "новоустроена гора".
    rec.PREDN[4] = 100;
    const TaxOpisTexts page = fill();
    EXPECT_EQ(page.label("QRL_FUNK"), "Дървопроизводство");
    EXPECT_EQ(page.label("QRL_SOB"), "Държавна публична, новоустроена гора");
}

TEST_F(DescriptionPage, NaturaLine)
{
    // Only zone 1 is in the table, so zones 7 and 8 below print an empty code and an empty name
    // around their parentheses.
    NaturaZonesTable.append({1, "", "", "BG0001030", "Родопи - Западни", 128});
    // Each case sets both zones, the first purpose slot and the habitat. With full names the zone
    // name follows its code in parentheses, and the parts are joined by ", ".
    struct Case {
        quint16 zone1, zone2, purpose, habitat;
        bool fullNames;
        const char *expected;
    } cases[] = {
        {0, 0, 0, 0, false, "извън"},
        {0, 0, 128, 0, false, ""},
        {0, 0, 128, 9110, false, "Букови гори от типа Luzulo-Fagetum"},
        {1, 0, 0, 0, false, "BG0001030"},
        {1, 0, 0, 9110, true, "BG0001030 (Родопи - Западни), Букови гори от типа Luzulo-Fagetum"},
        {7, 8, 0, 0, true, " (),  ()"},
    };
    for (const Case &c : cases) {
        rec.NATURA1 = c.zone1;
        rec.NATURA2 = c.zone2;
        rec.PREDN[0] = c.purpose;
        rec.MESTOOBIT = c.habitat;
        EXPECT_EQ(BuildTaxOpisTexts(rec, kTitle, c.fullNames, QLatin1Char(',')).label("QRL_NATURA"),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(DescriptionPage, LongNaturaLinePrintsSmallerAndLower)
{
    TfrmReportTaxOpis form;
    // 85 characters keep the normal layout. At 86, naturaSmall is set and the applied label drops
    // from 9 to 7 points and sits 6 units below QRLabel51's top.
    for (int length : {85, 86}) {
        // Gives habitat code 1 a name of the wanted length. The entry is removed right after
        // building, so each pass has a single "mesto" entry with code 1.
        NameRecs.append({QStringLiteral("mesto"), 1, {}, {}, {}, QString(length, QLatin1Char('x')), {}});
        rec.MESTOOBIT = 1;
        const TaxOpisTexts page = fill();
        NameRecs.removeLast();
        ASSERT_EQ(page.label("QRL_NATURA").size(), length);
        EXPECT_EQ(page.naturaSmall, length == 86);
        ApplyTaxOpisTexts(form, page);
        const ReportControl *natura = form.control("QRL_NATURA");
        EXPECT_EQ(natura->font.pointSize, length == 86 ? 7 : 9);
        EXPECT_EQ(natura->top, form.control("QRLabel51")->top + (length == 86 ? 6 : 0));
    }
}

// A Natura line long enough to wrap at its smaller size, which also sets it lower: the
// ownership row under it, with the header's rows moved for the old-subcompartment line
// or not, moves down clear of its second line.
TEST_F(DescriptionPage, WrappedNaturaLinePushesTheOwnershipLineDown)
{
    TfrmReportTaxOpis form;
    NaturaZonesTable.append({1, "", "", "BG0001030",
                             "Родопи - Западни, защитена зона за опазване на природните местообитания", 128});
    NaturaZonesTable.append({2, "", "", "BG0002063", "Западни Родопи, защитена зона за опазване на птиците", 128});
    rec.NATURA1 = 1;
    rec.NATURA2 = 2;
    rec.MESTOOBIT = 9110;
    rec.SOB = 1;
    rec.FONDOVA = 1;
    // Two zones with long full names plus a habitat make the line long enough to be set small.
    const TaxOpisTexts texts = BuildTaxOpisTexts(rec, kTitle, true, QLatin1Char(','));
    ASSERT_TRUE(texts.naturaSmall);
    // Showing the old-subcompartment line moves the header's rows, so the clearance is checked
    // both ways.
    for (bool oldPodLine : {false, true}) {
        form.setOldPodLineVisible(oldPodLine);
        ApplyTaxOpisTexts(form, texts);
        ASSERT_TRUE(form.prepare());
        const PreparedPage &page = form.prepared().pages().constFirst();
        // Finds a prepared item by its exact text. The three asserts below require the value, the
        // ownership value and its caption to be present.
        const auto itemOf = [&page](const QString &text) {
            return std::find_if(page.items.begin(), page.items.end(),
                                [&text](const ReportItem &item) { return item.text == text; });
        };
        const auto natura = itemOf(texts.label("QRL_NATURA"));
        const auto ownership = itemOf(texts.label("QRL_SOB"));
        const auto caption = itemOf(QStringLiteral("собственост:"));
        ASSERT_NE(natura, page.items.end());
        ASSERT_NE(ownership, page.items.end());
        ASSERT_NE(caption, page.items.end());
        const QRectF naturaText = reportTextRect(natura->font, natura->rect, natura->text, natura->flags);
        // The measured block must be taller than 1.5 lines of "B" in the same font. This proves
        // the text really wraps before its clearance from the ownership row is checked.
        ASSERT_GT(naturaText.height(), 1.5 * reportTextHeight(natura->font, 1e6, QStringLiteral("B"), 0))
            << "one line";
        EXPECT_FALSE(natura->rect.intersects(ownership->rect)) << oldPodLine;
        EXPECT_LE(naturaText.bottom(), ownership->rect.top()) << oldPodLine;
        // The caption keeps to its value's row.
        EXPECT_EQ(caption->rect.top(), ownership->rect.top()) << oldPodLine;
        // Setting QTA_SCREENSHOTS to a folder writes each laid-out page there as a PDF.
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            form.prepared().writePdf(qEnvironmentVariable("QTA_SCREENSHOTS")
                                     + QStringLiteral("/natura-%1.pdf").arg(oldPodLine ? "oldpod" : "plain"));
    }
}

TEST_F(DescriptionPage, SoilLine)
{
    // Of these fields only NELES reaches the memo here. With no soil, rock or erosion degree, the
    // memo is just "лесонепригодност 10%".
    rec.MEH_SYS = 1;
    rec.EROZ_ST = 0;
    rec.EROZTIP1 = 1;
    rec.NELES = 10;
    EXPECT_EQ(fill().memo("QRM_SOIL"), "лесонепригодност 10%");

    rec.POCHVA = 4;
    // Once an erosion degree is set, both erosion types print with their values: the first as a
    // percentage, the second in metres.
    rec.EROZ_ST = 2;
    rec.EROZVAL1 = 30;
    rec.EROZTIP2 = 2;
    rec.EROZVAL2 = 3;
    rec.OSN_SKALA = 5;
    EXPECT_EQ(fill().memo("QRM_SOIL"), "Кафява горска, леко глинеста, слаба ерозия, площна 30%, браздова 3m, върху "
                                       "гранит, лесонепригодност 10%");
}

TEST_F(DescriptionPage, SchemeSitePositionAndSiteType)
{
    setShortStringText(rec.SHEMA, QStringLiteral("2x1"));
    rec.STROEJ = 2;
    rec.PRAVO = 60;
    rec.OBLAST = 2;
    rec.NADM_VIS = 1250;
    rec.IZLOJENIE = 3;
    rec.NAKLON = 25;
    rec.MESTO = 6;
    const TaxOpisTexts page = fill();
    EXPECT_EQ(page.label("QRL_SHEMA"), "2x1, разновъзрастен строеж, правостъбленост 60%");
    // Altitude prints as given in metres and the slope in degrees.
    EXPECT_EQ(page.memo("QRM_POLOJENIE"), "Рило-Родопска подобласт, 1250 м н.в., северно, наклон 25 градуса");
    // The site type prints its name, then its code in parentheses.
    EXPECT_EQ(page.label("QRL_TM"), "Свежо богато   (6)");
}

TEST_F(DescriptionPage, CompositionRows)
{
    // Species in rows 2, 3 and 5 only; rows 2 and 3 share storey 1 and age.
    const struct {
        int row;
        quint16 species;
        quint8 share, storey, origin;
        quint16 age;
        quint16 height;
    } rows[] = {{1, 1, 6, 1, 1, 80, 235}, {2, 2, 4, 1, 5, 80, 0}, {4, 3, 10, 2, 3, 40, 0}};
    for (const auto &r : rows) {
        rec.DRV[r.row] = r.species;
        rec.UCH[r.row] = r.share;
        rec.ETAJ[r.row] = r.storey;
        rec.PR[r.row] = r.origin;
        rec.AGE[r.row] = r.age;
        rec.H[r.row] = r.height;
    }
    rec.ARE[1] = 25;
    rec.PYL[1] = 7;
    rec.V[1] = 210;
    rec.VK[1] = 240;
    rec.VK[2] = 99; // no stock in the row: not printed
    const TaxOpisTexts page = fill();
    ASSERT_EQ(page.rows.size(), 3);
    // The second row shares storey and age with the first. Its age prints as "-", while its height
    // of 0 takes the first row's 23,5 (stored as 235).
    const auto cell = [&page](int row, const char *column) { return page.rows[row].value(QString::fromLatin1(column)); };
    EXPECT_EQ(cell(0, "DV"), "Бял бор");
    EXPECT_EQ(cell(1, "DV"), "Смърч");
    EXPECT_EQ(cell(2, "DV"), "Бук");
    EXPECT_EQ(cell(0, "PR"), "сем");
    EXPECT_EQ(cell(1, "PR"), "-");
    EXPECT_EQ(cell(2, "PR"), "изд");
    EXPECT_EQ(cell(0, "A"), "80 ");
    EXPECT_EQ(cell(1, "A"), "- ");
    EXPECT_EQ(cell(2, "A"), "40 ");
    EXPECT_EQ(cell(0, "H"), "23,5 ");
    EXPECT_EQ(cell(1, "H"), "23,5 ");
    EXPECT_EQ(cell(2, "H"), "- ");
    // ARE and PYL are held in tenths: 25 prints as "2,5" and 7 as "0,7".
    EXPECT_EQ(cell(0, "ARE"), "2,5");
    EXPECT_EQ(cell(1, "ARE"), "-");
    EXPECT_EQ(cell(0, "PYL"), "0,7 ");
    EXPECT_EQ(cell(0, "V"), "210 ");
    EXPECT_EQ(cell(0, "VKLONI"), "240 ");
    EXPECT_EQ(cell(1, "VKLONI"), "- ");
    EXPECT_EQ(cell(0, "POLZ1"), "- ");
    EXPECT_EQ(cell(0, "POVR"), "- ");
    EXPECT_TRUE(page.totalsVisible);
    // The totals hold only printed values. The 99 in the Смърч row, which has no stock, is left
    // out, so VK sums to 240.
    EXPECT_EQ(page.label("QRL_SUM_V"), "210 ");
    EXPECT_EQ(page.label("QRL_SUM_VK"), "240 ");
    EXPECT_EQ(page.label("QRL_SUM_POLZ"), "- ");
    EXPECT_EQ(page.label("QRL_SUM_PYL"), "");
}

TEST_F(DescriptionPage, TotalsRowAndMassDensity)
{
    rec.DRV[0] = 1;
    rec.UCH[0] = 10;
    // A species with a share but no volume keeps the totals row hidden.
    EXPECT_FALSE(fill().totalsVisible);

    rec.VXA[0] = 300;
    rec.MASOVA_PYLNOTA = 85;
    rec.PRC = 20;
    EXPECT_EQ(fill().label("QRL_SUM_PYL"), "");
    // Only with the PrintMasPyln switch does the mass density appear, read in hundredths: 85
    // prints as "0,85".
    PrintMasPyln = true;
    const TaxOpisTexts page = fill();
    EXPECT_TRUE(page.totalsVisible);
    EXPECT_EQ(page.label("QRL_SUM_TEXT"), "Всичко");
    EXPECT_EQ(page.label("QRL_SUM_PYL"), "0,85 ");
    EXPECT_EQ(page.label("QRL_SUM_VHA"), "300 ");
    EXPECT_EQ(page.label("QRL_SUM_PRC"), "20 ");
}

TEST_F(DescriptionPage, CuttingLine)
{
    rec.AREA = 127;
    rec.SECH[0] = 131;
    rec.SECHP[0] = 30;
    rec.SECH[2] = 141;
    rec.SECHP[2] = 20;
    rec.SECHG = 5;
    TaxOpisTexts page = fill();
    // The first cut prints with its area: 30% of 12,7 ha is 3,81, shown as "3,8 ха". The second
    // prints its percentage in parentheses, and SECHG 5 becomes "на 5-та година".
    EXPECT_EQ(page.label("QRL_VS"), "предложение за лесов. намеса:");
    EXPECT_EQ(page.memo("QRM_VS"), "Прореждане 30% (3,8 ха), Пробирка (20%) на 5-та година");
    EXPECT_EQ(fill(QLatin1Char('.')).memo("QRM_VS"), "Прореждане 30% (3.8 ха), Пробирка (20%) на 5-та година");

    // 25% of 1.0 ha is 0.25 ha, printed to the even tenth.
    rec.AREA = 10;
    rec.SECH[2] = 0;
    rec.SECHG = 0;
    rec.SECHP[0] = 25;
    EXPECT_EQ(fill().memo("QRM_VS"), "Прореждане 25% (0,2 ха)");

    // With PrintSechi off, the line shows PRC as the maximum allowed intensity instead of the
    // proposed cuts.
    PrintSechi = false;
    rec.PRC = 15;
    page = fill();
    EXPECT_EQ(page.label("QRL_VS"), "макс. допустима интензивност:");
    EXPECT_EQ(page.memo("QRM_VS"), "15%");
}

TEST_F(DescriptionPage, LoneNoInterventionCutHasNoPercentAndNoAssortments)
{
    rec.VG = 1;
    // Cut 301 on its own prints as "Без намеса" without its 20%. The assortment labels then switch
    // to "по ГСП" with the values from the SortRecs entry.
    rec.SECH[0] = 301;
    rec.SECHP[0] = 20;
    rec.DRV[0] = 1;
    rec.UCH[0] = 10;
    rec.ETAJ[0] = 1;
    rec.POLZ[0] = 50;
    rec.POLZK[0] = 50;
    SortRecs.append({3, 1, {0, 1, 1, 1, 1, 1, 1, 1}, {50, 30, 10, 5, 5, 0}});
    const TaxOpisTexts page = fill();
    EXPECT_EQ(page.memo("QRM_VS"), "Без намеса");
    EXPECT_EQ(page.label("QRL_SORT_VSN"), "по ГСП");
    EXPECT_EQ(page.label("QRL_SORT_STO"), "50");
    EXPECT_EQ(page.label("QRL_SORT_LEJ"), "0");
}

TEST_F(DescriptionPage, DamageLines)
{
    const char *codes[] = {"л3г", "с5г", "з2с", "л1г", "с2с", "л4г", "з9г"};
    for (int i = 0; i < 7; ++i) {
        rec.DRV[i] = 1;
        setDamage(i, codes[i]);
    }
    TaxOpisTexts page = fill();
    EXPECT_EQ(page.label("QRL_POVR"), "повреди:");
    ASSERT_EQ(page.memos.value("QRM_POVR").size(), 1);
    EXPECT_TRUE(page.memo("QRM_POVR").startsWith("л3г = леко повредени, 30%, гъбна  |  с5г = "));
    EXPECT_EQ(page.memo("QRM_POVR").count("  |  "), 6);

    // Seven distinct codes share one memo line with six separators. With six codes, each gets its
    // own line.
    rec.DRV[6] = 0;
    page = fill();
    EXPECT_EQ(page.memos.value("QRM_POVR").size(), 6);

    // The same code in two rows is one line.
    for (int i = 1; i < 6; ++i)
        rec.DRV[i] = 0;
    rec.DRV[1] = 1;
    setDamage(1, "л3г");
    page = fill();
    EXPECT_EQ(page.memos.value("QRM_POVR"), QStringList{"л3г = леко повредени, 30%, гъбна"});

    // After the record is cleared, no row has damage and the caption is empty.
    ClearPodotdelRecord(rec);
    EXPECT_EQ(fill().label("QRL_POVR"), "");
}

TEST_F(DescriptionPage, UnevennessLine)
{
    // The density range is derived from PYL: 0,9 gives "от 0,7 до 1,0" and 0,1 gives "от 0,0 до
    // 0,3". With SKLOP 0 the canopy closure repeats 0,9.
    rec.STROEJ = 2;
    rec.DRV[0] = 1;
    rec.UCH[0] = 10;
    rec.ETAJ[0] = 1;
    rec.PYL[0] = 9;
    EXPECT_EQ(fill().label("QRL_STROEJ"), "пълнота от 0,7 до 1,0, склопеност 0,9");

    rec.PYL[0] = 1;
    rec.SKLOP = 6;
    rec.AGEMIN = 40;
    rec.AGEMAX = 60;
    rec.HMIN = 12;
    rec.HMAX = 0;
    rec.GR_STROEJ = 1;
    EXPECT_EQ(fill().label("QRL_STROEJ"),
              "пълнота от 0,0 до 0,3, възраст от 40 г. до 60 г., склопеност 0,6, групов строеж");

    // An explicit PYLMIN and PYLMAX replace the derived range.
    rec.PYLMIN = 5;
    rec.PYLMAX = 8;
    EXPECT_TRUE(fill().label("QRL_STROEJ").startsWith("пълнота от 0,5 до 0,8, "));
}

TEST_F(DescriptionPage, FutureCompositionAndAfforestation)
{
    rec.BS_DRV[0] = 1;
    rec.BS_UCH[0] = 6;
    rec.BS_B[0] = 2;
    rec.BS_DRV[1] = 3;
    rec.BS_UCH[1] = 4;
    // When only the first row has a site class, it is printed once at the end after a gap. Once
    // both rows have one, each prints in parentheses after its share.
    EXPECT_EQ(fill().memo("QRM_OBS"), "Бял бор 6, Бук 4,     2 бонитет");
    rec.BS_B[1] = 3;
    EXPECT_EQ(fill().memo("QRM_OBS"), "Бял бор 6 (2 бонитет), Бук 4 (3 бонитет)");

    // Afforestation areas are held in tenths of a hectare: 15 prints as "1,5 ха".
    rec.BS_ZALES_ROW[0] = 15;
    rec.BS_ZALES_ROW[1] = 5;
    setShortStringText(rec.SHEMA_ZALES, QStringLiteral("2x2"));
    EXPECT_EQ(fill().memo("QRM_ZAL"), "Бял бор 1,5 ха, Бук 0,5 ха, схема 2x2");
}

TEST_F(DescriptionPage, NotesSwitch)
{
    // The notes mode is Keep by default. PrintNotes makes it Show, and NotesHideWhenNone on top of
    // that makes it Hide.
    EXPECT_EQ(fill().notes, TaxOpisTexts::Notes::Keep);
    PrintNotes = true;
    EXPECT_EQ(fill().notes, TaxOpisTexts::Notes::Show);
    NotesHideWhenNone = true;
    EXPECT_EQ(fill().notes, TaxOpisTexts::Notes::Hide);
}

TEST_F(DescriptionPage, OldSubcompartmentsPropertiesAndNotesFromTheProjectTables)
{
    // Creates the properties, old-subcompartment and notes tables in a temporary folder. The rows
    // below are keyed to compartment 12, subcompartment "а", which matches POD 1.
    TestDir dir;
    ASSERT_TRUE(CreateImotiTable(dir.path()));
    ASSERT_TRUE(CreateOldPodotdTable(dir.path()));
    ASSERT_TRUE(CreatePodotdNotesTable(dir.path()));
    auto addOld = [](const QString &oldPod) {
        DbfRow row = oldPodotdTable().newRow();
        row.setInteger(u"OTD", 12);
        row.setText(u"POD", QStringLiteral("а"));
        row.setInteger(u"OTD_OLD", 7);
        row.setText(u"POD_OLD", oldPod);
        oldPodotdTable().append(row);
    };
    addOld(QStringLiteral("б"));
    DbfRow imot = imotiTable().newRow();
    imot.setInteger(u"OTD", 12);
    imot.setText(u"POD", QStringLiteral("а"));
    imot.setText(u"IMOT_ID", QStringLiteral("02508.12.7"));
    imotiTable().append(imot);
    ASSERT_TRUE(SavePodotdNotes(12, QStringLiteral("а"), {QStringLiteral("първи ред"), QString(),
                                                         QStringLiteral("трети ред"), QString()}));
    rec.OTD = 12;
    rec.POD = 1;

    PrintOldPod = true;
    // A lone old subcompartment keeps its trailing "; ". When properties are added, each part gets
    // its own line, split by "\n\r", and the trailing separator goes.
    EXPECT_EQ(fill().label("QRL_OLDPOD"), "стари подотдели: 7:б; ");
    PrintImoti = true;
    EXPECT_EQ(fill().label("QRL_OLDPOD"), "стари подотдели: 7:б\n\rимоти №: 02508.12.7");
    // Too long for two lines of their own: one line.
    for (int i = 0; i < 30; ++i)
        addOld(QStringLiteral("в"));
    EXPECT_TRUE(fill().label("QRL_OLDPOD").endsWith("; имоти №: 02508.12.7"));

    PrintNotes = true;
    // Empty note lines are dropped. NotesRowsJoin joins the rest with "; " into one line.
    EXPECT_EQ(fill().memos.value("QRM_INFO"), (QStringList{"първи ред", "трети ред"}));
    NotesRowsJoin = true;
    EXPECT_EQ(fill().memos.value("QRM_INFO"), QStringList{"първи ред; трети ред"});
    CloseImotiTable();
    CloseOldPodotdTable();
    ClosePodotdNotesTable();
}

TEST_F(DescriptionPage, ColumnUnitWords)
{
    const TaxOpisTexts page = fill();
    // The column unit captions are fixed words, present even for a blank record.
    EXPECT_EQ(page.label("QRLabel28"), "м");
    EXPECT_EQ(page.label("QRLabel26"), "см");
    EXPECT_EQ(page.label("QRLabel25"), "на 1 ха");
    EXPECT_EQ(page.label("QRLabel18"), "запас - куб.м");
    EXPECT_EQ(page.label("QRLabel19"), "ползване - куб.м");
}

TEST_F(DescriptionPage, FillWritesTheSharedPage)
{
    TfrmReportTaxOpis form;
    rec.OTD = 12;
    rec.POD = 1;
    rec.DRV[0] = 1;
    rec.DRV[3] = 2;
    rec.V[0] = 100;
    // FillTaxOpis returns nothing, and its results are read back from `form`. Two species rows
    // give two RxMemSS rows, and V[0] enables the summary band.
    FillTaxOpis(rec, kTitle, false);
    EXPECT_EQ(form.QRepTax.title, "0001200001");
    EXPECT_EQ(form.control("QRLPodotd")->caption, "12     а");
    ASSERT_EQ(form.RxMemSS.count(), 2);
    EXPECT_EQ(form.RxMemSS.value(1, "DV"), "Смърч");
    EXPECT_TRUE(form.band(ReportBandKind::Summary).enabled);
    EXPECT_FALSE(form.control("QRLabelCompany")->enabled);

    rec.V[0] = 0;
    FillTaxOpis(rec, kTitle, false);
    EXPECT_FALSE(form.band(ReportBandKind::Summary).enabled);
}

} // namespace
