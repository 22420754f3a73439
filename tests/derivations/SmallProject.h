#pragma once

#include "core/record/CompartmentFiles.h"
#include "derivations/BlankRecord.h"
#include "core/record/SubcompartmentNames.h"
#include "support/TestFiles.h"

#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// A small project folder of compartment data files, written by the test and read back
// record by record.
class SmallProject {
public:
    using Fill = std::function<void(TPodotdelRec &)>;

    SmallProject() { BuildPodotdelNames(); }

    QString path() const { return dir_.path(); }

    // Adds a record to a compartment's file; area in tenths of a hectare.
    TPodotdelRec &add(uint16_t otdel, const QString &name, int32_t area, bool marked, const Fill &fill = {})
    {
        TPodotdelRec record = blankRecord();
        record.OTD = otdel;
        record.POD = PodotdelNameToCode(name);
        record.AREA = area;
        record.MARK = marked ? 1 : 0;
        if (fill)
            fill(record);
        QList<TPodotdelRec> &file = files_[otdel];
        file.append(record);
        return file.last();
    }

    void write() const
    {
        for (auto it = files_.begin(); it != files_.end(); ++it)
            ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(path(), it.key()), it.value()));
    }

    // What the test wrote: the expectations start from it.
    QMap<uint16_t, QList<TPodotdelRec>> written() const { return files_; }

    QList<TPodotdelRec> read(uint16_t otdel) const
    {
        QList<TPodotdelRec> records;
        EXPECT_TRUE(readOtdelRecords(OtdelFilePath(path(), otdel), records));
        return records;
    }

    // Every record on disk equals the expectation, byte for byte.
    void expectFiles(const QMap<uint16_t, QList<TPodotdelRec>> &expected) const
    {
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const QList<TPodotdelRec> actual = read(it.key());
            ASSERT_EQ(actual.size(), it.value().size()) << "compartment " << it.key();
            for (int i = 0; i < actual.size(); ++i)
                EXPECT_EQ(std::memcmp(&actual[i], &it.value()[i], sizeof(TPodotdelRec)), 0)
                    << "compartment " << it.key() << ", record " << i;
        }
    }

private:
    TestDir dir_;
    QMap<uint16_t, QList<TPodotdelRec>> files_;
};
