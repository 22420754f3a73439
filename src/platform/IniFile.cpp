/*
 * Keeps an ini file in memory as a list of sections, each a list of lines that remember their raw
 * text and their own line end, so save() can rebuild unchanged lines exactly. After parsing,
 * section 0 is always the unnamed block of lines before the first header, and every lookup skips
 * it. load() reads and decodes the file and hands the text to parse(); reads find the first key
 * that matches without regard to case; writes either mark an existing line changed or insert a new
 * one; toText() reassembles everything and save() encodes it and replaces the file. save() refuses
 * when load() recorded that an existing file could not be read.
 */
#include "platform/IniFile.h"

#include "platform/CodePage.h"
#include "platform/FileRead.h"
#include "platform/FileReplace.h"

#include <QFileInfo>


namespace {

// Far beyond any settings or project file; a bigger one is not an ini file.
constexpr qint64 kMaxIniFileSize = 16 * 1024 * 1024;

} // namespace

// Loads at once; a failed load leaves an empty ini, with unreadable_ set if the file existed.
IniFile::IniFile(const QString &path) : path_(path)
{
    load();
}

bool IniFile::load()
{
    // Cleared first, so a failed reload leaves an empty ini rather than the earlier contents.
    sections_.clear();
    unreadable_.clear();
    QByteArray bytes;
    QString reason;
    if (!readRegularFile(path_, bytes, &reason, kMaxIniFileSize)) {
        // Written back, a file that exists but could not be read would lose every
        // section this program did not set.
        if (QFileInfo::exists(path_))
            unreadable_ = reason;
        return false;
    }
    parse(codepage::decodeWin1251(bytes));
    return true;
}

void IniFile::parse(const QString &text)
{
    sections_.clear();
    // The first line end seen in the text replaces this default, so added lines in a file of bare
    // LF lines also end in LF.
    lineEnd_ = QStringLiteral("\r\n");
    bool endSeen = false;
    // The unnamed leading block; lines before the first header land here.
    sections_.append(Section{});
    for (qsizetype start = 0; start < text.size();) {
        qsizetype stop = start;
        // A line runs up to the next CR or LF.
        while (stop < text.size() && text[stop] != u'\r' && text[stop] != u'\n')
            ++stop;
        qsizetype next = stop;
        if (next < text.size())
            next += text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n' ? 2 : 1;
        Line entry;
        entry.raw = text.mid(start, stop - start);
        entry.end = text.mid(stop, next - stop);
        start = next;
        if (!endSeen && !entry.end.isEmpty()) {
            lineEnd_ = entry.end;
            endSeen = true;
        }

        const QString line = entry.raw.trimmed();
        // A header needs brackets at both ends after trimming: "[ Main ]" names "Main", but
        // "[Main] ;note" is no header and falls through to the key test.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections_.append(Section{line.mid(1, line.size() - 2).trimmed(), entry, {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 makes "=x" no key, and a ';' line stays a plain line even when it holds '='.
        if (eq > 0 && !line.startsWith(QLatin1Char(';'))) {
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
        }
        sections_.last().lines.append(entry);
    }
}

QString IniFile::toText() const
{
    QStringList texts;
    QStringList ends;
    const auto add = [&](const Line &line, const QString &text) {
        texts.append(text);
        ends.append(line.end);
    };
    for (const Section &section : sections_) {
        // The leading block has no header line to write.
        if (&section != &sections_.first()) {
            // A section added by writeString has no raw header, so one is built from its name.
            if (section.header.raw.isEmpty())
                add(Line{{}, {}, {}, lineEnd_}, QLatin1Char('[') + section.name + QLatin1Char(']'));
            else
                add(section.header, section.header.raw);
        }
        for (const Line &line : section.lines)
            add(line, line.changed ? line.key + QLatin1Char('=') + line.value : line.raw);
    }
    QString text;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        text += texts[i];
        // A last line without its end gets one when a line now follows it.
        text += ends[i].isEmpty() && i + 1 < texts.size() ? lineEnd_ : ends[i];
    }
    return text;
}

bool IniFile::save(QString *error) const
{
    // A reason recorded by load() blocks the write and is reported as the failure.
    QString reason = unreadable_;
    if (reason.isEmpty() && replaceFileContents(path_, codepage::encodeWin1251(toText()), &reason))
        return true;
    if (error)
        *error = fileWriteFailureText(path_, reason);
    return false;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The leading unnamed block is not a section: it never matches a name.
    for (qsizetype i = 1; i < sections_.size(); ++i) {
        // The first match wins, so a section name that appears twice is read only from its first
        // occurrence.
        if (sections_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &sections_[i];
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // Shares the const lookup; the cast is sound because the object itself is not const here.
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line &line : s->lines) {
        // Non-key lines have empty keys and never match; the first matching key wins.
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
    // "$1F" and "0x1F" both read as hexadecimal 31, "12" as decimal; "1F" without a prefix fails
    // and gives the default.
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
    // A decimal comma is accepted: "3,5" reads as 3.5.
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    const double result = value.toDouble(&ok);
    return ok ? result : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default travels as 1 or 0, so a non-numeric value such as "yes" gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // An ini that was never parsed has no sections; the unnamed block is put first so index 0
    // stays the one findSection skips.
    if (sections_.isEmpty())
        sections_.append(Section{});
    Section *s = findSection(section);
    if (!s) {
        // Its header has no raw text, so toText writes "[section]" for it.
        sections_.append(Section{section, {}});
        s = &sections_.last();
    }
    for (Line &line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            // An equal value leaves the line unchanged, so it is still written back as read.
            if (line.value != value) {
                line.value = value;
                line.changed = true;
            }
            return;
        }
    }
    // A new key goes after the section's last key, ahead of trailing blank lines.
    qsizetype at = s->lines.size();
    // For lines "a=1", "", "" this stops at 1, putting the new key between "a=1" and the blanks.
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].raw.trimmed().isEmpty())
        --at;
    // Empty raw and changed set, so toText writes it as key=value with the file's line end.
    s->lines.insert(at, Line{key, value, {}, lineEnd_, true});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    // Fifteen significant digits, so 0.1 is written "0.1" rather than with the binary rounding
    // tail.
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
    // Walks backwards so removeAt does not shift unvisited indices; every section of that name
    // goes, not only the first that findSection would find, and the unnamed block at 0 is never
    // touched.
    for (qsizetype i = sections_.size() - 1; i >= 1; --i) {
        if (sections_[i].name.compare(section, Qt::CaseInsensitive) == 0)
            sections_.removeAt(i);
    }
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section)) {
        // Removes every line with that key, but only in the first section of that name.
        s->lines.removeIf([&key](const Line &line) {
            return !line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0;
        });
    }
}
