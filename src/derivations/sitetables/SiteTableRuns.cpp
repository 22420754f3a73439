#include "derivations/sitetables/SiteTableRuns.h"

#include "derivations/report/ChangeReport.h"

#include "core/util/CsvText.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/taxation/SiteLookups.h"
#include "core/taxation/TaxTables.h"

bool siteTypeTableReady(QString &message)
{
    if (!HabitatTypeTable.isEmpty())
        return true;
    message = QStringLiteral("Липсва таблица на месторастенията (habitattype.csv) в папката на програмата! "
                             "Данните не могат да бъдат определени.");
    return false;
}

bool growthTableReady(QString &message)
{
    if (!GrowthTable.isEmpty())
        return true;
    message = QStringLiteral("Липсва таблица на растежа (growth.csv) в папката на програмата! "
                             "Бонитетите не могат да бъдат определени.");
    return false;
}

AutoInputRun::AutoInputRun(const AutoInputOptions &options) : options_(options), kind_(autoInputKind(options.kind))
{
}

QString AutoInputRun::kindCaption() const
{
    return kind_ ? QString::fromUtf8(kind_->caption).toUpper() : QString();
}

bool AutoInputRun::apply(quint16 otd, TPodotdelRec &rec)
{
    if (!kind_ || (options_.markedOnly && rec.MARK == 0))
        return false;
    const std::optional<quint8> value = autoInputValue(rec, *kind_, options_.onlyWhenMissing, options_.overwrite);
    if (!value)
        return false;
    rec.*kind_->field = *value;
    ++count_;
    area_ += rec.AREA > 0 ? quint64(rec.AREA) : 0;
    lines_.append(recordLinePrefix(otd, rec) + QStringLiteral("нова стойност: %1")
                                                .arg(NameCodeToPrint(QString::fromLatin1(kind_->group), *value)));
    return true;
}

bool SubBeltRun::apply(quint16 otd, TPodotdelRec &rec)
{
    if ((options_.markedOnly && rec.MARK == 0) || (options_.onlyMissing && rec.PODPOIAS != 0))
        return false;
    const QString ref = recordLinePrefix(otd, rec);
    if (rec.MESTO == 0) {
        if (rec.VP >= 1 && rec.VP <= 6)
            log_.append(ref + QStringLiteral("Липсва месторастене"));
        return false;
    }
    const SubBeltChoice choice = subBeltChoice(GetHabitatAttrText(rec.MESTO, QStringLiteral("PODPOIAS")));
    if (choice.value <= 0 || choice.value > 255)
        return false;
    if (choice.count > 1) {
        ++skipped_;
        memo_.append(ref + QStringLiteral("Неможе да бъде опеделен подпояс, възможни са %1 стойности").arg(choice.count));
        return false;
    }
    const quint8 before = rec.PODPOIAS;
    rec.PODPOIAS = quint8(choice.value);
    ++determined_;
    memo_.append(ref + QStringLiteral("Подпояс \"%1\"").arg(NameCodeToPrint(QStringLiteral("pp"), rec.PODPOIAS)));
    return rec.PODPOIAS != before;
}

bool BonitetRun::apply(quint16 otd, TPodotdelRec &rec)
{
    if ((options_.markedOnly && rec.MARK == 0) || (!options_.recalculateManual && rec.BON_MODE == 1))
        return false;
    const QString ref = recordLinePrefix(otd, rec);
    bool changed = false;
    for (const TableBonitet &row : tableBonitets(rec, options_.onlyMissing)) {
        const int r = row.row - 1;
        if (row.bonitet > 0) {
            changed = changed || rec.B[r] != row.bonitet || rec.BON_MODE != 0;
            rec.B[r] = row.bonitet;
            rec.BON_MODE = 0;
            ++count_;
            lines_.append(ref + QStringLiteral("Въведен бонитет %1 за \"%2\" в ред %3")
                                    .arg(row.bonitet)
                                    .arg(NameCodeToPrint(QStringLiteral("dv"), row.species))
                                    .arg(row.row));
        } else {
            // The bonitet the row had stays: the table not knowing one is no reason to lose it.
            QString height = QString::number(row.height, 'f', 1);
            height.replace(QLatin1Char('.'), systemDecimalSeparator());
            lines_.append(ref + QStringLiteral("Не може да бъде определен бонитет в ред %1 (%2, уч:%3, пр:%4, възр:%5, вис:%6)")
                                    .arg(row.row)
                                    .arg(NameCodeToPrint(QStringLiteral("dv"), row.species))
                                    .arg(row.participation)
                                    .arg(row.origin)
                                    .arg(row.age)
                                    .arg(height));
        }
    }
    return changed;
}
