// ".ini" files: reading, writing one key, and saving with every other byte kept.
#include "FuzzSupport.h"

#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeInput(QStringLiteral("settings.ini"), data, size);
    IniFile ini(path);
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            (void)ini.readString(section, key);
            (void)ini.readInteger(section, key, 0);
            (void)ini.readFloat(section, key, 0);
        }
    }
    ini.writeString(QStringLiteral("Информация"), QStringLiteral("достъп"), QStringLiteral("01.01.2026 10:00:00"));
    ini.deleteKey(QStringLiteral("Проекти"), QStringLiteral("p1"));
    ini.save();
    IniFile again(path);
    if (again.readString(QStringLiteral("Информация"), QStringLiteral("достъп"))
        != QStringLiteral("01.01.2026 10:00:00"))
        __builtin_trap(); // a written key must read back
    return 0;
}
