#include "derivations/replacement/DataReplaceRun.h"

namespace {

QString kindCaptionUpper(int kind)
{
    const DataReplaceKind *k = dataReplaceKind(kind);
    return k ? QString::fromUtf8(k->caption).toUpper() : QString();
}

} // namespace

DataReplaceRun::DataReplaceRun(int kind, const DataReplaceChoice &oldChoice, const DataReplaceChoice &newChoice,
                               bool markedOnly)
    : kind_(kind), old_(oldChoice), new_(newChoice), markedOnly_(markedOnly)
{
    QString ignored;
    dataReplaceCode(kind, oldChoice, oldCode_, ignored);
    dataReplaceCode(kind, newChoice, newCode_, ignored);
}

bool DataReplaceRun::visit(uint16_t otdel, TPodotdelRec &record)
{
    if (markedOnly_ && record.MARK == 0)
        return false;
    switch (replaceDataCode(record, kind_, oldCode_, newCode_)) {
    case ReplaceOutcome::Unchanged:
        return false;
    case ReplaceOutcome::SkippedDuplicate:
        // Counted among the subcompartments, but its area is not summed.
        ++report_.changed;
        report_.lines.append(recordLinePrefix(otdel, record)
                             + QStringLiteral("пропусната дублирана стойност: %1").arg(new_.text));
        return false;
    case ReplaceOutcome::Changed:
        break;
    }
    const QString what = newCode_ != 0 ? QStringLiteral("нова стойност: %1").arg(new_.text)
                                       : QStringLiteral("изтрита стойност: %1").arg(old_.text);
    report_.addChange(record, recordLinePrefix(otdel, record) + what);
    return true;
}

QString DataReplaceRun::upperCaption() const
{
    return kindCaptionUpper(kind_);
}

QString DataReplaceRun::progressMessage() const
{
    return QStringLiteral("Промяна на данни за ") + upperCaption() + QStringLiteral("...");
}

QStringList DataReplaceRun::summary(const QString &projectTitle, const QString &projectYear,
                                    const QString &elapsed) const
{
    return report_.summary(
        QStringLiteral("Промяна на данни за %1 - %2 %3").arg(upperCaption(), projectTitle, projectYear),
        {QStringLiteral("* старa стойност: %1 (код %2)").arg(old_.text, QString::number(oldCode_)),
         QStringLiteral("* нова стойност: %1 (код %2)").arg(new_.text, QString::number(newCode_))},
        elapsed);
}

QString DataReplaceRun::nothingFoundCaption(const QString &projectTitle, const QString &projectYear) const
{
    return QStringLiteral("Промяна на %1 - %2 %3").arg(upperCaption(), projectTitle, projectYear);
}

QString DataReplaceRun::nothingFoundText() const
{
    const QString text = markedOnly_
        ? QStringLiteral("Не бяха открити маркирани данни в които съществува %1 със стойност \"%2\".")
        : QStringLiteral("Не бяха открити данни в които съществува %1 със стойност \"%2\".");
    return text.arg(upperCaption(), old_.text);
}

QString DataReplaceRun::confirmationCaption(int kind, const QString &projectTitle, const QString &projectYear)
{
    return QStringLiteral("Промяна на данни %1 - %2 %3").arg(kindCaptionUpper(kind), projectTitle, projectYear);
}

QString DataReplaceRun::confirmationText(int kind)
{
    return QStringLiteral("ВНИМАНИЕ!  ПРОМЯНАТА на данни за %1 ще препокрие съществуващите стойности, уверете се "
                          "че сте направили архивно копие на проекта!\r\nЖелаете ли да продължите?")
        .arg(kindCaptionUpper(kind));
}
