#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a scratch folder that lives as long as the process,
// the input written to a file there, and the recorders emptied between inputs so that
// memory does not grow over a long run.
namespace fuzz {

QString scratchDir();
QString writeInput(const QString &name, const uint8_t *data, size_t size);
void forgetMessages();

} // namespace fuzz
