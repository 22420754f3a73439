/*
 * Builds the fixed list of 22893 subcompartment names into process-wide storage, with a hash from
 * each name to its code, and maps names, codes and sort keys through it. BuildPodotdelNames must
 * run before any look-up; until then, or after FreePodotdelNames or a failed build, names map to 0
 * and codes to "-".
 */
#include "core/record/SubcompartmentNames.h"

#include <QHash>

const QString kPodotdelLetters = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюя");

bool IsPodotdelKeyLetter(QChar c)
{
    return (c >= u'а' && c <= u'ъ') || c == u'ю' || c == u'я';
}

namespace {

// The numeric block starts after 1 + 32 + 3 * 32 + 99 * 32 = 3297 entries and holds 99 + 99 * 99
// names, ending at 13196; shifted by 23000 it lands at 26297..36196, above every other code and
// still within 16 bits.
constexpr uint16_t kFirstNumericCode = 3297;
constexpr uint16_t kLastNumericCode = 13196;
constexpr uint16_t kNumericKeyShift = 23000;

struct NameList {
    QStringList names;
    QHash<QString, uint16_t> codes; // name -> first code with that name
};

NameList &nameList()
{
    static NameList list;
    return list;
}

QStringList buildNames()
{
    QStringList names;
    names.reserve(kPodotdelNameCount);
    const auto number = [](int n) { return QString::number(n); };
    names.append(QString());
    for (QChar letter : kPodotdelLetters)
        names.append(QString(letter));
    for (int digit = 1; digit <= 3; ++digit)
        for (QChar letter : kPodotdelLetters)
            names.append(letter + number(digit));
    for (int n = 1; n <= 99; ++n)
        for (QChar letter : kPodotdelLetters)
            names.append(letter + QLatin1Char('-') + number(n));
    for (int n = 1; n <= 99; ++n)
        names.append(number(n));
    for (int i = 1; i <= 99; ++i)
        for (int j = 1; j <= 99; ++j)
            names.append(number(i) + QLatin1Char('-') + number(j));
    for (int digit = 4; digit <= 9; ++digit)
        for (QChar letter : kPodotdelLetters)
            names.append(letter + number(digit));
    for (QChar letter : kPodotdelLetters)
        for (int digit = 1; digit <= 3; ++digit)
            for (int n = 1; n <= 99; ++n)
                names.append(letter + number(digit) + QLatin1Char('-') + number(n));
    return names;
}

} // namespace

bool BuildPodotdelNames()
{
    NameList &list = nameList();
    list.names = buildNames();
    list.codes.clear();
    // A list of the wrong length would shift every code, so it is discarded and the build reports
    // failure.
    if (list.names.size() != kPodotdelNameCount) {
        list.names.clear();
        return false;
    }
    list.codes.reserve(kPodotdelNameCount);
    // Code 0, the empty name, is what a failed look-up answers anyway.
    for (int code = kPodotdelNameCount - 1; code >= 1; --code)
        list.codes.insert(list.names[code], uint16_t(code));
    return true;
}

void FreePodotdelNames()
{
    nameList().names.clear();
    nameList().codes.clear();
}

const QStringList &PodotdelNames()
{
    return nameList().names;
}

uint16_t PodotdelNameToCode(const QString &name)
{
    return nameList().codes.value(name, 0);
}

QString PodotdelCodeToName(uint16_t code)
{
    const QStringList &names = nameList().names;
    if (code == 0 || code >= names.size())
        return QStringLiteral("-");
    return names[code];
}

bool IsNumericPodotdelCode(uint16_t code)
{
    return code >= kFirstNumericCode && code <= kLastNumericCode;
}

uint16_t PodotdelCodeToSortKey(uint16_t code)
{
    if (IsNumericPodotdelCode(code))
        return uint16_t(code + kNumericKeyShift);
    return code;
}

uint16_t PodotdelNameToSortKey(const QString &name)
{
    return PodotdelCodeToSortKey(PodotdelNameToCode(name));
}
