#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The record is stored as it lies in memory: the compartment data files were written
// by a little-endian program and are read and written with a plain copy.
static_assert(std::endian::native == std::endian::little,
              "compartment data files are little-endian and copied as they lie in memory");

// A Pascal short string of capacity 8: a length byte and 8 bytes of Windows-1251 text.
// Bytes past the length are not significant but are kept as read.
#pragma pack(push, 1)
struct ShortString8 {
    uint8_t length;
    char text[8];
};
#pragma pack(pop)
static_assert(sizeof(ShortString8) == 9);

QString shortStringText(const ShortString8 &value);
// Keeps at most 8 bytes of the encoded text; characters outside Windows-1251 become '?'.
void setShortStringText(ShortString8 &value, const QString &text);

// One subcompartment's taxation description: exactly 700 bytes, packed, little-endian.
// Arrays that the forms count from 1 (rows 1..11, purposes 1..10) are counted from 0
// here: row i is element i - 1.
// Members of a packed struct may be unaligned: copy a value out rather than binding a
// reference or pointer to it.
#pragma pack(push, 1)
struct TPodotdelRec {
    uint8_t RESERVED0;           // kept unchanged
    uint16_t OTD;                // compartment number, 1..9999
    uint16_t POD;                // subcompartment-name code
    uint8_t GTU;                 // forestry section
    int32_t AREA;                // tenths of a hectare
    uint8_t ZEM;                 // land area (ZEMID of zemname.dbf)
    uint8_t VG;                  // "vg"
    uint16_t VP;                 // "vp"
    uint16_t SK;                 // "sk"
    uint16_t PREDN[10];          // "nzn"; element 0 is the leading purpose
    uint8_t OBLAST;              // "go"
    uint8_t PODPOIAS;            // "pp"
    uint16_t NADM_VIS;           // metres
    uint8_t IZLOJENIE;           // "iz"
    uint8_t RELEF;               // "cr"
    uint8_t NAKLON;              // degrees
    uint16_t MESTO;              // "tm"
    uint8_t STROEJ;              // "stru"
    uint8_t SYSTOIANIE;          // "sys"
    uint8_t POCHVA;              // "pt"
    uint8_t MEH_SYS;             // "ms"
    uint8_t KAMEN;               // "kam"
    uint8_t PLYTN;               // "pltn"
    uint8_t DYLBO;               // "dlb"
    uint8_t VLAGA;               // "vlg"
    uint8_t OSN_SKALA;           // "os"
    uint8_t NELES;               // percent
    uint8_t BOGAT;               // "ocb"
    uint8_t PRAVO;               // percent
    ShortString8 SHEMA;          // planting scheme
    uint8_t PASHA;               // "pas"
    uint8_t PRC;                 // percent
    uint16_t SECH[10];           // "vs"; the last element is never written by the editor
    uint16_t SECHP[10];          // percent of the cutting in the same element of SECH
    uint8_t SECHG;               // two-digit year
    uint8_t SOB;                 // "sob"
    uint16_t MESTOOBIT;          // "mesto"
    uint16_t FONDOVA;            // "fond"
    uint8_t SORT;                // "sort"
    uint8_t POJAR;               // "pojar"
    uint16_t ZM;                 // protected site (prosites.dbf)
    uint8_t NASOKA;              // "ns"
    uint8_t PP1;                 // "pcp"
    uint8_t PP2;                 // "pcp"
    uint8_t SMESVANE;            // "sms"
    ShortString8 SHEMA_ZALES;    // afforestation scheme
    int32_t PP_AREA1;            // tenths of a hectare
    int32_t PP_AREA2;            // tenths of a hectare
    int32_t BS_ZALES;            // sum of BS_ZALES1..BS_ZALES6, tenths of a hectare
    uint8_t ZALES_GODINA;        // two-digit year
    uint8_t EROZ_ST;             // "erost"
    uint8_t EROZTIP1;            // "ero"
    uint8_t EROZVAL1;            // percent
    uint8_t EROZTIP2;            // "ero"
    uint8_t EROZVAL2;            // metres
    uint16_t DRV[11];            // "dv"
    uint16_t ARE[11];            // tenths of a hectare
    uint8_t UCH[11];             // tenths; the rows of one storey sum to 10
    uint8_t ETAJ[11];
    uint8_t PR[11];              // "pro"
    uint16_t AGE[11];            // years
    uint8_t PYL[11];             // tenths
    uint16_t H[11];              // tenths of a metre
    uint8_t B[11];
    uint16_t D[11];              // centimetres
    uint16_t VXA[11];            // m³ per hectare
    uint16_t V[11];              // m³
    uint16_t VK[11];             // m³ with branches
    uint16_t POLZ[11];           // m³
    uint16_t POLZK[11];          // m³ with branches
    int64_t ZS[11];              // damage value; only values above 0 are damages
    uint16_t MASOVA_PYLNOTA;     // × 100
    uint8_t ZAPAS_MODE;
    uint8_t POLZV_MODE;
    uint16_t BS_DRV[11];         // "dv"
    uint16_t BS_ARE[11];         // tenths of a hectare
    uint8_t BS_UCH[11];          // tenths
    uint8_t BS_B[11];
    uint8_t BS_Z[11];            // kept unchanged
    uint16_t BS_ZALES_ROW[11];   // BS_ZALES1..BS_ZALES11, tenths of a hectare
    uint16_t NATURA1;            // naturazones.dbf
    uint16_t NATURA2;
    uint8_t RESERVED1[44];       // kept unchanged
    uint8_t BON_MODE;
    uint8_t MARK;                // 0 or 1
    uint8_t RESERVED2[7];        // kept unchanged
    uint8_t SECHN2;              // "vsn"
    uint16_t ZM2;                // protected site (prosites.dbf)
    uint16_t OBS;                // municipality
    int32_t EKNM;                // EKATTE settlement
    uint8_t SKLOP;               // tenths
    uint8_t PYLMIN;              // tenths
    uint8_t PYLMAX;              // tenths
    uint16_t AGEMIN;             // years
    uint16_t AGEMAX;             // years
    uint8_t PODRAST;             // 0 or 1
    uint8_t SR_KLAS_POJAR;       // written only by the batch derivations
    uint8_t SECHN;               // "vsn"
    uint8_t VGG;                 // "vgg"
    uint8_t NOVOUSTOENA;         // 0 or 1
    uint8_t GR_STROEJ;           // 0 or 1
    uint8_t HMIN;                // metres
    uint8_t HMAX;                // metres
    uint8_t DMIN;                // centimetres
    uint8_t DMAX;                // centimetres
    uint8_t LESFOND;             // 0 or 1
    uint8_t SL;                  // "ст.лист" number
};
#pragma pack(pop)

inline constexpr int kPodotdelRecSize = 700;
inline constexpr int kCompositionRows = 11;

static_assert(sizeof(TPodotdelRec) == kPodotdelRecSize);
static_assert(alignof(TPodotdelRec) == 1);
static_assert(std::is_trivially_copyable_v<TPodotdelRec>);

static_assert(offsetof(TPodotdelRec, RESERVED0) == 0);
static_assert(offsetof(TPodotdelRec, OTD) == 1);
static_assert(offsetof(TPodotdelRec, POD) == 3);
static_assert(offsetof(TPodotdelRec, GTU) == 5);
static_assert(offsetof(TPodotdelRec, AREA) == 6);
static_assert(offsetof(TPodotdelRec, ZEM) == 10);
static_assert(offsetof(TPodotdelRec, VG) == 11);
static_assert(offsetof(TPodotdelRec, VP) == 12);
static_assert(offsetof(TPodotdelRec, SK) == 14);
static_assert(offsetof(TPodotdelRec, PREDN) == 16);
static_assert(offsetof(TPodotdelRec, OBLAST) == 36);
static_assert(offsetof(TPodotdelRec, PODPOIAS) == 37);
static_assert(offsetof(TPodotdelRec, NADM_VIS) == 38);
static_assert(offsetof(TPodotdelRec, IZLOJENIE) == 40);
static_assert(offsetof(TPodotdelRec, RELEF) == 41);
static_assert(offsetof(TPodotdelRec, NAKLON) == 42);
static_assert(offsetof(TPodotdelRec, MESTO) == 43);
static_assert(offsetof(TPodotdelRec, STROEJ) == 45);
static_assert(offsetof(TPodotdelRec, SYSTOIANIE) == 46);
static_assert(offsetof(TPodotdelRec, POCHVA) == 47);
static_assert(offsetof(TPodotdelRec, MEH_SYS) == 48);
static_assert(offsetof(TPodotdelRec, KAMEN) == 49);
static_assert(offsetof(TPodotdelRec, PLYTN) == 50);
static_assert(offsetof(TPodotdelRec, DYLBO) == 51);
static_assert(offsetof(TPodotdelRec, VLAGA) == 52);
static_assert(offsetof(TPodotdelRec, OSN_SKALA) == 53);
static_assert(offsetof(TPodotdelRec, NELES) == 54);
static_assert(offsetof(TPodotdelRec, BOGAT) == 55);
static_assert(offsetof(TPodotdelRec, PRAVO) == 56);
static_assert(offsetof(TPodotdelRec, SHEMA) == 57);
static_assert(offsetof(TPodotdelRec, PASHA) == 66);
static_assert(offsetof(TPodotdelRec, PRC) == 67);
static_assert(offsetof(TPodotdelRec, SECH) == 68);
static_assert(offsetof(TPodotdelRec, SECHP) == 88);
static_assert(offsetof(TPodotdelRec, SECHG) == 108);
static_assert(offsetof(TPodotdelRec, SOB) == 109);
static_assert(offsetof(TPodotdelRec, MESTOOBIT) == 110);
static_assert(offsetof(TPodotdelRec, FONDOVA) == 112);
static_assert(offsetof(TPodotdelRec, SORT) == 114);
static_assert(offsetof(TPodotdelRec, POJAR) == 115);
static_assert(offsetof(TPodotdelRec, ZM) == 116);
static_assert(offsetof(TPodotdelRec, NASOKA) == 118);
static_assert(offsetof(TPodotdelRec, PP1) == 119);
static_assert(offsetof(TPodotdelRec, PP2) == 120);
static_assert(offsetof(TPodotdelRec, SMESVANE) == 121);
static_assert(offsetof(TPodotdelRec, SHEMA_ZALES) == 122);
static_assert(offsetof(TPodotdelRec, PP_AREA1) == 131);
static_assert(offsetof(TPodotdelRec, PP_AREA2) == 135);
static_assert(offsetof(TPodotdelRec, BS_ZALES) == 139);
static_assert(offsetof(TPodotdelRec, ZALES_GODINA) == 143);
static_assert(offsetof(TPodotdelRec, EROZ_ST) == 144);
static_assert(offsetof(TPodotdelRec, EROZTIP1) == 145);
static_assert(offsetof(TPodotdelRec, EROZVAL1) == 146);
static_assert(offsetof(TPodotdelRec, EROZTIP2) == 147);
static_assert(offsetof(TPodotdelRec, EROZVAL2) == 148);
static_assert(offsetof(TPodotdelRec, DRV) == 149);
static_assert(offsetof(TPodotdelRec, ARE) == 171);
static_assert(offsetof(TPodotdelRec, UCH) == 193);
static_assert(offsetof(TPodotdelRec, ETAJ) == 204);
static_assert(offsetof(TPodotdelRec, PR) == 215);
static_assert(offsetof(TPodotdelRec, AGE) == 226);
static_assert(offsetof(TPodotdelRec, PYL) == 248);
static_assert(offsetof(TPodotdelRec, H) == 259);
static_assert(offsetof(TPodotdelRec, B) == 281);
static_assert(offsetof(TPodotdelRec, D) == 292);
static_assert(offsetof(TPodotdelRec, VXA) == 314);
static_assert(offsetof(TPodotdelRec, V) == 336);
static_assert(offsetof(TPodotdelRec, VK) == 358);
static_assert(offsetof(TPodotdelRec, POLZ) == 380);
static_assert(offsetof(TPodotdelRec, POLZK) == 402);
static_assert(offsetof(TPodotdelRec, ZS) == 424);
static_assert(offsetof(TPodotdelRec, MASOVA_PYLNOTA) == 512);
static_assert(offsetof(TPodotdelRec, ZAPAS_MODE) == 514);
static_assert(offsetof(TPodotdelRec, POLZV_MODE) == 515);
static_assert(offsetof(TPodotdelRec, BS_DRV) == 516);
static_assert(offsetof(TPodotdelRec, BS_ARE) == 538);
static_assert(offsetof(TPodotdelRec, BS_UCH) == 560);
static_assert(offsetof(TPodotdelRec, BS_B) == 571);
static_assert(offsetof(TPodotdelRec, BS_Z) == 582);
static_assert(offsetof(TPodotdelRec, BS_ZALES_ROW) == 593);
static_assert(offsetof(TPodotdelRec, NATURA1) == 615);
static_assert(offsetof(TPodotdelRec, NATURA2) == 617);
static_assert(offsetof(TPodotdelRec, RESERVED1) == 619);
static_assert(offsetof(TPodotdelRec, BON_MODE) == 663);
static_assert(offsetof(TPodotdelRec, MARK) == 664);
static_assert(offsetof(TPodotdelRec, RESERVED2) == 665);
static_assert(offsetof(TPodotdelRec, SECHN2) == 672);
static_assert(offsetof(TPodotdelRec, ZM2) == 673);
static_assert(offsetof(TPodotdelRec, OBS) == 675);
static_assert(offsetof(TPodotdelRec, EKNM) == 677);
static_assert(offsetof(TPodotdelRec, SKLOP) == 681);
static_assert(offsetof(TPodotdelRec, PYLMIN) == 682);
static_assert(offsetof(TPodotdelRec, PYLMAX) == 683);
static_assert(offsetof(TPodotdelRec, AGEMIN) == 684);
static_assert(offsetof(TPodotdelRec, AGEMAX) == 686);
static_assert(offsetof(TPodotdelRec, PODRAST) == 688);
static_assert(offsetof(TPodotdelRec, SR_KLAS_POJAR) == 689);
static_assert(offsetof(TPodotdelRec, SECHN) == 690);
static_assert(offsetof(TPodotdelRec, VGG) == 691);
static_assert(offsetof(TPodotdelRec, NOVOUSTOENA) == 692);
static_assert(offsetof(TPodotdelRec, GR_STROEJ) == 693);
static_assert(offsetof(TPodotdelRec, HMIN) == 694);
static_assert(offsetof(TPodotdelRec, HMAX) == 695);
static_assert(offsetof(TPodotdelRec, DMIN) == 696);
static_assert(offsetof(TPodotdelRec, DMAX) == 697);
static_assert(offsetof(TPodotdelRec, LESFOND) == 698);
static_assert(offsetof(TPodotdelRec, SL) == 699);

// Zeroes every field, the reserved ranges and the two scheme lengths. The scheme text
// bytes are left as they were: with a zero length they are not significant.
void ClearPodotdelRecord(TPodotdelRec &record);

// The record's 700 bytes as stored, and back. fromBytes needs exactly 700 bytes.
QByteArray podotdelRecordBytes(const TPodotdelRec &record);
bool podotdelRecordFromBytes(QByteArrayView bytes, TPodotdelRec &record);
