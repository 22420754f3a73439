// ARE files (MIK text of compartment and subcompartment per land area): loading into the
// staging table and its check.
#include "FuzzSupport.h"

#include "core/land/LandImportStaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeInput(QStringLiteral("zem.are"), data, size);
    ZemStaging staging(ZemStaging::Source::Are);
    staging.loadAreFiles(fuzz::scratchDir(), {path});
    staging.check();
    fuzz::forgetMessages();
    return 0;
}
