#include "platform/SaveFileName.h"

#include <gtest/gtest.h>

// The name a save writes, for each way a save completes the name its dialog answered.
TEST(SaveFileName, CompletesTheAnsweredNameByTheSavesRule)
{
    using R = SaveExtension;
    const QStringList offered{QStringLiteral("xls"), QStringLiteral("doc"), QStringLiteral("csv")};
    const struct {
        R rule;
        const char *typed;
        int chosen;
        const char *path;
        int filter;
    } cases[] = {
        // A typed extension of an offered format chooses it, in any letter case; any other
        // name gets the chosen filter's extension.
        {R::TypedChoosesFilter, "/d/r.csv", 0, "/d/r.csv", 2},
        {R::TypedChoosesFilter, "/d/R.CSV", 0, "/d/R.CSV", 2},
        {R::TypedChoosesFilter, "/d/r.doc", 2, "/d/r.doc", 1},
        {R::TypedChoosesFilter, "/d/r.xls", 1, "/d/r.xls", 0},
        {R::TypedChoosesFilter, "/d/r", 1, "/d/r.doc", 1},
        {R::TypedChoosesFilter, "/d/r", 0, "/d/r.xls", 0},
        {R::TypedChoosesFilter, "/d/r.txt", 2, "/d/r.txt.csv", 2},
        {R::TypedChoosesFilter, "/d/v1.2/r", 0, "/d/v1.2/r.xls", 0},
        // Only the chosen filter's extension, exactly, keeps the name.
        {R::AppendUnlessExact, "/d/r.xls", 0, "/d/r.xls", 0},
        {R::AppendUnlessExact, "/d/r.XLS", 0, "/d/r.XLS.xls", 0},
        {R::AppendUnlessExact, "/d/r.xls", 1, "/d/r.xls.doc", 1},
        {R::AppendUnlessExact, "/d/r", 1, "/d/r.doc", 1},
        {R::AppendUnlessExact, "/d/v1.2/r", 0, "/d/v1.2/r.xls", 0},
        // In any letter case.
        {R::AppendUnlessAnyCase, "/d/r.XLS", 0, "/d/r.XLS", 0},
        {R::AppendUnlessAnyCase, "/d/r.doc", 0, "/d/r.doc.xls", 0},
        {R::AppendUnlessAnyCase, "/d/r", 1, "/d/r.doc", 1},
        // Any extension keeps the name.
        {R::AppendWhenNone, "/d/r", 2, "/d/r.csv", 2},
        {R::AppendWhenNone, "/d/r.txt", 2, "/d/r.txt", 2},
        {R::AppendWhenNone, "/d/v1.2/r", 2, "/d/v1.2/r.csv", 2},
    };
    for (const auto &c : cases) {
        const SaveFileTarget target = completedSaveName(QString::fromUtf8(c.typed), offered, c.chosen, c.rule);
        EXPECT_EQ(target.path, QString::fromUtf8(c.path)) << c.typed << " rule " << int(c.rule);
        EXPECT_EQ(target.filter, c.filter) << c.typed << " rule " << int(c.rule);
    }
}
