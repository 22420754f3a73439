/*
 * A gtest fixture that rebuilds shared global state before each test (subcompartment names, the
 * recorded messages and log, and the ObsTable and NasTable lists) and opens the land-area table in
 * a fresh TestDir, closing and clearing them again afterwards. Tests add land areas with addZem
 * and build compartment files from RecordSpec lists with writeOtdel. They then compare what the
 * code under test leaves against the seeded records byte for byte, through readOtdel, fileTail and
 * sameBytes.
 */
#pragma once

// A project folder for the land-area tests: a land-area list, a few EKATTE settlements
// and compartment files of records. Shared by the land-area test programs.

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "support/QStringPrinter.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QList>

#include <cstring>

#include <gtest/gtest.h>

// The fields record() sets on a record besides OTD. POD comes from name through
// PodotdelNameToCode, and the zero defaults leave ZEM, AREA, EKNM and OBS at 0.
struct RecordSpec {
    QString name;
    quint8 zem = 0;
    qint32 area = 0;
    qint32 eknm = 0;
    quint16 obs = 0;
};

class LandProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildPodotdelNames();
        recordedMessages().clear();
        recordedMessages().answer = RecordingMessages::Answer::Ok;
        memoryMessageLog().clear();
        memoryMessageLog().shownCount = 0;
        ObsTable = {{QStringLiteral("0102"), QStringLiteral("Банско")},
                    {QStringLiteral("2205"), QStringLiteral("Самоков")}};
        // The fourth column matches an ObsTable key, except for ОСТРОВ, whose key is empty.
        // ДОБРИНИЩЕ appears twice under different keys, so a lookup by name alone is not unique
        // here.
        NasTable = {{QStringLiteral("02676"), QStringLiteral("БАНСКО"), QStringLiteral("гр."), QStringLiteral("0102")},
                    {QStringLiteral("65231"), QStringLiteral("САМОКОВ"), QStringLiteral("гр."), QStringLiteral("2205")},
                    {QStringLiteral("00151"), QStringLiteral("ГОВЕДАРЦИ"), QStringLiteral("с."), QStringLiteral("2205")},
                    {QStringLiteral("12345"), QStringLiteral("ОСТРОВ"), QStringLiteral("с."), QString()},
                    {QStringLiteral("23456"), QStringLiteral("ДОБРИНИЩЕ"), QStringLiteral("гр."), QStringLiteral("0102")},
                    {QStringLiteral("34567"), QStringLiteral("ДОБРИНИЩЕ"), QStringLiteral("с."), QStringLiteral("2205")}};
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(OpenZemTable(dir.path()));
    }

    void TearDown() override
    {
        CloseZemTable();
        ObsTable.clear();
        NasTable.clear();
    }

    void addZem(const QString &id, const QString &eknm, const QString &ime)
    {
        DbfRow row = zemTable().newRow();
        row.setText(u"ZEMID", id);
        row.setText(u"EKNM", eknm);
        row.setText(u"IME", ime);
        // A failed append ends only this helper, not the calling test; the test goes on with the
        // failure recorded.
        ASSERT_GE(zemTable().append(row), 0);
    }

    // A record whose every byte outside the named fields is distinct, so that a write
    // touching anything else shows.
    static TPodotdelRec record(int otd, const RecordSpec &spec)
    {
        TPodotdelRec r;
        auto *bytes = reinterpret_cast<unsigned char *>(&r);
        // Byte i gets (i * 7 + 3) mod 256: byte 0 is 3, byte 1 is 10, and byte 37 is 262 - 256 =
        // 6. The named fields are then written over this pattern.
        for (size_t i = 0; i < sizeof r; ++i)
            bytes[i] = static_cast<unsigned char>(i * 7 + 3);
        r.OTD = quint16(otd);
        r.POD = PodotdelNameToCode(spec.name);
        r.ZEM = spec.zem;
        r.AREA = spec.area;
        r.EKNM = spec.eknm;
        r.OBS = spec.obs;
        return r;
    }

    void writeOtdel(int otd, const QList<RecordSpec> &specs)
    {
        QList<TPodotdelRec> records;
        for (const RecordSpec &s : specs)
            records.append(record(otd, s));
        // writeOtdelRecords replaces the whole file, so appendTail has to be called after this, or
        // its tail is lost.
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), otd), records));
    }

    // Bytes after the last whole record, which every rewrite must keep.
    QByteArray appendTail(int otd) const
    {
        const QByteArray tail(100, '\x5a');
        QFile file(OtdelFilePath(dir.path(), otd));
        // A failed open is only recorded, and the tail is still returned, so the test's later
        // comparison of fileTail against it shows the failure.
        EXPECT_TRUE(file.open(QIODevice::Append));
        file.write(tail);
        return tail;
    }

    QByteArray fileTail(int otd) const
    {
        const QByteArray bytes = TestDir::read(OtdelFilePath(dir.path(), otd));
        // Integer division rounds the size down to whole records. With 700-byte records, two
        // records plus a 100-byte tail make 1500 bytes; 1500 / 700 * 700 = 1400, and the 100 bytes
        // from there are returned.
        return bytes.mid(bytes.size() / kPodotdelRecSize * kPodotdelRecSize);
    }

    QList<TPodotdelRec> readOtdel(int otd) const
    {
        QList<TPodotdelRec> records;
        readOtdelRecords(OtdelFilePath(dir.path(), otd), records);
        return records;
    }

    static bool sameBytes(const TPodotdelRec &a, const TPodotdelRec &b)
    {
        // Padding and every byte outside the named fields are compared too, which is what the fill
        // pattern of record() is there to catch.
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    // A new folder per test; the land-area table and all compartment files live under it.
    TestDir dir;
};
