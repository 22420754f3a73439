#include "platform/IniFile.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

IniFile::IniFile(const QString &path) : path_(path)
{
    load();
}

bool IniFile::load()
{
    sections_.clear();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(codepage::decodeWin1251(file.readAll()));
    return true;
}

void IniFile::parse(const QString &text)
{
    sections_.clear();
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnds);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    sections_.append(Section{});
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections_.append(Section{line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        Line entry;
        entry.raw = rawLine;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.startsWith(QLatin1Char(';'))) {
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
        }
        sections_.last().lines.append(entry);
    }
}

QString IniFile::toText() const
{
    QString text;
    for (const Section &section : sections_) {
        if (!section.name.isEmpty() || &section != &sections_.first())
            text += QLatin1Char('[') + section.name + QStringLiteral("]\r\n");
        for (const Line &line : section.lines) {
            if (line.key.isEmpty())
                text += line.raw;
            else
                text += line.key + QLatin1Char('=') + line.value;
            text += QStringLiteral("\r\n");
        }
    }
    return text;
}

bool IniFile::save(QString *error) const
{
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Неможе да бъде записан файл ") + path_;
        return false;
    }
    file.write(codepage::encodeWin1251(toText()));
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Неможе да бъде записан файл ") + path_;
        return false;
    }
    return true;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The leading unnamed block is not a section: it never matches a name.
    for (qsizetype i = 1; i < sections_.size(); ++i) {
        if (sections_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &sections_[i];
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line &line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0)
            return &line;
    }
    return nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Line *line = findLine(section, key);
    return line ? line->value : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    QString value = line->value;
    int result = 0;
    if (value.startsWith(QLatin1Char('$')))
        result = value.mid(1).toInt(&ok, 16);
    else if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        result = value.mid(2).toInt(&ok, 16);
    else
        result = value.toInt(&ok, 10);
    return ok ? result : defaultValue;
}

double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    QString value = line->value;
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    const double result = value.toDouble(&ok);
    return ok ? result : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (sections_.isEmpty())
        sections_.append(Section{});
    Section *s = findSection(section);
    if (!s) {
        sections_.append(Section{section, {}});
        s = &sections_.last();
    }
    for (Line &line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            line.value = value;
            return;
        }
    }
    // A new key goes after the section's last key, ahead of trailing blank lines.
    qsizetype at = s->lines.size();
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].raw.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{key, value, {}});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, QString::number(value, 'g', 15));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (qsizetype i = 1; i < sections_.size(); ++i)
        names.append(sections_[i].name);
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section)) {
        for (const Line &line : s->lines) {
            if (!line.key.isEmpty())
                names.append(line.key);
        }
    }
    return names;
}

void IniFile::eraseSection(const QString &section)
{
    for (qsizetype i = sections_.size() - 1; i >= 1; --i) {
        if (sections_[i].name.compare(section, Qt::CaseInsensitive) == 0)
            sections_.removeAt(i);
    }
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section)) {
        s->lines.removeIf([&key](const Line &line) {
            return !line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0;
        });
    }
}
