// The table layer's script (tests/support/TableScript.h) with its choices taken from the
// input: the program's look-ups, saves and removals among another program's changes of the
// file, each answer held against a plain reading of the states the file went through. A
// wrong answer or write aborts with what went wrong. The pauses past the two seconds a
// stamp takes to settle, and the writes standing still for seconds, are the seeded test's.
#include "FuzzSupport.h"

#include "support/TableScript.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const tablescript::Machine machine = tablescript::probeMachine(fuzz::scratchDir(), QString());
    tablescript::Choices choices(data, size);
    const tablescript::Setting setting = tablescript::drawSetting(choices, machine);
    tablescript::Limits limits;
    limits.steps = 24;
    limits.longWaits = false;
    const QStringList failures = tablescript::runEpisode(setting, choices, machine, limits);
    fuzz::forgetMessages();
    if (!failures.isEmpty()) {
        std::fprintf(stderr, "%s:\n%s\n", setting.name().c_str(), qPrintable(failures.join(u'\n')));
        std::abort();
    }
    return 0;
}
