// The sample grazing ban tables that the build writes into the program folder load, and
// every code they ban is a code of the sample nomenclature.

#include "core/nomenclature/MainNomenclature.h"
#include "derivations/grazing/Grazing.h"

#include <QDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(SampleBanTables, LoadAndNameCodesOfTheirGroups)
{
    ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR)));
    const struct {
        const char *file;
        const char *group;
    } tables[] = {{"pashavs.dbf", "vs"}, {"pashasp.dbf", "nzn"}, {"pashams.dbf", "mesto"}};
    for (const auto &t : tables) {
        SCOPED_TRACE(t.file);
        QHash<int, bool> bans;
        QString error;
        ASSERT_TRUE(loadGrazingBanTable(QDir(QStringLiteral(QTA_PROGRAM_DIR)).filePath(QString::fromUtf8(t.file)), bans,
                                        error))
            << error.toStdString();
        EXPECT_TRUE(std::any_of(bans.begin(), bans.end(), [](bool ban) { return ban; }));
        EXPECT_TRUE(std::any_of(bans.begin(), bans.end(), [](bool ban) { return !ban; }));
        for (auto it = bans.begin(); it != bans.end(); ++it) {
            const QString group = QString::fromUtf8(t.group);
            EXPECT_TRUE(std::any_of(NameRecs.begin(), NameRecs.end(),
                                    [&](const TNameRec &r) { return r.TIP == group && r.CODE == it.key(); }))
                << it.key();
        }
    }
}

} // namespace
