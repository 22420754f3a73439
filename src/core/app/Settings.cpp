/*
 * Reads and writes the options kept in "settings.ini": the branch mode and auto-load flag, the
 * colours, and the unique-value filter flags, each group under its own section. colorKeys and
 * filterUniqueKeys pair each key name with its option variable, so readAppSettings and
 * writeAppSettings walk the same lists in the same order. SaveAppSettings loads the existing file
 * before writing the program's keys into it and saving.
 */
#include "core/app/Settings.h"

#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "platform/IniFile.h"

#include <QFileInfo>

namespace {

const QString kSettingsSection = QStringLiteral("Настройки");
const QString kColorsSection = QStringLiteral("Цветове");
const QString kFilterSection = QStringLiteral("Филтри с уникални стойности");
const QString kKloniKey = QStringLiteral("клони");
const QString kAutoLoadKey = QStringLiteral("автоматично зареждане на последния проект");
const QString kFilterActiveKey = QStringLiteral("активен");

// One colour key, its variable and the value a missing key reads as.
struct ColorKey {
    QString key;
    // Points at the option global itself, so reading a key writes the option directly.
    BgrColor *variable;
    BgrColor defaultValue;
};

// In the order the keys are read and written.
QList<ColorKey> colorKeys()
{
    QList<ColorKey> keys;
    // Storeys 0..11 map to array indices 1..12, leaving index 0 for the overstorey keys below; for
    // example, "етаж 3 фон" reads into BgColors[4].
    for (int storey = 0; storey <= 11; ++storey) {
        keys.append({QStringLiteral("етаж %1 фон").arg(storey), &BgColors[storey + 1], DefaultBgColors[storey + 1]});
        keys.append({QStringLiteral("етаж %1 текст").arg(storey), &TextColors[storey + 1],
                     DefaultTextColors[storey + 1]});
    }
    keys.append({QStringLiteral("надлесни фон"), &BgColors[0], DefaultBgColors[0]});
    keys.append({QStringLiteral("надлесни текст"), &TextColors[0], DefaultTextColors[0]});
    keys.append({QStringLiteral("грешка фон"), &ErrorBgColor, kDefaultErrorBgColor});
    keys.append({QStringLiteral("грешка текст"), &ErrorTextColor, kDefaultErrorTextColor});
    keys.append({QStringLiteral("запас ха ръчно"), &ZapasManualXaColor, kDefaultZapasManualXaColor});
    keys.append({QStringLiteral("запас ръчно"), &ZapasManualColor, kDefaultZapasManualColor});
    keys.append({QStringLiteral("запас масова пълнота"), &ZapasMassDensityColor, kDefaultZapasMassDensityColor});
    return keys;
}

} // namespace

const QStringList &filterUniqueKeys()
{
    // Fourteen keys for criteria 1..14; the territories flag, criterion 15, has no key, so it is
    // neither read nor written and keeps its start value.
    static const QStringList keys = {
        QStringLiteral("стопански клас"), QStringLiteral("вид подотдел"), QStringLiteral("вид гори"),
        QStringLiteral("собственост"),    QStringLiteral("гту"),          QStringLiteral("месторастене"),
        QStringLiteral("натура"),         QStringLiteral("изложение"),    QStringLiteral("почва"),
        QStringLiteral("основна скала"),  QStringLiteral("влага"),        QStringLiteral("дълбочина"),
        QStringLiteral("подпояс"),        QStringLiteral("местообитание"),
    };
    return keys;
}

void SetDefaultStoreyColors()
{
    BgColors = DefaultBgColors;
    TextColors = DefaultTextColors;
}

void SetDefaultColors()
{
    // Resets every colour option that "settings.ini" can hold, and PolzvColor as well; the fixed
    // form colours are constants and are left alone.
    SetDefaultStoreyColors();
    ZapasMassDensityColor = kDefaultZapasMassDensityColor;
    ZapasManualXaColor = kDefaultZapasManualXaColor;
    ZapasManualColor = kDefaultZapasManualColor;
    PolzvColor = 0;
    ErrorBgColor = kDefaultErrorBgColor;
    ErrorTextColor = kDefaultErrorTextColor;
}

void readAppSettings(const IniFile &ini)
{
    // A file value other than 1 or 2 is ignored, and the current mode is kept.
    const int kloni = ini.readInteger(kSettingsSection, kKloniKey, KloniMode);
    if (kloni == 1 || kloni == 2)
        KloniMode = kloni;
    // Unlike the filter flags, a missing auto-load key reads as 0, not as the current value.
    AutoLoadLastProject = ini.readInteger(kSettingsSection, kAutoLoadKey, 0);
    for (const ColorKey &c : colorKeys())
        *c.variable = ini.readInteger(kColorsSection, c.key, c.defaultValue);
    FilterUniqueActive = ini.readInteger(kFilterSection, kFilterActiveKey, FilterUniqueActive);
    const QStringList &keys = filterUniqueKeys();
    for (int i = 0; i < keys.size(); ++i)
        FilterUnique[i + 1] = ini.readInteger(kFilterSection, keys[i], FilterUnique[i + 1]);
}

void writeAppSettings(IniFile &ini)
{
    ini.writeInteger(kSettingsSection, kKloniKey, KloniMode);
    ini.writeInteger(kSettingsSection, kAutoLoadKey, AutoLoadLastProject);
    for (const ColorKey &c : colorKeys())
        ini.writeInteger(kColorsSection, c.key, *c.variable);
    ini.writeInteger(kFilterSection, kFilterActiveKey, FilterUniqueActive);
    const QStringList &keys = filterUniqueKeys();
    for (int i = 0; i < keys.size(); ++i)
        ini.writeInteger(kFilterSection, keys[i], FilterUnique[i + 1]);
}

void LoadAppSettings(const QString &path)
{
    IniFile ini(path);
    readAppSettings(ini);
}

bool SaveAppSettings(const QString &path)
{
    IniFile ini;
    // Loading separately from setting the path lets the load result be checked below.
    ini.setPath(path);
    // Rewriting a file that exists but cannot be read would drop the sections of the
    // rest of the program.
    if (!ini.load() && QFileInfo::exists(path)) {
        showError(QStringLiteral("Неможе да бъде отворен файл ") + path, QStringLiteral("Настройки"));
        return false;
    }
    // Only the keys this program owns are written into the loaded contents.
    writeAppSettings(ini);
    QString error;
    if (ini.save(&error))
        return true;
    // A failed save shows the writer's error text under the settings caption and answers false.
    showError(error, QStringLiteral("Настройки"));
    return false;
}
