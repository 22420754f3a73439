/*
 * These are the shared fixtures for the page tests: a small nomenclature set straight into
 * NameRecs, with the tables and print options the look-ups read reset before each test.
 * SetUpTestSuite builds the tables that no test changes. SetUp rebuilds everything a test may
 * change, so no test sees another's data. The rec member is the subcompartment record that each
 * test fills and passes to the code under test.
 */
#pragma once

#include "core/app/Options.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>

// A small nomenclature of the codes the page tests use, set straight into the tables the
// look-ups read; print options at their start values.
class PageFixture : public ::testing::Test {
protected:
    // This runs once for the suite, because SetUp never clears the name and letter-code tables it
    // builds.
    static void SetUpTestSuite()
    {
        BuildPodotdelNames();
        InitLetterCodes();
    }

    // NameRecs is cleared and refilled on each test, so a test that adds or changes entries cannot
    // leak them into the next one.
    void SetUp() override
    {
        NameRecs.clear();
        add("vp", 1, "Насаждение");
        add("sk", 1, "Високостъблени иглолистни");
        add("vg", 1, "Иглолистни");
        add("vg", 2, "Широколистни");
        add("vgg", 3, "Смърчови гори");
        // The parameter lists fill P from index 0, so {0, 5} gives P[0] = 0 and P[1] = 5.
        add("nzn", 1, "Дървопроизводство", {0, 5});
        add("nzn", 29, "Противоерозионни гори", {0, 6});
        add("nzn", 128, "Натура 2000 - местообитание");
        add("fun", 5, "", {101});
        add("fun", 6, "", {1});
        add("sob", 1, "Държавна публична");
        add("fond", 1, "горска територия");
        add("mesto", 9110, "Букови гори от типа Luzulo-Fagetum");
        add("go", 2, "Рило-Родопска подобласт");
        add("iz", 3, "северно");
        add("pt", 4, "Кафява горска");
        add("ms", 1, "леко глинеста");
        add("erost", 2, "слаба ерозия");
        add("ero", 1, "площна");
        add("ero", 2, "браздова");
        add("os", 5, "гранит");
        add("tm", 6, "Свежо богато");
        add("stru", 2, "разновъзрастен");
        add("dv", 1, "Бял бор", {}, "бб");
        add("dv", 2, "Смърч", {}, "см");
        add("dv", 3, "Бук", {}, "бк");
        // The sixth value, 3 for 131 and 7 for 171, matches the kind of the SortRecs rows that the
        // assortment tests add for thinning and the technical cut.
        add("vs", 131, "Прореждане", {0, 0, 0, 0, 0, 3, 0, 1});
        add("vs", 141, "Пробирка", {0, 0, 0, 0, 0, 4, 0, 2});
        add("vs", 161, "Санитарна", {0, 0, 0, 0, 0, 6});
        add("vs", 171, "Техническа", {0, 0, 0, 0, 0, 7});
        add("vs", 211, "Втори етаж", {0, 0, 0, 0, 0, 3});
        add("vs", 301, "Без намеса");
        add("vsn", 1, "Отглеждане");
        // The one-letter ENT2 of a damage kind is the letter that follows the degree in a damage
        // code, as in "л3г" for "гъбна".
        add("pov", 1, "гъбна", {}, "", "г");
        add("pov", 2, "снеголом", {}, "", "с");
        NaturaZonesTable.clear();
        ProSites.clear();
        SortRecs.clear();
        PrintSechi = true;
        // The chained assignment sets all four flags to false; the notes flags follow on the next
        // line.
        PrintMasPyln = PrintOldPod = PrintImoti = PrintNaturaNames = false;
        PrintNotes = NotesRowsJoin = NotesHideWhenNone = false;
        // Both message stores are emptied, so each test checks only the messages it caused itself.
        recordedMessages().clear();
        memoryMessageLog().clear();
        ClearPodotdelRecord(rec);
    }

    // The add helper builds one name entry. The params list fills P in order, and every text is
    // converted from UTF-8 so the Cyrillic literals survive.
    static void add(const char *tip, quint16 code, const char *print, std::initializer_list<int> params = {},
                    const char *ekran = "", const char *ent2 = "")
    {
        TNameRec r;
        r.TIP = QString::fromUtf8(tip);
        r.CODE = code;
        r.PRINT = QString::fromUtf8(print);
        r.EKRAN = QString::fromUtf8(ekran);
        r.ENT2 = QString::fromUtf8(ent2);
        int i = 0;
        for (int p : params)
            r.P[i++] = qint16(p);
        NameRecs.append(r);
    }

    // A compartment data file in folder with a record of each name, in that order.
    static void writeCompartmentFile(const QString &folder, int otd, const QStringList &names)
    {
        QList<TPodotdelRec> records;
        for (const QString &name : names) {
            TPodotdelRec r{};
            r.OTD = quint16(otd);
            r.POD = PodotdelNameToCode(name);
            // AREA is the record's position plus one (1, 2, 3 …), so the records of one file can
            // be told apart.
            r.AREA = int(records.size()) + 1;
            records.append(r);
        }
        // ASSERT_TRUE in this void helper records a fatal failure and returns from the helper
        // only; callers can check HasFatalFailure.
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(folder, otd), records));
    }

    TPodotdelRec rec{};
};
