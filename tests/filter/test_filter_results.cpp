/*
 * Builds a store of seven hand-made records and runs the marked ones through CollectMarkedRecords.
 * It feeds that one shared result into a detailed model and a grouped model, then checks the
 * cells, footers and sums each model shows. The fixture's SetUp must fill FilterRecs and
 * FilterKlups side by side before the result is collected, since both models read records back
 * through the store. Later tests show that the models keep their row count when the store is
 * emptied, that a search opens and closes its progress window, and that grouped name lists are cut
 * at a fixed length.
 */
#include "filter/FilterSearch.h"
#include "filter/FilterStore.h"
#include "filter/forms/FilterResultModel.h"

#include "core/app/ProgressAndLog.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/AreaText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One record to put into the store; stockPerRow is copied into every V and VK slot of that record.
struct Hit {
    uint16_t otd;
    const char16_t *name;
    uint16_t area;
    uint16_t stockPerRow; // every one of the eleven V
    uint16_t use;         // POLZ of row 1
    bool marked;
};

// Compartment 3 holds a record out of the store's order, as a file whose records name
// another compartment would put it; 6 holds a record without area or stock.
const Hit kStore[] = {
    {3, u"а", 15, 65535, 7, true},  {3, u"б", 0, 0, 0, true},      {4, u"а", 20, 1, 0, false},
    {6, u"1-1", 9999, 0, 0, true},  {6, u"в", 0, 0, 0, true},      {3, u"в", 1, 2, 65535, true},
    {5, u"г1", 65535, 10, 0, true},
};

// The texts of the five checked cells of one shown row, as the model's data() returns them.
struct ResultRow {
    QString otd, name, area, stock, use;
};

class FilterResultsTest : public ::testing::Test {
protected:
    // Turns each Hit into a TPodotdelRec in kStore order, so FilterRecs index i is kStore[i].
    void SetUp() override
    {
        // The name table has to exist before any name can be turned into a code below.
        ASSERT_TRUE(BuildPodotdelNames());
        for (const Hit &hit : kStore) {
            TPodotdelRec r{};
            r.OTD = hit.otd;
            r.POD = PodotdelNameToCode(QString::fromUtf16(hit.name));
            // A zero code means the name was not found; the name is streamed so the failing Hit
            // can be seen.
            ASSERT_NE(r.POD, 0) << QString::fromUtf16(hit.name).toStdString();
            r.AREA = hit.area;
            // V and VK get the same value, so the ZAPAS and ZAPAS_K totals come out equal.
            for (int i = 0; i < kCompositionRows; ++i) {
                r.V[i] = hit.stockPerRow;
                r.VK[i] = hit.stockPerRow;
            }
            // Only the first POLZ slot is set, so each record adds exactly its use value to the
            // POLZVANE sums.
            r.POLZ[0] = hit.use;
            r.MARK = hit.marked ? 1 : 0;
            store.FilterRecs.push_back(r);
            // FilterKlups gets one entry per record at the same index, with its other two fields
            // zero.
            store.FilterKlups.push_back({r.OTD, r.POD, 0, 0});
        }
        ProgressSink silent;
        // Only marked records are collected, so the unmarked {4, "а"} is left out and six hits
        // remain. Both models share this one result.
        auto result = std::make_shared<const FilterResult>(CollectMarkedRecords(store, silent));
        detailed.setResult(&store, result);
        grouped.setResult(&store, result);
    }

    // Reads every row of a model through data(), so the texts are checked as a view would show
    // them.
    static std::vector<ResultRow> shown(const FilterResultModel &model)
    {
        std::vector<ResultRow> rows;
        auto cell = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
        for (int row = 0; row < model.rowCount(); ++row)
            rows.push_back({cell(row, FilterResultModel::OTD), cell(row, FilterResultModel::POD),
                            cell(row, FilterResultModel::AREA), cell(row, FilterResultModel::ZAPAS),
                            cell(row, FilterResultModel::POLZVANE)});
        return rows;
    }

    static void expectRows(const std::vector<ResultRow> &got, const std::vector<ResultRow> &expected)
    {
        // A size mismatch stops here, before the loop indexes past either vector; each check
        // streams the row index.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].otd, expected[i].otd) << i;
            EXPECT_EQ(got[i].name, expected[i].name) << i;
            EXPECT_EQ(got[i].area, expected[i].area) << i;
            EXPECT_EQ(got[i].stock, expected[i].stock) << i;
            EXPECT_EQ(got[i].use, expected[i].use) << i;
        }
    }

    TFilterStore store;
    // false makes the one-row-per-hit model and true the one-row-per-compartment model.
    FilterResultModel detailed{false};
    FilterResultModel grouped{true};
};

// Stock is eleven times stockPerRow: 11 x 65535 = 720885 for 3а, 11 x 2 = 22 for 3в and 11 x 10 =
// 110 for г1; г1's use of 0 shows as empty.
TEST_F(FilterResultsTest, DetailedRowsShowTheHitsInStoreOrderWithEmptyZeros)
{
    // 11 x 65535 m³ is past 16 bits; zeros show as empty cells.
    expectRows(shown(detailed), {
                                    {u"3"_s, u"а"_s, formatTenths(15), u"720885"_s, u"7"_s},
                                    {u"3"_s, u"б"_s, QString(), QString(), QString()},
                                    {u"6"_s, u"1-1"_s, formatTenths(9999), QString(), QString()},
                                    {u"6"_s, u"в"_s, QString(), QString(), QString()},
                                    {u"3"_s, u"в"_s, formatTenths(1), u"22"_s, u"65535"_s},
                                    {u"5"_s, u"г1"_s, formatTenths(65535), u"110"_s, QString()},
                                });
}

TEST_F(FilterResultsTest, GroupedRowsGatherACompartmentsHitsInAscendingOrderWithZerosShown)
{
    // Compartment 3 sums а, б and в: area 15 + 0 + 1 = 16, stock 720885 + 0 + 22 = 720907, use 7 +
    // 65535 = 65542. Its в is listed with the rest though it comes after compartment 6 in the
    // store.
    expectRows(shown(grouped), {
                                   {u"3"_s, u"а, б, в"_s, formatTenths(16), u"720907"_s, u"65542"_s},
                                   {u"5"_s, u"г1"_s, formatTenths(65535), u"110"_s, u"0"_s},
                                   {u"6"_s, u"1-1, в"_s, formatTenths(9999), u"0"_s, u"0"_s},
                               });
}

TEST_F(FilterResultsTest, FooterAndAreaTotalsSumEveryHit)
{
    // Both views total the same hits: stock 720885 + 22 + 110 = 721017 and use 7 + 65535 = 65542.
    for (const FilterResultModel *model : {&detailed, &grouped}) {
        EXPECT_EQ(model->footerText(FilterResultModel::POD), u"Общо"_s);
        EXPECT_EQ(model->footerText(FilterResultModel::ZAPAS), u"721017"_s);
        EXPECT_EQ(model->footerText(FilterResultModel::POLZVANE), u"65542"_s);
        EXPECT_EQ(model->footerText(FilterResultModel::ZAPAS_K), u"721017"_s);
    }
    // Row 0 of the detailed view is 3а, whose eleven VK slots of 65535 add to 720885.
    EXPECT_EQ(detailed.rowSums(0).ZAPAS_K, 720885);
}

TEST_F(FilterResultsTest, AnEmptiedStoreShowsEmptyCellsNotStaleRecords)
{
    // The records go while the models keep their result, so the row count still comes from the
    // result's six hits but the cells read empty.
    store.clearRecords();
    ASSERT_EQ(detailed.rowCount(), 6);
    EXPECT_EQ(detailed.data(detailed.index(0, FilterResultModel::POD)).toString(), QString());
    EXPECT_EQ(grouped.data(grouped.index(0, FilterResultModel::POD)).toString(), QString());
    // clear() drops the result itself: no rows, and the stock footer sums nothing to "0".
    detailed.clear();
    EXPECT_EQ(detailed.rowCount(), 0);
    EXPECT_EQ(detailed.footerText(FilterResultModel::ZAPAS), u"0"_s);
}

// Keeps the last start text and counts how often the window is shown and closed.
class ProgressRecorder : public ProgressSink {
public:
    void start(const QString &text, const QString &, int) override { message = text; }
    void showWindow() override { ++shown; }
    void closeWindow() override { ++closed; }
    QString message;
    int shown = 0;
    int closed = 0;
};

TEST_F(FilterResultsTest, ASearchShowsItsProgressWindowHoweverShort)
{
    ProgressRecorder progress;
    // Default criteria with MarkNone match every record, marked or not, so all seven Hits come
    // back.
    const FilterResult result = RunFilterSearch(store, TFilterCriteria(), MarkNone, false, progress);
    EXPECT_EQ(result.hits.size(), std::size(kStore));
    EXPECT_EQ(progress.message, u"Моля изчакайте, данните се филтрират..."_s);
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.closed, 1);
}

// The grouped view keeps the first 600 characters of a compartment's names.
TEST(FilterResultGroups, NamesAreCutAtTheirLength)
{
    ASSERT_TRUE(BuildPodotdelNames());
    const QString name = u"а1"_s;
    // 150 names fit at 598 characters; a 151st would bring the text to 602 and is cut.
    for (const int names : {150, 151}) {
        TFilterStore store;
        TPodotdelRec r{};
        // Every copy has the same OTD, so all of them fall into one grouped row.
        r.OTD = 9999;
        r.POD = PodotdelNameToCode(name);
        r.MARK = 1;
        // Each name takes its two letters and ", ": 150 names make 598 characters.
        for (int i = 0; i < names; ++i) {
            store.FilterRecs.push_back(r);
            store.FilterKlups.push_back({r.OTD, r.POD, 0, 0});
        }
        ProgressSink silent;
        FilterResultModel grouped(true);
        grouped.setResult(&store, std::make_shared<const FilterResult>(CollectMarkedRecords(store, silent)));
        ASSERT_EQ(grouped.rowCount(), 1);
        const QString shown = grouped.rowName(0);
        EXPECT_EQ(shown.size(), names == 150 ? 598 : FilterResultModel::kGroupNamesLength) << names;
        EXPECT_TRUE(shown.startsWith(u"а1, а1"_s));
        // The cut text is 150 repeats of "а1, ", so it ends with the separator rather than a name.
        EXPECT_EQ(shown.endsWith(u"а1"_s), names == 150);
    }
}

} // namespace
