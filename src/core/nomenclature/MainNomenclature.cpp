/*
 * Loads "names.dbf" into a global list of entries (group, code, short texts, screen and print
 * texts, ten parameters). It also fills the numbered group titles and answers look-ups over that
 * list. Every look-up is a linear scan in table order where the first match wins. Look-ups before
 * a successful LoadNames find nothing and answer their empty or zero value. Helpers for opening
 * any nomenclature table and for reporting it as unusable are shared with other loaders. A code
 * filter built from a user's list gives both a query text and an in-memory test.
 */
#include "core/nomenclature/MainNomenclature.h"

#include "core/app/Options.h"
#include "core/app/ProgramFolder.h"
#include "core/app/UserMessages.h"
#include "platform/DbfTable.h"
#include "platform/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Live rows of "names.dbf" in table order, filled only by LoadNames.
QList<TNameRec> NameRecs;
// Index 0 is not filled; FillNameGroups fills 1..kNameGroupCount from kGroups in order.
std::array<TNameGroup, kNameGroupCount + 1> NameGroups;
// Set by every LoadNames call, even one that fails, always ending in a slash.
QString NamesDir;

// Index 0 is an empty text.
const std::array<QString, 3> ZapasBonitetTexts = {
    QString(),
    QStringLiteral("Запас и бонитет: Стандартен"),
    QStringLiteral("Запас и бонитет: Дъб по Недялков"),
};

// With species order asked for, these "dv" codes are listed first in this order; entries not among
// them follow in table order.
const std::array<quint16, 123> SpeciesComboOrder = {
    41, 1, 5, 31, 7, 48, 4, 34, 9, 43, 8, 173, 170, 35, 2, 52, 3, 6, 50, 10, 55, 27, 119,
    132, 134, 15, 24, 58, 18, 11, 59, 66, 83, 146, 111, 73, 65, 17, 74, 75, 60, 97, 76, 98,
    82, 114, 172, 13, 86, 63, 289, 115, 29, 87, 47, 89, 88, 93, 78, 28, 94, 95, 14, 20, 79,
    101, 102, 25, 26, 105, 288, 147, 84, 61, 90, 201, 120, 62, 91, 121, 148, 175, 108, 99,
    21, 131, 135, 122, 136, 140, 141, 142, 143, 123, 124, 125, 126, 127, 128, 129, 138, 139,
    130, 144, 145, 137, 22, 16, 12, 104, 109, 85, 149, 112, 110, 113, 116, 174, 23, 117,
    118, 19, 30,
};

namespace {

// Titles are kept byte for byte, trailing blanks included; the title of "gm" has a
// Latin e as its second letter.
const std::array<TNameGroup, kNameGroupCount> kGroups = {{
    {QStringLiteral("sk"), QStringLiteral("стопопански клас")},
    {QStringLiteral("vg"), QStringLiteral("група гори")},
    {QStringLiteral("vp"), QStringLiteral("вид подотдел")},
    {QStringLiteral("nzn"), QStringLiteral("предназначение")},
    {QStringLiteral("sob"), QStringLiteral("собственост")},
    {QStringLiteral("sys"), QStringLiteral("състояние")},
    {QStringLiteral("go"), QStringLiteral("подобласт   ")},
    {QStringLiteral("fond"), QStringLiteral("фондова принадлежност")},
    {QStringLiteral("stru"), QStringLiteral("строеж   ")},
    {QStringLiteral("tm"), QStringLiteral("месторастене")},
    {QStringLiteral("ocb"), QStringLiteral("богатство")},
    {QStringLiteral("mesto"), QStringLiteral("местообитания")},
    {QStringLiteral("vlg"), QStringLiteral("влага    ")},
    {QStringLiteral("sort"), QStringLiteral("клас сортиментност")},
    {QStringLiteral("pojar"), QStringLiteral("клас пожарна опасност")},
    {QStringLiteral("iz"), QStringLiteral("изложение")},
    {QStringLiteral("dlb"), QStringLiteral("дълбочина")},
    {QStringLiteral("pltn"), QStringLiteral("плътност ")},
    {QStringLiteral("cr"), QStringLiteral("релеф    ")},
    {QStringLiteral("kam"), QStringLiteral("каменливост ")},
    {QStringLiteral("pt"), QStringLiteral("почва    ")},
    {QStringLiteral("ms"), QStringLiteral("механичен_състав ")},
    {QStringLiteral("os"), QStringLiteral("основна скала")},
    {QStringLiteral("pp"), QStringLiteral("подпояс  ")},
    {QStringLiteral("dv"), QStringLiteral("дървесен вид")},
    {QStringLiteral("erost"), QStringLiteral("ерозия степен")},
    {QStringLiteral("ero"), QStringLiteral("ерозия вид")},
    {QStringLiteral("fz"), QStringLiteral("функц зона")},
    {QStringLiteral("gs"), QStringLiteral("функция")},
    {QStringLiteral("kat"), QStringLiteral("категория")},
    {QStringLiteral("ns"), QStringLiteral("насока на залесяване")},
    {QStringLiteral("pcp"), QStringLiteral("почво подготовка")},
    {QStringLiteral("pov"), QStringLiteral("повреди")},
    {QStringLiteral("sms"), QStringLiteral("смесване")},
    {QStringLiteral("vs"), QStringLiteral("вид сеч")},
    {QStringLiteral("vn"), QStringLiteral("вид насаждение")},
    {QStringLiteral("to"), QStringLiteral("точков обект")},
    {QStringLiteral("erost"), QStringLiteral("ерозия степен")},
    {QStringLiteral("pas"), QStringLiteral("паша")},
    {QStringLiteral("natura"), QStringLiteral("зони натура")},
    {QStringLiteral("prosites"), QStringLiteral("защитени местности")},
    {QStringLiteral("vsn"), QStringLiteral("насока на стопанисване")},
    {QStringLiteral("vgg"), QStringLiteral("вид гора")},
    {QStringLiteral("pro"), QStringLiteral("произход")},
    {QStringLiteral("gm"), QStringLiteral("м") + QChar(u'e') + QStringLiteral("сторастене група")},
    {QStringLiteral("obl"), QStringLiteral("област")},
    {QStringLiteral("fun"), QStringLiteral("групи функции")},
    {QStringLiteral("vsg"), QStringLiteral("група сеч")},
    {QStringLiteral("vggr"), QStringLiteral("видове гора групи")},
    {QStringLiteral("klf"), QStringLiteral("клф")},
    {QStringLiteral("povt"), QStringLiteral("повреди_тип")},
    {QStringLiteral("dobiv"), QStringLiteral("добив")},
}};

// The group in which some look-ups skip codes up to kLastVsCodeBeforeCutKinds.
const QString kVs = QStringLiteral("vs");

// Which entries of a group a look-up visits.
enum class Codes {
    Any,          // every code
    AnyVsAbove100, // every code; "vs" only above 100
    NonZero,      // code 0 excluded
    // Code 0 excluded, and in "vs" only codes above kLastVsCodeBeforeCutKinds.
    NonZeroVsAbove100,
};

// The group must match exactly and case-sensitively before the code rule is applied.
bool takesPart(const TNameRec &rec, const QString &tip, Codes codes)
{
    if (rec.TIP != tip)
        return false;
    const bool vs = rec.TIP == kVs;
    switch (codes) {
    case Codes::Any:
        return true;
    case Codes::AnyVsAbove100:
        return !vs || rec.CODE > kLastVsCodeBeforeCutKinds;
    case Codes::NonZero:
        return rec.CODE != 0;
    case Codes::NonZeroVsAbove100:
        return rec.CODE != 0 && (!vs || rec.CODE > kLastVsCodeBeforeCutKinds);
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

// Exact, case-sensitive match against any of the three short texts.
bool shortTextMatches(const TNameRec &rec, const QString &text)
{
    return rec.ENT1 == text || rec.ENT2 == text || rec.EKRAN == text;
}

const TNameRec *findByCode(const QString &tip, quint16 code)
{
    // The code first: a number compared, where the group is a text, rules out most entries.
    for (const TNameRec &rec : NameRecs) {
        if (rec.CODE == code && rec.TIP == tip)
            return &rec;
    }
    return nullptr;
}

const TNameRec *findByShortText(const QString &tip, const QString &text, Codes codes)
{
    for (const TNameRec &rec : NameRecs) {
        if (takesPart(rec, tip, codes) && shortTextMatches(rec, text))
            return &rec;
    }
    return nullptr;
}

// Answers the screen text of the first entry that matches. For "dv" and "sk" a decimal code also
// matches, so "12" finds the entry with CODE 12. Empty text gives an empty result without a
// search.
QString normalize(const QString &tip, const QString &text, Codes codes)
{
    if (text.isEmpty())
        return {};
    const bool byCode = tip == u"dv" || tip == u"sk";
    for (const TNameRec &rec : NameRecs) {
        if (!takesPart(rec, tip, codes))
            continue;
        if (shortTextMatches(rec, text) || (byCode && QString::number(rec.CODE) == text))
            return rec.EKRAN;
    }
    return {};
}

// Only ENT2 is compared, within "pov" and excluding code 0.
const TNameRec *findDamage(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    for (const TNameRec &rec : NameRecs) {
        if (takesPart(rec, QStringLiteral("pov"), Codes::NonZero) && rec.ENT2 == text)
            return &rec;
    }
    return nullptr;
}

} // namespace

QString programTablesDir()
{
    // The slash is added so that file names can be appended directly.
    QString dir = findProgramFolder(QCoreApplication::applicationDirPath());
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// An empty folder means the program's own tables. Otherwise a slash is added when missing, e.g.
// "C:/p" becomes "C:/p/".
QString tablesDirOrProgram(const QString &folder)
{
    if (folder.isEmpty())
        return programTablesDir();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool openNomenclatureTable(DbfTable &table, const QString &path)
{
    // Resolves a path whose letter case differs from the file on disk.
    const QString found = findPathNoCase(path);
    const QFileInfo info(found);
    // A dangling link does not exist but is a link, so it goes on to open, whose error names the
    // problem.
    if (!info.exists() && !info.isSymLink()) {
        showMessage(QStringLiteral("Липсва файл ") + QDir::toNativeSeparators(path));
        return false;
    }
    // The table's words name the path and what is wrong with the file (a damaged header,
    // a FIFO, a link loop).
    if (!table.open(found, DbfTable::Mode::ReadOnly)) {
        showMessage(table.errorString());
        return false;
    }
    return true;
}

void showUnusableTable(const DbfTable &table, const QString &reason)
{
    showMessage(QStringLiteral("Неможе да бъде отворен файл %1 (%2)").arg(QDir::toNativeSeparators(table.path()), reason));
}

// The record number in the message counts from 1.
QString unreadableRecordReason(int record)
{
    return QStringLiteral("запис %1 не може да бъде прочетен").arg(record + 1);
}

void FillNameGroups()
{
    for (int i = 0; i < kNameGroupCount; ++i)
        NameGroups[i + 1] = kGroups[i];
}

// NameRecs is cleared first, so a failed open leaves it empty. An unreadable row stops the load
// with the entries before it kept and answers false. Every return after a successful open fills
// the group titles.
bool LoadNames(const QString &folder)
{
    NamesDir = tablesDirOrProgram(folder);
    NameRecs.clear();
    DbfTable table;
    if (!openNomenclatureTable(table, NamesDir + QStringLiteral("names.dbf")))
        return false;

    const int tip = table.fieldIndex(u"TIP");
    const int code = table.fieldIndex(u"CODE");
    const int ent1 = table.fieldIndex(u"ENT1");
    const int ent2 = table.fieldIndex(u"ENT2");
    const int ekran = table.fieldIndex(u"EKRAN");
    const int print = table.fieldIndex(u"PRINT");
    std::array<int, 10> params{};
    for (int n = 0; n < 10; ++n)
        params[n] = table.fieldIndex(QStringLiteral("P%1").arg(n + 1));
    // Another table copied over "names.dbf" would load as blank entries and the program
    // would start on them: a table without every field is one that cannot be opened.
    const bool complete = tip >= 0 && code >= 0 && ent1 >= 0 && ent2 >= 0 && ekran >= 0 && print >= 0
                          && std::ranges::find(params, -1) == params.end();
    if (!complete) {
        showUnusableTable(table, QStringLiteral("липсват полета на номенклатурата"));
        FillNameGroups();
        return false;
    }

    // The look-ups index entries with 16 bits.
    const int expected = table.rowCount();
    // The limit keeps every entry reachable by a 16-bit index.
    if (expected > 65535) {
        showUnusableTable(table, QStringLiteral("повече от 65535 записа"));
        table.close();
        FillNameGroups();
        return false;
    }
    bool ok = true;
    NameRecs.reserve(expected);
    const int records = table.recordCount();
    for (int r = 0; ok && r < records; ++r) {
        const DbfRow row = table.row(r);
        if (!row.isValid()) {
            showUnusableTable(table, unreadableRecordReason(r));
            ok = false;
            break;
        }
        if (row.isDeleted())
            continue;
        TNameRec rec;
        // Each text is cut to the width of its fixed field.
        rec.TIP = row.text(tip).left(kTipWidth);
        // CODE is kept in 16 bits and each parameter in signed 16 bits; larger stored values are
        // cut by the cast.
        rec.CODE = quint16(row.integer(code));
        rec.ENT1 = row.text(ent1).left(kEntWidth);
        rec.ENT2 = row.text(ent2).left(kEntWidth);
        rec.EKRAN = row.text(ekran).left(kEkranWidth);
        rec.PRINT = row.text(print).left(kPrintWidth);
        for (int n = 0; n < 10; ++n)
            rec.P[n] = qint16(row.integer(params[n]));
        NameRecs.append(rec);
    }
    // Fewer loaded entries than the table's row count also counts as a failed load.
    if (NameRecs.size() != expected)
        ok = false;
    table.close();
    FillNameGroups();
    return ok;
}

// Code 0 answers empty without a search; an unknown code answers empty too.
QString NameCodeToEkran(const QString &tip, quint16 code)
{
    if (code == 0)
        return {};
    const TNameRec *rec = findByCode(tip, code);
    return rec ? rec->EKRAN : QString();
}

QString NameCodeToEnt2(const QString &tip, quint16 code)
{
    if (code == 0)
        return {};
    const TNameRec *rec = findByCode(tip, code);
    return rec ? rec->ENT2 : QString();
}

// "-" stands both for code 0 and for a code that is not listed.
QString NameCodeToPrint(const QString &tip, quint16 code)
{
    const QString notFound = QStringLiteral("-");
    if (code == 0)
        return notFound;
    const TNameRec *rec = findByCode(tip, code);
    return rec ? rec->PRINT : notFound;
}

// n counts from 1 to 10; any other n, or an unknown code, answers 0.
qint16 GetNameParam(const QString &tip, quint16 code, int n)
{
    if (n < 1 || n > 10)
        return 0;
    const TNameRec *rec = findByCode(tip, code);
    return rec ? rec->P[n - 1] : 0;
}

// An empty text is searched like any other, unlike NameTextToCode.
quint16 FindNameCode(const QString &tip, const QString &text)
{
    const TNameRec *rec = findByShortText(tip, text, Codes::AnyVsAbove100);
    return rec ? rec->CODE : 0;
}

quint16 FindNameCode2(const QString &tip, const QString &text)
{
    // Here "vs" excludes only code 0, other groups take every code.
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP != tip || (rec.TIP == kVs && rec.CODE == 0))
            continue;
        if (shortTextMatches(rec, text))
            return rec.CODE;
    }
    return 0;
}

// Like NameTextToCode2, but in "vs" only codes above kLastVsCodeBeforeCutKinds are taken.
quint16 NameTextToCode(const QString &tip, const QString &text)
{
    if (text.isEmpty())
        return 0;
    const TNameRec *rec = findByShortText(tip, text, Codes::NonZeroVsAbove100);
    return rec ? rec->CODE : 0;
}

quint16 NameTextToCode2(const QString &tip, const QString &text)
{
    if (text.isEmpty())
        return 0;
    const TNameRec *rec = findByShortText(tip, text, Codes::NonZero);
    return rec ? rec->CODE : 0;
}

QString NameTextToPrint(const QString &tip, const QString &text)
{
    if (text.isEmpty())
        return {};
    const TNameRec *rec = findByShortText(tip, text, Codes::NonZero);
    return rec ? rec->PRINT : QString();
}

QString NormalizeNameEntry(const QString &tip, const QString &text)
{
    return normalize(tip, text, Codes::NonZeroVsAbove100);
}

QString NormalizeNameEntry2(const QString &tip, const QString &text)
{
    return normalize(tip, text, Codes::NonZero);
}

// Print texts are compared case-insensitively through upper case, while the two ownership texts
// below must match exactly.
quint16 NamePrintToCode(const QString &tip, const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QString upper = text.toUpper();
    for (const TNameRec &rec : NameRecs) {
        if (takesPart(rec, tip, Codes::NonZeroVsAbove100) && rec.PRINT.toUpper() == upper)
            return rec.CODE;
    }
    // Ownership texts of the old land-register exports that the table does not list.
    if (tip == u"sob") {
        if (text == u"Държавна (частна+публична)")
            return 100;
        if (text == u"Общинска (частна+публична)")
            return 101;
    }
    return 0;
}

// Answers 0 for a group without entries.
quint16 GetMaxNameCode(const QString &tip)
{
    quint16 max = 0;
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP == tip && rec.CODE > max)
            max = rec.CODE;
    }
    return max;
}

QString GetDamagePrint(const QString &text)
{
    const TNameRec *rec = findDamage(text);
    return rec ? rec->PRINT : QString();
}

// 0 stands both for an unknown damage and for a code whose low byte is 0.
quint8 GetDamageCode(const QString &text)
{
    return FindDamageCode(text).value_or(0);
}

std::optional<quint8> FindDamageCode(const QString &text)
{
    const TNameRec *rec = findDamage(text);
    if (!rec)
        return std::nullopt;
    // Only the low 8 bits of CODE are kept, so 260 gives 4.
    return quint8(rec->CODE & 0xFF);
}

// The purpose's parameter 2 gives a function code, and that code's parameter 1 in "fun" gives the
// category. 1, 2..4 and 101 each give a fixed word, and anything else gives an empty text.
QString GetFunctionCategoryName(quint16 purpose)
{
    const qint16 function = GetNameParam(QStringLiteral("nzn"), purpose, 2);
    const quint16 category = quint16(GetNameParam(QStringLiteral("fun"), quint16(function), 1));
    if (category == 1)
        return QStringLiteral("защитна");
    if (category >= 2 && category <= 4)
        return QStringLiteral("специална");
    if (category == 101)
        return QStringLiteral("стопанска");
    return {};
}

// Parameter 3 of 1 allows only origins 1 and 2. Parameter 3 of 2 allows only 1..3, unless
// parameter 4 is 21 or 65. An unknown species has zero parameters and is always allowed.
bool IsSpeciesAllowedForOrigin(quint16 species, quint16 origin)
{
    const qint16 p3 = GetNameParam(QStringLiteral("dv"), species, 3);
    const qint16 p4 = GetNameParam(QStringLiteral("dv"), species, 4);
    if (p3 == 1 && origin != 1 && origin != 2)
        return false;
    if (p3 == 2 && p4 != 21 && p4 != 65 && (origin < 1 || origin > 3))
        return false;
    return true;
}

QStringList NameComboItems(const QString &tip, bool speciesOrder)
{
    // "-" always comes first. Code-0 entries are left out, and a print text already listed in any
    // letter case is not added again.
    QStringList items{QStringLiteral("-")};
    if (speciesOrder && tip == u"dv") {
        for (quint16 code : SpeciesComboOrder)
            items.append(NameCodeToPrint(tip, code));
    }
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP == tip && rec.CODE != 0 && !items.contains(rec.PRINT, Qt::CaseInsensitive))
            items.append(rec.PRINT);
    }
    return items;
}

// A listed filter of 3 and 7 gives "((CODE=3) or (CODE=7))".
QString CodeFilter::text() const
{
    switch (kind) {
    case Kind::AllPositive:
        return QStringLiteral("CODE>0");
    case Kind::None:
        return QStringLiteral("CODE<0");
    case Kind::Listed:
        break;
    }
    QStringList parts;
    for (int code : codes)
        parts.append(QStringLiteral("(CODE=%1)").arg(code));
    return u'(' + parts.join(QStringLiteral(" or ")) + u')';
}

// Mirrors text(), so the query and the in-memory test pick the same codes.
bool CodeFilter::accepts(int code) const
{
    switch (kind) {
    case Kind::AllPositive:
        return code > 0;
    case Kind::None:
        return code < 0;
    case Kind::Listed:
        return codes.contains(code);
    }
    return false;
}

CodeFilter BuildCodeFilter(const QString &list)
{
    CodeFilter filter;
    // Both words are found as substrings anywhere in the list, and the first check wins. A list
    // where no part is readable also keeps the default-constructed filter.
    if (list.contains(u"всички"))
        return filter;
    if (list.contains(u"не")) {
        filter.kind = CodeFilter::Kind::None;
        return filter;
    }
    // "1, 3" gives 1 and 3, while "1 ,3" gives only 3.
    for (const QString &part : list.split(u',')) {
        // Leading blanks are read past; a blank after the digits makes the part unreadable.
        int start = 0;
        while (start < part.size() && part.at(start).isSpace())
            ++start;
        const QString digits = part.mid(start);
        bool ok = false;
        const int value = digits.toInt(&ok);
        if (ok && !std::any_of(digits.begin(), digits.end(), [](QChar c) { return c.isSpace(); }))
            filter.codes.append(value);
    }
    if (!filter.codes.isEmpty())
        filter.kind = CodeFilter::Kind::Listed;
    return filter;
}

void SetKloniMode(quint8 value)
{
    // Any value other than 1 or 2 becomes 1.
    KloniMode = value == 1 || value == 2 ? value : 1;
}
