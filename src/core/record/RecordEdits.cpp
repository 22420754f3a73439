#include "core/record/RecordEdits.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

struct FieldEntry {
    int offset;
    int elementSize;
    int count;
};

// A value or a text is one field; an array is a field per element, as the form has a
// control per row, purpose or cut. The reserved bytes are one field each: no control
// shows them, so only the file ever changes them.
#define WHOLE(member) FieldEntry{int(offsetof(TPodotdelRec, member)), int(sizeof(TPodotdelRec::member)), 1}
#define EACH(member)                                                                                  \
    FieldEntry{int(offsetof(TPodotdelRec, member)),                                                   \
               int(sizeof(std::remove_all_extents_t<decltype(TPodotdelRec::member)>)),               \
               int(std::extent_v<decltype(TPodotdelRec::member)>)}

// clang-format off
const FieldEntry kFields[] = {
    WHOLE(RESERVED0), WHOLE(OTD), WHOLE(POD), WHOLE(GTU), WHOLE(AREA), WHOLE(ZEM), WHOLE(VG), WHOLE(VP),
    WHOLE(SK), EACH(PREDN), WHOLE(OBLAST), WHOLE(PODPOIAS), WHOLE(NADM_VIS), WHOLE(IZLOJENIE), WHOLE(RELEF),
    WHOLE(NAKLON), WHOLE(MESTO), WHOLE(STROEJ), WHOLE(SYSTOIANIE), WHOLE(POCHVA), WHOLE(MEH_SYS), WHOLE(KAMEN),
    WHOLE(PLYTN), WHOLE(DYLBO), WHOLE(VLAGA), WHOLE(OSN_SKALA), WHOLE(NELES), WHOLE(BOGAT), WHOLE(PRAVO),
    WHOLE(SHEMA), WHOLE(PASHA), WHOLE(PRC), EACH(SECH), EACH(SECHP), WHOLE(SECHG), WHOLE(SOB),
    WHOLE(MESTOOBIT), WHOLE(FONDOVA), WHOLE(SORT), WHOLE(POJAR), WHOLE(ZM), WHOLE(NASOKA), WHOLE(PP1),
    WHOLE(PP2), WHOLE(SMESVANE), WHOLE(SHEMA_ZALES), WHOLE(PP_AREA1), WHOLE(PP_AREA2), WHOLE(BS_ZALES),
    WHOLE(ZALES_GODINA), WHOLE(EROZ_ST), WHOLE(EROZTIP1), WHOLE(EROZVAL1), WHOLE(EROZTIP2), WHOLE(EROZVAL2),
    EACH(DRV), EACH(ARE), EACH(UCH), EACH(ETAJ), EACH(PR), EACH(AGE), EACH(PYL), EACH(H), EACH(B), EACH(D),
    EACH(VXA), EACH(V), EACH(VK), EACH(POLZ), EACH(POLZK), EACH(ZS), WHOLE(MASOVA_PYLNOTA), WHOLE(ZAPAS_MODE),
    WHOLE(POLZV_MODE), EACH(BS_DRV), EACH(BS_ARE), EACH(BS_UCH), EACH(BS_B), EACH(BS_Z), EACH(BS_ZALES_ROW),
    WHOLE(NATURA1), WHOLE(NATURA2), WHOLE(RESERVED1), WHOLE(BON_MODE), WHOLE(MARK), WHOLE(RESERVED2),
    WHOLE(SECHN2), WHOLE(ZM2), WHOLE(OBS), WHOLE(EKNM), WHOLE(SKLOP), WHOLE(PYLMIN), WHOLE(PYLMAX),
    WHOLE(AGEMIN), WHOLE(AGEMAX), WHOLE(PODRAST), WHOLE(SR_KLAS_POJAR), WHOLE(SECHN), WHOLE(VGG),
    WHOLE(NOVOUSTOENA), WHOLE(GR_STROEJ), WHOLE(HMIN), WHOLE(HMAX), WHOLE(DMIN), WHOLE(DMAX), WHOLE(LESFOND),
    WHOLE(SL),
};

// Fields the form works out when it reads its own fields back, from the fields they are
// worked out of. The read-back is the user's edit only where one of those was edited.
#define FIRST(member, n) FieldEntry{int(offsetof(TPodotdelRec, member)), \
    int(sizeof(std::remove_all_extents_t<decltype(TPodotdelRec::member)>)), n}
struct WorkedOut {
    std::vector<FieldEntry> from;
    std::vector<FieldEntry> fields;
};
const std::vector<WorkedOut> kWorkedOut = {
    // The storeys group the rows by their participations (the older viewer's rule also
    // by the species with a stock).
    {{EACH(UCH), EACH(DRV), EACH(V)}, {EACH(ETAJ)}},
    {{WHOLE(EKNM)}, {WHOLE(OBS)}},
    // The afforested area is the sum of the first six rows.
    {{FIRST(BS_ZALES_ROW, 6)}, {WHOLE(BS_ZALES)}},
    // The first nine cuts are shown side by side whatever gaps the record holds, so an
    // edit of one is an edit of the list; the tenth is kept as stored.
    {{FIRST(SECH, 9), FIRST(SECHP, 9)}, {FIRST(SECH, 9), FIRST(SECHP, 9)}},
};
// clang-format on
#undef WHOLE
#undef EACH
#undef FIRST

std::vector<RecordFieldSpan> buildSpans()
{
    std::vector<RecordFieldSpan> spans;
    for (const FieldEntry &field : kFields) {
        for (int i = 0; i < field.count; ++i)
            spans.push_back({field.offset + i * field.elementSize, field.elementSize});
    }
    return spans;
}

bool differs(const TPodotdelRec &a, const TPodotdelRec &b, const std::vector<FieldEntry> &fields)
{
    for (const FieldEntry &field : fields) {
        if (recordBytesDiffer(a, b, field.offset, field.elementSize * field.count))
            return true;
    }
    return false;
}

} // namespace

const std::vector<RecordFieldSpan> &recordFieldSpans()
{
    static const std::vector<RecordFieldSpan> spans = buildSpans();
    return spans;
}

bool recordBytesDiffer(const TPodotdelRec &a, const TPodotdelRec &b, int offset, int size)
{
    return std::memcmp(reinterpret_cast<const char *>(&a) + offset, reinterpret_cast<const char *>(&b) + offset,
                       size_t(size)) != 0;
}

TPodotdelRec mergeRecordEdits(const TPodotdelRec &shown, const TPodotdelRec &edited, const TPodotdelRec &now)
{
    TPodotdelRec merged = now;
    auto *out = reinterpret_cast<char *>(&merged);
    const auto *in = reinterpret_cast<const char *>(&edited);
    for (const RecordFieldSpan &span : recordFieldSpans()) {
        if (recordBytesDiffer(shown, edited, span.offset, span.size))
            std::memcpy(out + span.offset, in + span.offset, size_t(span.size));
    }
    for (const WorkedOut &rule : kWorkedOut) {
        if (!differs(shown, edited, rule.from))
            continue;
        for (const FieldEntry &field : rule.fields)
            std::memcpy(out + field.offset, in + field.offset, size_t(field.elementSize * field.count));
    }
    return merged;
}
