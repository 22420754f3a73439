// The form collected back into a record, and the check whether it still shows the
// record it was given.

#include "editor/forms/TfrmEdit.h"

#include "composition/CellText.h"
#include "composition/CompositionGrid.h"
#include "composition/FutureCompositionGrid.h"
#include "core/forms/HeldCode.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/SubcompartmentNames.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cstring>
#include <optional>

namespace {

// Reads the form's texts; the first text that does not convert is kept for the message.
class FormReader {
public:
    explicit FormReader(const TfrmEdit &form) : form_(form) {}

    QString text(const char *name) const { return form_.field(QString::fromUtf8(name))->text(); }
    // 0 for an empty text, else the decimal integer.
    qint64 number(const char *name) { return numberOf(text(name)); }
    qint64 numberOf(const QString &value)
    {
        const QString trimmed = value.trimmed();
        if (trimmed.isEmpty())
            return 0;
        bool ok = false;
        const qint64 result = trimmed.toLongLong(&ok);
        if (!ok)
            fail(value);
        return ok ? result : 0;
    }
    // Tenths of the decimal number, the fraction dropped.
    qint64 tenths(const char *name)
    {
        const QString value = text(name).trimmed();
        if (value.isEmpty())
            return 0;
        // A stored area below 0 is shown with its sign and comes back as it was.
        const bool negative = value.size() > 1 && value.front() == u'-';
        const int result = cellScaledTruncated(negative ? value.mid(1) : value, 1);
        if (result < 0 && value != QLatin1String("-"))
            fail(value);
        return result < 0 ? 0 : negative ? -qint64(result) : result;
    }
    // The number before the first occurrence of the unit ("100%" -> 100).
    qint64 numberBefore(const char *name, QChar unit)
    {
        const QString value = text(name);
        const qsizetype at = value.indexOf(unit);
        return numberOf(at < 0 ? value : value.left(at));
    }
    // The code the field holds while the user leaves it; an edited text is looked up.
    qint64 code(const char *name, const char *group) const
    {
        const QString tip = QString::fromUtf8(group);
        return codeOf(name, [&tip](const QString &value) { return NameTextToCode(tip, value); });
    }
    qint64 codeOf(const char *name, const std::function<qint64(const QString &)> &lookUp) const
    {
        return heldCodeOr(form_.field(QString::fromUtf8(name)), lookUp);
    }
    bool checked(const char *name) const
    {
        return form_.findChild<QCheckBox *>(QString::fromUtf8(name))->isChecked();
    }
    const std::optional<QString> &failure() const { return failure_; }

private:
    void fail(const QString &value)
    {
        if (!failure_)
            failure_ = QStringLiteral("Невалидна стойност \"%1\"!").arg(value);
    }

    const TfrmEdit &form_;
    std::optional<QString> failure_;
};

template <class T>
T held(qint64 value)
{
    return T(value);
}

qint64 naturaCode(const QString &text)
{
    return text.isEmpty() ? 0 : NaturaTextToCode(text);
}

qint64 proSiteCode(const QString &text)
{
    return text.isEmpty() ? 0 : ProSiteEkranToCode(text);
}

} // namespace

bool TfrmEdit::collectForm(TPodotdelRec &r, bool forCheck, QString *message)
{
    if (valueNotHeld(message))
        return false;
    FormReader in(*this);
    if (forCheck || IsNewPodotdel) {
        r.OTD = held<quint16>(in.number("editOTD"));
        r.POD = PodotdelNameToCode(in.text("editPOD"));
    }
    // A new subcompartment is written into the open compartment's file, so it takes
    // that compartment's number: editOTD may already hold another one typed to go to,
    // the save asked for on the way there.
    if (!forCheck && IsNewPodotdel && CurrentOtdel != 0)
        r.OTD = CurrentOtdel;
    const QString gtu = in.text("editGTU");
    if (!gtu.trimmed().isEmpty()) {
        const quint8 typed = held<quint8>(in.numberOf(gtu));
        if (typed != CurrentGtu) {
            GtuChanged = true;
            CurrentGtu = typed;
        }
    }
    r.GTU = CurrentGtu;
    r.ZEM = held<quint8>(in.number("editZEM"));
    r.EKNM = held<qint32>(in.number("editEKNM"));
    r.OBS = in.text("editEKNM").isEmpty() ? 0 : held<quint16>(EknmToObs(r.EKNM));
    r.SK = held<quint16>(in.code("editSK", "sk"));
    r.AREA = held<qint32>(in.tenths("editArea"));
    r.VG = held<quint8>(in.code("editVG", "vg"));
    r.VP = held<quint16>(in.code("editVP", "vp"));
    for (int i = 1; i <= 10; ++i)
        r.PREDN[i - 1] = held<quint16>(in.code(QStringLiteral("editPREDN%1").arg(i).toUtf8().constData(), "nzn"));
    r.SOB = held<quint8>(in.code("editSOB", "sob"));
    r.MESTOOBIT = held<quint16>(in.code("editMESTOOBIT", "mesto"));
    r.NATURA1 = held<quint16>(in.codeOf("editNATURA1", naturaCode));
    r.NATURA2 = held<quint16>(in.codeOf("editNATURA2", naturaCode));
    r.SKLOP = held<quint8>(in.number("editSKLOP"));
    r.FONDOVA = held<quint16>(in.code("edinFONDOVA", "fond"));
    r.SORT = held<quint8>(in.code("editSORT", "sort"));
    r.POJAR = held<quint8>(in.code("editPOJAR", "pojar"));
    r.PASHA = held<quint8>(in.code("editPASHA", "pas"));

    r.SYSTOIANIE = held<quint8>(in.code("editSYSTOIANIE", "sys"));
    r.STROEJ = held<quint8>(in.code("editSTROEJ", "stru"));
    setShortStringText(r.SHEMA, in.text("editSHEMA").left(8));
    r.NELES = held<quint8>(in.number("editNELES"));
    r.NADM_VIS = held<quint16>(in.number("editNADM_VIS"));
    r.IZLOJENIE = held<quint8>(in.code("editIZLOJENIE", "iz"));
    r.NAKLON = held<quint8>(in.number("editNAKLON"));
    r.RELEF = held<quint8>(in.code("editRELEF", "cr"));
    r.POCHVA = held<quint8>(in.code("editPOCHVA", "pt"));
    r.OSN_SKALA = held<quint8>(in.code("editOSN_SKALA", "os"));
    r.OBLAST = held<quint8>(in.code("editOBLAST", "go"));
    r.MESTO = held<quint16>(in.code("editMESTO", "tm"));
    r.BOGAT = held<quint8>(in.code("editBOGAT", "ocb"));
    r.VLAGA = held<quint8>(in.code("editVLAGA", "vlg"));
    r.PRAVO = held<quint8>(in.number("editPRAVO"));
    r.DYLBO = held<quint8>(in.code("editDYLBO", "dlb"));
    r.PLYTN = held<quint8>(in.code("editPLYTN", "pltn"));
    r.KAMEN = held<quint8>(in.code("editKAMEN", "kam"));
    r.MEH_SYS = held<quint8>(in.code("editMEH_SYS", "ms"));
    r.PODPOIAS = held<quint8>(in.code("editPODPOIAS", "pp"));

    r.EROZ_ST = held<quint8>(in.code("editEROZ_ST", "erost"));
    r.EROZTIP1 = held<quint8>(in.code("editEROZTIP1", "ero"));
    r.EROZVAL1 = held<quint8>(in.numberBefore("editEROZVAL1", QLatin1Char('%')));
    r.EROZTIP2 = held<quint8>(in.code("editEROZTIP2", "ero"));
    r.EROZVAL2 = held<quint8>(in.numberBefore("editEROZVAL2", QLatin1Char('m')));

    gridSS->collectRows(r);
    gridBS->collectRows(r);

    // Cuts are packed; the tenth position is kept.
    for (int j = 0; j < 9; ++j) {
        r.SECH[j] = 0;
        r.SECHP[j] = 0;
    }
    int q = 0;
    for (int j = 1; j <= 9; ++j) {
        // An edited kind is looked up. The check takes only the cut kinds over 100, as the
        // look-up it uses does, a held kind too: a stored kind of 100 or less is left out.
        const quint16 code = held<quint16>(heldCodeOr(field(QStringLiteral("editSECH%1").arg(j)),
                                                      [forCheck](const QString &kind) {
                                                          return forCheck ? NameTextToCode(QStringLiteral("vs"), kind)
                                                                          : NameTextToCode2(QStringLiteral("vs"), kind);
                                                      }));
        if (!code || (forCheck && code <= kLastVsCodeBeforeCutKinds))
            continue;
        r.SECH[q] = code;
        const QString share = field(QStringLiteral("editSECHP%1").arg(j))->text();
        if (!share.isEmpty())
            r.SECHP[q] = held<quint16>(in.numberOf(share));
        ++q;
    }
    r.PRC = held<quint8>(in.numberBefore("editPRC12", QLatin1Char('%')));
    r.SECHG = held<quint8>(in.number("editSECHG"));
    r.ZALES_GODINA = held<quint8>(in.number("editZALES_GODINA"));
    r.NASOKA = held<quint8>(in.code("editNASOKA", "ns"));
    r.PP1 = held<quint8>(in.code("editPP1", "pcp"));
    r.PP_AREA1 = held<qint32>(in.tenths("editPP_AREA1"));
    r.PP2 = held<quint8>(in.code("editPP2", "pcp"));
    r.PP_AREA2 = held<qint32>(in.tenths("editPP_AREA2"));
    r.SMESVANE = held<quint8>(in.code("editSMESVANE", "sms"));
    setShortStringText(r.SHEMA_ZALES, in.text("editSHEMA_ZALES").left(8));
    r.MARK = in.checked("chbMark") ? 1 : 0;
    r.ZM = held<quint16>(in.codeOf("editZM", proSiteCode));
    r.AGEMIN = held<quint16>(in.number("editAGEMIN"));
    r.AGEMAX = held<quint16>(in.number("editAGEMAX"));
    r.PYLMIN = held<quint8>(in.number("editPYLMIN"));
    r.PYLMAX = held<quint8>(in.number("editPYLMAX"));
    // The older viewer build has no controls for these: the record keeps what it holds.
    if (build_ != Build::yrdViewer) {
        r.VGG = held<quint8>(in.code("editVGG", "vgg"));
        r.SECHN = held<quint8>(in.code("editSECHN", "vsn"));
        r.SECHN2 = held<quint8>(in.code("editSECHN2", "vsn"));
        r.PODRAST = in.checked("chbPodrast") ? 1 : 0;
        r.ZM2 = held<quint16>(in.codeOf("editZM2", proSiteCode));
        r.HMIN = held<quint8>(in.number("editHMIN"));
        r.HMAX = held<quint8>(in.number("editHMAX"));
        r.DMIN = held<quint8>(in.number("editDMIN"));
        r.DMAX = held<quint8>(in.number("editDMAX"));
        r.NOVOUSTOENA = in.checked("chbNovoustoena") ? 1 : 0;
        r.GR_STROEJ = in.checked("chbSTROEJ") ? 1 : 0;
        r.LESFOND = in.checked("chbLESFOND") ? 1 : 0;
        r.SL = held<quint8>(in.number("editSL"));
    }

    if (in.failure() && message)
        *message = *in.failure();
    return !in.failure();
}

// Collected into a copy first: a text that does not convert leaves the record as it was.
bool TfrmEdit::FormToRecord(QString *message)
{
    TPodotdelRec collected = CurrentPodotdel;
    if (!collectForm(collected, false, message))
        return false;
    CurrentPodotdel = collected;
    CutsChanged = false;
    return true;
}

bool TfrmEdit::CollectFormRecord(TPodotdelRec &record)
{
    record = TPodotdelRec{};
    return collectForm(record, true, nullptr);
}

bool TfrmEdit::RecordsEqual(const TPodotdelRec &shown, const TPodotdelRec &collected) const
{
    // Both copies lose what the comparison leaves out, then compare byte for byte.
    const auto comparable = [this](TPodotdelRec r) {
        r.RESERVED0 = 0;
        std::memset(r.RESERVED1, 0, sizeof r.RESERVED1);
        std::memset(r.RESERVED2, 0, sizeof r.RESERVED2);
        std::memset(r.ETAJ, 0, sizeof r.ETAJ);
        std::memset(r.BS_Z, 0, sizeof r.BS_Z);
        r.SECH[9] = 0;
        r.SECHP[9] = 0;
        r.SR_KLAS_POJAR = 0;
        if (build_ == Build::yrdViewer) {
            // Fields the older build never reads cannot have been changed on it.
            r.VGG = r.SECHN = r.SECHN2 = r.PODRAST = 0;
            r.ZM2 = 0;
            r.HMIN = r.HMAX = r.DMIN = r.DMAX = 0;
            r.NOVOUSTOENA = r.GR_STROEJ = r.LESFOND = r.SL = 0;
        }
        if (IsNewPodotdel) {
            r.OTD = 0;
            r.POD = 0;
        }
        // The form shows every use mode other than 2, 3 and 5 as the standard mode 1, so
        // a stored 0 is the same as 1: a record just shown is not modified.
        if (r.POLZV_MODE != 2 && r.POLZV_MODE != 3 && r.POLZV_MODE != 5)
            r.POLZV_MODE = 1;
        // The schemes compare as texts: bytes past their length do not count.
        for (ShortString8 *text : {&r.SHEMA, &r.SHEMA_ZALES}) {
            const int length = std::min<int>(text->length, 8);
            std::memset(text->text + length, 0, size_t(8 - length));
        }
        return r;
    };
    const TPodotdelRec a = comparable(shown);
    const TPodotdelRec b = comparable(collected);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void TfrmEdit::CheckModified()
{
    if (!RecordShown)
        return;
    TPodotdelRec scratch;
    // A text the record cannot hold differs from it.
    DataModified = !CollectFormRecord(scratch) || !RecordsEqual(CurrentPodotdel, scratch);
    refreshModifiedMark();
}
