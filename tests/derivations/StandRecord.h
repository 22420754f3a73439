/*
 * Fluent builder that fills a zero-initialised TPodotdelRec for the derivation tests. The
 * constructor writes composition rows into consecutive slots from 0. Each setter writes one record
 * field through a narrowing cast and returns the builder, so calls chain. The builder converts
 * implicitly to a const record reference, so it can be passed wherever a record is expected.
 */
#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <initializer_list>

// A record built field by field for the rule tables of the derivation tests.
struct CompositionRow {
    int species;
    int participation;
    int origin = 0;
    int age = 0;
};

class StandRecord {
public:
    StandRecord() = default;
    // Row i of the list goes to slot i of DRV, UCH, PR and AGE, so the list must not be longer
    // than those arrays.
    StandRecord(std::initializer_list<CompositionRow> rows)
    {
        int r = 0;
        for (const CompositionRow &row : rows) {
            rec_.DRV[r] = uint16_t(row.species);
            rec_.UCH[r] = uint8_t(row.participation);
            rec_.PR[r] = uint8_t(row.origin);
            rec_.AGE[r] = uint16_t(row.age);
            ++r;
        }
    }

    StandRecord &vg(int v) { rec_.VG = uint8_t(v); return *this; }
    StandRecord &vp(int v) { rec_.VP = uint16_t(v); return *this; }
    StandRecord &altitude(int v) { rec_.NADM_VIS = uint16_t(v); return *this; }
    StandRecord &slope(int v) { rec_.NAKLON = uint8_t(v); return *this; }
    StandRecord &soil(int v) { rec_.POCHVA = uint8_t(v); return *this; }
    StandRecord &bedrock(int v) { rec_.OSN_SKALA = uint8_t(v); return *this; }
    StandRecord &richness(int v) { rec_.BOGAT = uint8_t(v); return *this; }
    StandRecord &site(int v) { rec_.MESTO = uint16_t(v); return *this; }
    StandRecord &moisture(int v) { rec_.VLAGA = uint8_t(v); return *this; }
    StandRecord &relief(int v) { rec_.RELEF = uint8_t(v); return *this; }
    StandRecord &natura(int v) { rec_.NATURA1 = uint16_t(v); return *this; }
    StandRecord &purpose(int i, int v) { rec_.PREDN[i] = uint16_t(v); return *this; }
    // Row 1..11.
    StandRecord &height(int row, int decimetres) { rec_.H[row - 1] = uint16_t(decimetres); return *this; }
    // Like height, row is 1-based: density(1, 7) writes PYL[0].
    StandRecord &density(int row, int tenths) { rec_.PYL[row - 1] = uint8_t(tenths); return *this; }
    StandRecord &damage(int row, int64_t value) { rec_.ZS[row - 1] = value; return *this; }

    // The returned reference points into the builder, so it is valid only while the builder lives.
    operator const TPodotdelRec &() const { return rec_; }
    const TPodotdelRec &rec() const { return rec_; }

private:
    TPodotdelRec rec_{};
};
