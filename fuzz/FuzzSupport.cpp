/*
 * Gives every fuzz target one scratch folder, writes each input there under a fixed name, and
 * empties the message recorders.
 */
#include "FuzzSupport.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"

#include <QFile>
#include <QTemporaryDir>

namespace fuzz {

QString scratchDir()
{
    // Created on the first call and kept as a function static, so all inputs of a run share one
    // folder.
    static QTemporaryDir dir;
    return dir.path();
}

QString writeInput(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

void forgetMessages()
{
    recordedMessages().clear();
    memoryMessageLog().clear();
}

} // namespace fuzz
