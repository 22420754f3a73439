/*
 * Replaces the global NameRecs and NaturaZonesTable with a small fixed set for as long as an
 * instance lives. The constructor copies both tables aside and fills them, and the destructor
 * assigns the copies back. Any change a test makes to either table is therefore dropped when the
 * instance goes.
 */
#pragma once

#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"

#include <QList>
#include <QString>

// A few nomenclature entries and Natura 2000 zones, in place of the program's tables
// for the life of a test.
class SmallNomenclature {
public:
    // The saved copies are taken in the initializer list, before the body clears NameRecs.
    SmallNomenclature()
        : savedNames_(NameRecs), savedZones_(NaturaZonesTable)
    {
        NameRecs.clear();
        // group, code, PRINT, P10
        const struct {
            const char *tip;
            int code;
            const char *print;
            int p10;
        } entries[] = {
            {"sk", 1, "Високостъблени иглолистни", 0},
            {"sk", 3, "Нискостъблени", 0},
            {"sk", 300, "Стопански клас с голям код", 0},
            {"vg", 2, "Защитни гори", 0},
            {"tm", 5, "Сухо бедно месторастене", 0},
            {"tm", 12, "Свежо богато месторастене", 0},
            {"dv", 1, "Бял бор", 0},
            {"dv", 11, "Бук", 0},
            {"dv", 28, "Горун", 0},
            {"vsn", 1, "Естествено възобновяване", 0},
            {"vsn", 3, "Реконструкция", 0},
            {"nzn", 5, "Зелена зона", 0},
            {"nzn", 7, "Ловни стопанства", 0},
            {"nzn", 12, "Залесяване на голини", 0},
            {"nzn", 33, "Рекреационни гори", 0},
            {"nzn", 40, "Защитни гори", 0},
            {"nzn", 0, "-", 0},
            {"vs", 5, "Постепенна (стар код)", 0},
            {"vs", 8, "Първо сечение (стар код)", 0},
            {"vs", 101, "Постепенна сеч - първо сечение", 1},
            {"vs", 121, "Прореждане", 5},
            {"vs", 134, "Пробирка - силна", 3},
            {"vs", 151, "Санитарна сеч", 0},
            {"vs", 211, "Втори етаж:", 0},
        };
        for (const auto &e : entries) {
            TNameRec rec;
            rec.TIP = QString::fromUtf8(e.tip);
            rec.CODE = quint16(e.code);
            rec.PRINT = QString::fromUtf8(e.print);
            // The screen text is PRINT cut to kEkranWidth characters, so longer titles, such as
            // the class with code 300, are shortened on screen.
            rec.EKRAN = rec.PRINT.left(kEkranWidth);
            rec.P[9] = qint16(e.p10);
            NameRecs.append(rec);
        }
        // Two zones, with the field order as the TNaturaZone initializer takes it.
        NaturaZonesTable = {
            {1, QStringLiteral("BG0000001"), {}, QStringLiteral("BG0000001"), QStringLiteral("Зона едно"), 128},
            {2, QStringLiteral("BG0002002"), {}, QStringLiteral("BG0002002"), QStringLiteral("Зона две"), 127},
        };
    }

    // Copy assignment puts back the tables exactly as they were before construction.
    ~SmallNomenclature()
    {
        NameRecs = savedNames_;
        NaturaZonesTable = savedZones_;
    }

private:
    QList<TNameRec> savedNames_;
    QList<TNaturaZone> savedZones_;
};
