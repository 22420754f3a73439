// The land-area names CSV (number, EKATTE code, settlement) imported into "zemname.dbf".
#include "FuzzSupport.h"

#include "core/land/LandAreas.h"
#include "core/land/LandNamesImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeInput(QStringLiteral("names.csv"), data, size);
    // A fresh land-area table for each input keeps the table from growing over a run.
    CloseZemTable();
    CreateZemTable(fuzz::scratchDir());
    Input_ZemNames_fromCSV(path);
    fuzz::forgetMessages();
    return 0;
}
