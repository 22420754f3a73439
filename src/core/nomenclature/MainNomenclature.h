#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The main nomenclature "names.dbf": one entry per row, texts cut to their widths.
struct TNameRec {
    QString TIP;   // at most 8 characters
    quint16 CODE = 0;
    QString ENT1;  // at most 8
    QString ENT2;  // at most 8
    QString EKRAN; // at most 16
    QString PRINT; // at most 128
    std::array<qint16, 10> P{}; // P[0] is P1
};

struct TNameGroup {
    QString TIP;
    QString title;
};

inline constexpr int kNameGroupCount = 52;
inline constexpr int kTipWidth = 8;
inline constexpr int kEntWidth = 8;
inline constexpr int kEkranWidth = 16;
inline constexpr int kPrintWidth = 128;

// Entries in table order; search and derivations walk it directly.
extern QList<TNameRec> NameRecs;
// Indexed 1..52 (index 0 unused); the index is the Tag of a coded control.
extern std::array<TNameGroup, kNameGroupCount + 1> NameGroups;
// The folder of the nomenclature tables, with a trailing separator.
extern QString NamesDir;

// Indexed 1..2 by ZapasBonitetStandard.
extern const std::array<QString, 3> ZapasBonitetTexts;

// The 123 species codes in the order the species combo boxes list them.
extern const std::array<quint16, 123> SpeciesComboOrder;

// The program folder, with a trailing separator: where the nomenclature tables lie.
QString programTablesDir();
// A folder with a trailing separator; empty means the program folder.
QString tablesDirOrProgram(const QString &folder);

class DbfTable;

// Opens a nomenclature table read-only; a missing file is reported with "Липсва файл ",
// one that cannot be read with "Неможе да бъде отворен файл ", each with the full path.
bool openNomenclatureTable(DbfTable &table, const QString &path);
// Says that an open nomenclature table cannot be used, with its path and the reason.
void showUnusableTable(const DbfTable &table, const QString &reason);
// The reason for a record that cannot be read (0-based index).
QString unreadableRecordReason(int record);

// Loads "names.dbf" of the folder (the program folder when empty). Reports a missing
// or unreadable file with a message and answers false.
bool LoadNames(const QString &folder = QString());
// Fills NameGroups with the fixed 52 groups.
void FillNameGroups();

// Group "vs" also holds entries that are no cut kinds: the cut kinds have codes above this,
// and only they are taken where a look-up asks for cut kinds.
inline constexpr quint16 kLastVsCodeBeforeCutKinds = 100;

QString NameCodeToEkran(const QString &tip, quint16 code);
QString NameCodeToEnt2(const QString &tip, quint16 code);
QString NameCodeToPrint(const QString &tip, quint16 code);
qint16 GetNameParam(const QString &tip, quint16 code, int n);
quint16 FindNameCode(const QString &tip, const QString &text);
quint16 FindNameCode2(const QString &tip, const QString &text);
quint16 NameTextToCode(const QString &tip, const QString &text);
quint16 NameTextToCode2(const QString &tip, const QString &text);
QString NameTextToPrint(const QString &tip, const QString &text);
QString NormalizeNameEntry(const QString &tip, const QString &text);
QString NormalizeNameEntry2(const QString &tip, const QString &text);
quint16 NamePrintToCode(const QString &tip, const QString &text);
quint16 GetMaxNameCode(const QString &tip);
QString GetDamagePrint(const QString &text);
quint8 GetDamageCode(const QString &text);
// The same, telling an entry whose code has the low byte 0 from no entry at all.
std::optional<quint8> FindDamageCode(const QString &text);
QString GetFunctionCategoryName(quint16 purpose);
bool IsSpeciesAllowedForOrigin(quint16 species, quint16 origin);

// The items a combo box of the group lists: "-", then (for "dv" in species order)
// the fixed species, then every other PRINT text not yet listed.
QStringList NameComboItems(const QString &tip, bool speciesOrder);

// The filter on CODE that the nomenclature help applies for an allowed-values list;
// the help evaluates it with CodeFilterAccepts, never by parsing it.
struct CodeFilter {
    enum class Kind { AllPositive, None, Listed };
    Kind kind = Kind::AllPositive;
    QList<int> codes;

    QString text() const;
    bool accepts(int code) const;
};
CodeFilter BuildCodeFilter(const QString &list);

// KloniMode takes 1 or 2; any other value sets 1.
void SetKloniMode(quint8 value);
