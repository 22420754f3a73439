#include "data/tools/DemoProject.h"

#include "composition/CompositionAreas.h"
#include "composition/GrowingStock.h"
#include "composition/Stand.h"
#include "composition/StandUse.h"
#include "composition/TableBonitet.h"
#include "core/app/AppState.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/project/DesignersTable.h"
#include "core/project/NotesTable.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/ProjectTables.h"
#include "core/project/PropertiesTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/LetterCodes.h"
#include "core/record/Rounding.h"
#include "core/record/SubcompartmentNames.h"
#include "core/taxation/TaxTables.h"
#include "core/taxation/VolumeLookups.h"
#include "platform/DbfTable.h"
#include "platform/FileReplace.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

const QString kDemoProjectNote = QStringLiteral("Демонстрационен проект с примерни данни (qta-demo)");

namespace {

// SplitMix64: the same numbers on every platform and library, unlike the standard
// distributions.
class DemoRandom {
public:
    explicit DemoRandom(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(int percent) { return range(1, 100) <= percent; }
    template <class T, size_t N>
    const T &pick(const std::array<T, N> &items) { return items[size_t(range(0, int(N) - 1))]; }

private:
    quint64 state_;
};

struct Part {
    quint16 dv;
    quint8 uch;
};

// Stand kinds of the demo with the codes of the sample nomenclature.
struct StandPattern {
    int weight;
    quint8 vg;
    quint16 sk;
    quint8 vgg;
    quint16 habitat; // "mesto" code, used in Natura 2000 compartments
    quint8 origin;   // "pro"
    int ageMin, ageMax;
    std::array<Part, 3> storey1;
    std::array<Part, 2> storey2; // dv 0: one storey
    int storey2Age;
};

const std::array<StandPattern, 11> kPatterns = {{
    {14, 1, 1, 1, 13, 1, 25, 110, {{{1, 10}, {0, 0}, {0, 0}}}, {{{0, 0}, {0, 0}}}, 0},
    {10, 1, 1, 13, 13, 1, 35, 100, {{{1, 7}, {2, 3}, {0, 0}}}, {{{0, 0}, {0, 0}}}, 0},
    {9, 1, 1, 7, 28, 1, 40, 120, {{{2, 6}, {4, 4}, {0, 0}}}, {{{0, 0}, {0, 0}}}, 0},
    {8, 1, 1, 5, 0, 2, 15, 60, {{{3, 10}, {0, 0}, {0, 0}}}, {{{0, 0}, {0, 0}}}, 0},
    {16, 2, 2, 19, 7, 1, 40, 140, {{{11, 10}, {0, 0}, {0, 0}}}, {{{0, 0}, {0, 0}}}, 0},
    {8, 2, 2, 17, 7, 1, 50, 130, {{{11, 6}, {4, 3}, {19, 1}}}, {{{0, 0}, {0, 0}}}, 0},
    {10, 2, 2, 21, 9, 1, 40, 120, {{{13, 7}, {17, 3}, {0, 0}}}, {{{0, 0}, {0, 0}}}, 0},
    {10, 4, 4, 42, 20, 3, 20, 60, {{{15, 5}, {16, 5}, {0, 0}}}, {{{0, 0}, {0, 0}}}, 0},
    {7, 1, 1, 16, 13, 1, 90, 125, {{{1, 10}, {0, 0}, {0, 0}}}, {{{11, 8}, {4, 2}}}, 35},
    {4, 7, 6, 27, 0, 2, 6, 25, {{{85, 10}, {0, 0}, {0, 0}}}, {{{0, 0}, {0, 0}}}, 0},
    {4, 6, 7, 36, 0, 3, 8, 30, {{{24, 10}, {0, 0}, {0, 0}}}, {{{0, 0}, {0, 0}}}, 0},
}};

// Cutting kinds of the sample nomenclature with their linked management direction.
struct Cut {
    quint16 code;
    quint8 direction; // "vsn"
};
constexpr Cut kGradual{101, 1}, kThinning{121, 5}, kCleaning{111, 5}, kTechnical{171, 5},
    kClear{215, 2}, kStorey2{211, 0}, kStorey2Removal{161, 1};

// Land areas of the demo: number, settlement EKATTE code, name, municipality.
struct LandArea {
    quint8 id;
    qint32 eknm;
    const char *name;
    quint16 obs;
};
constexpr std::array<LandArea, 4> kLandAreas = {{
    {1, 2676, "Банско", 102},
    {2, 21498, "Добринище", 102},
    {3, 61813, "Разлог", 113},
    {4, 2837, "Баня", 113},
}};

constexpr std::array<const char *, 6> kDamageTexts = {"л1с", "л2в", "с2к", "з1б", "123н", "л1ж"};
constexpr std::array<quint16, 5> kUnforestedKinds = {8, 10, 19, 41, 109};

const StandPattern &pickPattern(DemoRandom &rng)
{
    int total = 0;
    for (const StandPattern &p : kPatterns)
        total += p.weight;
    int r = rng.range(1, total);
    for (const StandPattern &p : kPatterns) {
        r -= p.weight;
        if (r <= 0)
            return p;
    }
    return kPatterns.front();
}

bool isConifer(quint16 dv)
{
    return dv >= 1 && dv <= 7;
}

// Height in metres at an age for a bonitet class (1 best .. 5): the middle of the class
// band of the growth table, so that the table bonitet is that class.
double heightAt(quint16 dv, quint8 origin, int age, int bonitet)
{
    const HeightBand band = GetGrowthBandHeights(NameCodeToEkran(QStringLiteral("dv"), dv), origin,
                                                 quint16(age), quint8(bonitet));
    if (band.lower > 0 && band.upper > 0)
        return std::max(1.5, std::round((band.lower + band.upper) * 5) / 10);
    const double top = 34.0 - 4.0 * bonitet;
    return std::max(1.5, top * (1.0 - std::exp(-age / 40.0)));
}

struct RowPlan {
    quint16 dv;
    quint8 uch;
    quint8 storey;
    int age;
    double height;
    quint8 density;
    quint8 origin;
    quint8 bonitet;
};

// The area over the rows of the current (or the future) composition as the description
// form splits it when the area is entered, so that a saved description's rows add up to
// it. The record is packed: its 16-bit rows are set one value at a time.
void splitRowAreas(TPodotdelRec &rec, bool future)
{
    RowParticipations given;
    for (int i = 0; i < kCompositionRows; ++i) {
        const quint8 participation = future ? rec.BS_UCH[i] : rec.UCH[i];
        given[size_t(i)] = participation ? participation : kEmpty;
    }
    const RowAreas split = SplitAreaByParticipation(given, given[0] != kEmpty, rec.AREA);
    for (int i = 0; i < kCompositionRows; ++i) {
        const quint16 area = quint16(std::max(split[size_t(i)], 0));
        if (future)
            rec.BS_ARE[i] = area;
        else
            rec.ARE[i] = area;
    }
}

// The stock, the use and the table bonitet as the description form works them out
// with the program folder's tables, and the branch use as its save check leaves it.
void calculateStand(TPodotdelRec &rec, NameTextCache &names)
{
    Stand stand = standFromRecord(rec, &names);
    CalcBonitetTabular(stand);
    RecalcStock(stand);
    CalcPolzK(stand);
    storeStandInRecord(stand, rec);
}

void fillRows(TPodotdelRec &rec, const QList<RowPlan> &rows, NameTextCache &names, DemoRandom &rng)
{
    for (int i = 0; i < rows.size(); ++i) {
        const RowPlan &r = rows.at(i);
        rec.DRV[i] = r.dv;
        rec.UCH[i] = r.uch;
        rec.ETAJ[i] = r.storey;
        rec.PR[i] = r.origin;
        rec.AGE[i] = quint16(r.age);
        rec.H[i] = quint16(std::lround(r.height * 10));
        rec.D[i] = quint16(std::max(2L, std::lround(r.height * 1.1 + r.age * 0.12)));
        rec.PYL[i] = r.density;
        rec.B[i] = r.bonitet;
        if (rng.chance(8))
            rec.ZS[i] = ZSTextToValue(QString::fromUtf8(rng.pick(kDamageTexts))).value_or(0);
    }
    splitRowAreas(rec, false);
    calculateStand(rec, names);
}

void addCut(TPodotdelRec &rec, int &slot, const Cut &cut, int percent)
{
    rec.SECH[slot] = cut.code;
    rec.SECHP[slot] = quint16(percent);
    if (slot == 0)
        rec.SECHN = cut.direction;
    ++slot;
}

struct OtdelContext {
    quint16 otd;
    int altitude;
    bool natura;
    const LandArea *land;
};

TPodotdelRec forestRecord(const OtdelContext &ctx, quint16 pod, NameTextCache &names, DemoRandom &rng)
{
    TPodotdelRec rec{};
    ClearPodotdelRecord(rec);
    const StandPattern &pattern = pickPattern(rng);
    rec.OTD = ctx.otd;
    rec.POD = pod;
    rec.GTU = quint8(1 + (ctx.otd - 1) / 60);
    rec.AREA = rng.range(5, 150);
    rec.VG = pattern.vg;
    rec.SK = pattern.sk;
    rec.VGG = pattern.vgg;
    // The kind follows the origin as the save check's origin rule asks.
    rec.VP = pattern.origin == 3 || (pattern.origin == 2 && rng.chance(50)) ? 2 : 1;

    const int altitude = std::clamp(ctx.altitude + rng.range(-60, 60), 300, 2200);
    rec.NADM_VIS = quint16(altitude);
    rec.OBLAST = 7;
    rec.PODPOIAS = altitude < 600 ? 1 : altitude < 1000 ? 2 : altitude < 1500 ? 3 : 4;
    rec.IZLOJENIE = quint8(rng.range(1, 9));
    rec.RELEF = rng.chance(80) ? 3 : 5;
    rec.NAKLON = quint8(rng.range(5, 35));
    const bool eroded = rng.chance(5);
    rec.MESTO = eroded ? quint16(rng.range(131, 135)) : quint16(rng.range(4, 6));
    if (eroded) {
        rec.EROZ_ST = quint8(rng.range(1, 3));
        rec.EROZTIP1 = quint8(rng.range(1, 3));
        rec.EROZVAL1 = quint8(rng.range(2, 8) * 5);
    }
    rec.SYSTOIANIE = quint8(rng.range(1, 2));
    rec.POCHVA = rng.pick(std::array<quint8, 3>{6, 8, 10});
    rec.MEH_SYS = quint8(rng.range(3, 4));
    rec.KAMEN = quint8(rng.range(1, 3));
    rec.PLYTN = quint8(rng.range(2, 3));
    rec.DYLBO = quint8(rng.range(2, 4));
    rec.VLAGA = rng.chance(80) ? 3 : 2;
    rec.OSN_SKALA = quint8(rng.range(1, 3));
    rec.BOGAT = quint8(rng.range(3, 5));
    rec.SOB = rng.chance(85) ? 1 : rng.chance(65) ? 2 : 3;
    rec.FONDOVA = 1;
    rec.SORT = quint8(rng.range(1, 3));
    rec.POJAR = quint8(rng.range(1, 4));
    rec.PREDN[0] = rec.NAKLON > 30 ? 3 : 1;
    int purpose = 1;
    if (ctx.natura) {
        rec.NATURA1 = 1;
        rec.PREDN[purpose++] = 128;
        rec.MESTOOBIT = pattern.habitat;
    }
    if (rng.chance(4))
        rec.ZM = quint16(rng.range(1, 6));
    rec.ZEM = ctx.land->id;
    rec.EKNM = ctx.land->eknm;
    rec.OBS = ctx.land->obs;
    rec.MARK = rng.chance(5) ? 1 : 0;
    rec.ZAPAS_MODE = 1;
    rec.POLZV_MODE = 1;

    // The composition by storey: participations of each storey add up to 10.
    const int bonitet = rng.range(1, 4);
    const int age = rng.range(pattern.ageMin, pattern.ageMax) / 5 * 5;
    const quint8 density = quint8(rng.range(5, 9));
    QList<RowPlan> rows;
    for (const Part &p : pattern.storey1) {
        if (p.dv != 0)
            rows.append({p.dv, p.uch, 1, age, heightAt(p.dv, pattern.origin, age, bonitet), density,
                         pattern.origin, quint8(bonitet)});
    }
    const bool twoStoreys = pattern.storey2[0].dv != 0;
    if (twoStoreys) {
        const int age2 = pattern.storey2Age + rng.range(-5, 10);
        // One density for the whole storey, as for the first.
        const quint8 density2 = quint8(rng.range(3, 6));
        for (const Part &p : pattern.storey2) {
            if (p.dv != 0)
                rows.append({p.dv, p.uch, 2, age2, heightAt(p.dv, 1, age2, bonitet + 1), density2, 1,
                             quint8(std::min(bonitet + 1, 5))});
        }
    }
    rec.SKLOP = density;
    rec.STROEJ = twoStoreys ? 2 : 1;

    // Cuttings by the stand's age, as a designer would plan them.
    int slot = 0;
    int usePercent = 0;
    const bool fastGrowing = pattern.vg >= 6;
    if (fastGrowing && age >= 15) {
        usePercent = 100;
        addCut(rec, slot, kClear, 100);
    } else if (age >= (isConifer(pattern.storey1[0].dv) ? 90 : 100)) {
        usePercent = rng.range(4, 6) * 5;
        addCut(rec, slot, kGradual, usePercent);
    } else if (age >= 40) {
        usePercent = rng.range(3, 4) * 5;
        addCut(rec, slot, kThinning, usePercent);
    } else if (age >= 15) {
        usePercent = 10;
        addCut(rec, slot, kCleaning, usePercent);
    }
    // A second cut with yield in the first storey can only be a technical one; its
    // percentage adds to the storey's use as the form sums it.
    if (slot > 0 && !fastGrowing && rng.chance(10)) {
        addCut(rec, slot, kTechnical, 5);
        usePercent += 5;
    }
    if (twoStoreys) {
        addCut(rec, slot, kStorey2, 0);
        if (rng.chance(50)) {
            addCut(rec, slot, kStorey2Removal, 0);
        } else {
            addCut(rec, slot, kThinning, 15);
        }
    }
    if (slot > 0) {
        rec.SECHG = 10;
        rec.PRC = quint8(usePercent);
    }
    fillRows(rec, rows, names, rng);

    // The future composition keeps the stand's first storey.
    int f = 0;
    for (const Part &p : pattern.storey1) {
        if (p.dv == 0)
            continue;
        rec.BS_DRV[f] = p.dv;
        rec.BS_UCH[f] = p.uch;
        rec.BS_B[f] = quint8(bonitet);
        ++f;
    }
    splitRowAreas(rec, true);
    rec.PASHA = age < 20 ? 2 : 1;
    return rec;
}

TPodotdelRec unforestedRecord(const OtdelContext &ctx, quint16 pod, DemoRandom &rng)
{
    TPodotdelRec rec{};
    ClearPodotdelRecord(rec);
    rec.OTD = ctx.otd;
    rec.POD = pod;
    rec.GTU = quint8(1 + (ctx.otd - 1) / 60);
    rec.VP = rng.pick(kUnforestedKinds);
    rec.AREA = rng.range(1, 25);
    rec.NADM_VIS = quint16(ctx.altitude);
    rec.SOB = 1;
    rec.FONDOVA = 1;
    rec.ZEM = ctx.land->id;
    rec.EKNM = ctx.land->eknm;
    rec.OBS = ctx.land->obs;
    rec.POLZV_MODE = 1; // the form shows and saves no other mode for a record without one
    if (rec.VP == 8) { // a bare area to be afforested
        rec.NASOKA = 1;
        rec.PP1 = 5;
        rec.PP_AREA1 = rec.AREA;
        rec.ZALES_GODINA = 27;
        rec.BS_DRV[0] = 1;
        rec.BS_UCH[0] = 7;
        rec.BS_DRV[1] = 11;
        rec.BS_UCH[1] = 3;
        rec.BS_ZALES_ROW[0] = quint16(rec.AREA * 7 / 10);
        rec.BS_ZALES_ROW[1] = quint16(rec.AREA - rec.BS_ZALES_ROW[0]);
        rec.BS_ZALES = rec.AREA;
        splitRowAreas(rec, true);
        setShortStringText(rec.SHEMA_ZALES, QStringLiteral("2x1"));
    }
    return rec;
}

// The names of one compartment's subcompartments in file order: lettered ones for the
// stands, sometimes split (б1), and now and then an all-numeric one for an unforested
// area, which sorts after them.
QList<quint16> podotdelCodes(int count, DemoRandom &rng)
{
    const int numeric = count >= 4 && rng.chance(35) ? 1 : 0;
    const int lettered = count - numeric;
    QList<quint16> codes;
    for (int i = 0; i < lettered; ++i) {
        quint16 code = quint16(i + 1);
        if (lettered > 30)
            code = i < 30 ? quint16(i + 1) : quint16(33 + (i - 30)); // а1, б1 ...
        else if (rng.chance(8))
            code = quint16(code + 32); // the split "1" of the same letter
        codes.append(code);
    }
    for (int i = 0; i < numeric; ++i)
        codes.append(quint16(PodotdelNameToCode(QString::number(i + 1))));
    std::sort(codes.begin(), codes.end(),
              [](quint16 a, quint16 b) { return PodotdelCodeToSortKey(a) < PodotdelCodeToSortKey(b); });
    return codes;
}

bool isDemoFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return true;
    IniFile ini(dir.filePath(QStringLiteral("project.ini")));
    return ini.load() && ini.readString(QStringLiteral("Информация"), QStringLiteral("забележка")) == kDemoProjectNote;
}

// The files a demo writes at the top of its folder.
const char *const kDemoFiles[] = {"project.ini", "project.qta", "imoti.dbf",     "podotd.dbf",
                                  "notes.dbf",   "projectors.dbf", "zemname.dbf", "sort.dbf"};

bool removeDemoFile(const QString &path, QString &error)
{
    if (!QFileInfo(path).isFile() || QFile::remove(path))
        return true;
    error = QStringLiteral("Неможе да бъде изтрит файл %1").arg(QDir::toNativeSeparators(path));
    return false;
}

bool removeEarlierDemo(const QString &folder, QString &error)
{
    const QDir dir(folder);
    if (!dir.exists())
        return true;
    for (const char *name : kDemoFiles) {
        if (!removeDemoFile(dir.filePath(QString::fromUtf8(name)), error))
            return false;
    }
    for (const OtdelFileEntry &entry : listOtdelFiles(folder)) {
        if (!removeDemoFile(entry.path, error))
            return false;
    }
    // A compartment folder left empty was the demo's own; rmdir keeps any other.
    for (int n = 0; n <= kMaxOtdelFolder; ++n)
        dir.rmdir(QString::number(n));
    return true;
}

bool writeProjectIni(const QString &folder, QString &error)
{
    IniFile ini(QDir(folder).filePath(QStringLiteral("project.ini")));
    const QString section = QStringLiteral("Информация");
    ini.writeString(section, QStringLiteral("вид"), QStringLiteral("ДГС"));
    ini.writeString(section, QStringLiteral("име"), QStringLiteral("Примерно"));
    ini.writeString(section, QStringLiteral("година"), QStringLiteral("2026"));
    ini.writeString(section, QStringLiteral("забележка"), kDemoProjectNote);
    if (!ini.save(&error))
        return false;
    const QString qta = QDir(folder).filePath(QStringLiteral("project.qta"));
    // The programs go by the file's name only. Its content is what file managers type it
    // by: an empty file is empty text to them, whatever its name, and would open in a
    // text editor. The line is the signature the MIME definition of QTAView matches.
    QString reason;
    if (!replaceFileContents(qta, QByteArrayLiteral("QTA View project\r\n"), &reason)) {
        error = fileWriteFailureText(qta, reason);
        return false;
    }
    return true;
}

// The per-subcompartment project tables, created empty and filled while the records
// are made.
class DemoTables {
public:
    bool create(const QString &folder, QString &error)
    {
        folder_ = folder;
        if (!CreateImotiTable(folder) || !CreateOldPodotdTable(folder) || !CreatePodotdNotesTable(folder)
            || !CreateProjectorsTable(folder))
            return fail(QStringLiteral("imoti.dbf, podotd.dbf, notes.dbf, projectors.dbf"), error);
        return true;
    }

    ~DemoTables()
    {
        CloseImotiTable();
        CloseOldPodotdTable();
        ClosePodotdNotesTable();
        CloseProjectorsTable();
        CloseZemTable();
    }

    bool add(const TPodotdelRec &rec, DemoRandom &rng, QString &error)
    {
        if (rec.DRV[0] == 0)
            return true;
        const QString name = PodotdelCodeToName(rec.POD);
        if (rng.chance(20)) {
            const int properties = rng.range(1, 2);
            for (int i = 0; i < properties; ++i) {
                DbfRow row = imotiTable().newRow();
                row.setInteger(u"OTD", rec.OTD);
                row.setText(u"POD", name);
                row.setText(u"IMOT_ID",
                            QString::asprintf("%.5d.%d.%d", rec.EKNM, rng.range(1, 400), rng.range(1, 99)));
                if (imotiTable().append(row) < 0)
                    return fail(QStringLiteral("imoti.dbf"), error);
            }
        }
        if (rng.chance(10)) {
            DbfRow row = oldPodotdTable().newRow();
            row.setInteger(u"OTD", rec.OTD);
            row.setText(u"POD", name);
            row.setInteger(u"OTD_OLD", rec.OTD);
            row.setText(u"POD_OLD", PodotdelCodeToName(quint16(rng.range(1, 20))));
            row.setText(u"ZABELEJKA", rng.chance(50) ? QStringLiteral("част") : QString());
            if (oldPodotdTable().append(row) < 0)
                return fail(QStringLiteral("podotd.dbf"), error);
        }
        if (rng.chance(5)) {
            DbfRow row = podotdNotesTable().newRow();
            row.setInteger(u"OTD", rec.OTD);
            row.setText(u"POD", name);
            row.setText(u"ROW1", QStringLiteral("Примерна бележка: единични сухи дървета."));
            if (rng.chance(50))
                row.setText(u"ROW2", QStringLiteral("Горски път в добро състояние по южната граница."));
            if (podotdNotesTable().append(row) < 0)
                return fail(QStringLiteral("notes.dbf"), error);
        }
        return true;
    }

    bool finish(const QString &programDir, QString &error)
    {
        const QStringList designers = {QStringLiteral("инж. Иван Петров"), QStringLiteral("инж. Мария Георгиева"),
                                       QStringLiteral("инж. Стоян Димитров")};
        for (int i = 0; i < designers.size(); ++i) {
            DbfRow row = projectorsTable().newRow();
            row.setInteger(u"ID", i + 1);
            row.setText(u"FULLNAME", designers.at(i));
            if (projectorsTable().append(row) < 0)
                return fail(QStringLiteral("projectors.dbf"), error);
        }

        if (!CreateZemTable(folder_))
            return fail(QStringLiteral("zemname.dbf"), error);
        for (const LandArea &land : kLandAreas) {
            DbfRow row = zemTable().newRow();
            row.setInteger(u"ZEMID", land.id);
            row.setText(u"EKNM", QString::asprintf("%.5d", land.eknm));
            row.setText(u"IME", QString::fromUtf8(land.name).toUpper());
            if (zemTable().append(row) < 0)
                return fail(QStringLiteral("zemname.dbf"), error);
        }
        CloseZemTable();

        appState().ExeDir = programDir;
        if (!CopySortTable(folder_)) {
            error = QStringLiteral("Неможе да бъде копиран файл %1")
                        .arg(QDir(programDir).filePath(QStringLiteral("sort.dbf")));
            return false;
        }
        return true;
    }

private:
    bool fail(const QString &name, QString &error) const
    {
        error = QStringLiteral("Неможе да бъде записан файл %1 в %2").arg(name, QDir::toNativeSeparators(folder_));
        return false;
    }

    QString folder_;
};

} // namespace

bool writeDemoProject(const DemoOptions &options, const QString &programDir, QString &error)
{
    error.clear();
    if (options.size < 1 || options.size > kMaxDemoSize) {
        error = QStringLiteral("Размерът трябва да е от 1 до %1 подотдела").arg(kMaxDemoSize);
        return false;
    }
    if (!isDemoFolder(options.folder)) {
        error = QStringLiteral("Папката %1 не е празна и не съдържа демонстрационен проект: нищо не е променено")
                    .arg(QDir::toNativeSeparators(options.folder));
        return false;
    }
    if (PodotdelNames().isEmpty() && !BuildPodotdelNames()) {
        error = QStringLiteral("Неможе да бъде инициализиран списък подотдели!");
        return false;
    }
    InitLetterCodes();
    // The stock and use are worked out with the program folder's names and taxation
    // tables, as the description form works them out.
    if (NameRecs.isEmpty() && !LoadNames(programDir)) {
        error = QStringLiteral("Липсва файл %1").arg(QDir(programDir).filePath(QStringLiteral("names.dbf")));
        return false;
    }
    if (VolumeTable.isEmpty())
        loadTaxationTables(programDir);
    NameTextCache names;

    // What an earlier demo wrote goes, so that no compartment of a larger one remains;
    // whatever else the user put in the folder stays.
    if (!removeEarlierDemo(options.folder, error))
        return false;
    if (!QDir().mkpath(options.folder)) {
        error = QStringLiteral("Неможе да бъде създадена папка %1").arg(QDir::toNativeSeparators(options.folder));
        return false;
    }

    DemoRandom rng(options.seed);
    const int otdels = std::min(kMaxOtdel, (options.size + kDemoPodotdelsPerOtdel - 1) / kDemoPodotdelsPerOtdel);
    QList<int> counts(otdels, options.size / otdels);
    for (int i = 0; i < options.size % otdels; ++i)
        ++counts[i];
    // Uneven compartments: move subcompartments between random pairs, keeping the total.
    for (int i = 0; i < otdels; ++i) {
        const int from = rng.range(0, otdels - 1);
        const int to = rng.range(0, otdels - 1);
        const int moved = rng.range(0, 3);
        if (counts[from] - moved >= 1 && counts[to] + moved <= 40) {
            counts[from] -= moved;
            counts[to] += moved;
        }
    }

    DemoTables tables;
    if (!tables.create(options.folder, error))
        return false;
    for (int i = 0; i < otdels; ++i) {
        OtdelContext ctx;
        ctx.otd = quint16(i + 1);
        ctx.altitude = 700 + (i * 37) % 1100;
        ctx.natura = (ctx.otd % 7) == 0;
        ctx.land = &kLandAreas[size_t(i * int(kLandAreas.size()) / otdels)];
        QList<TPodotdelRec> records;
        for (quint16 pod : podotdelCodes(counts[i], rng)) {
            const bool forest = PodotdelCodeToSortKey(pod) < PodotdelCodeToSortKey(PodotdelNameToCode(QStringLiteral("1")));
            records.append(forest ? forestRecord(ctx, pod, names, rng) : unforestedRecord(ctx, pod, rng));
            if (!tables.add(records.last(), rng, error))
                return false;
        }
        QString fileError;
        if (!writeOtdelRecords(OtdelFilePath(options.folder, ctx.otd), records, &fileError)) {
            error = fileError;
            return false;
        }
    }
    return tables.finish(programDir, error) && writeProjectIni(options.folder, error);
}
