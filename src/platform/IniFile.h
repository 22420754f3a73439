#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An ".ini" file as the old programs kept "settings.ini" and "project.ini":
// Windows-1251 on disk, sections and keys compared without regard to letter case
// (Cyrillic included). Writes change the copy in memory; save() writes the whole file
// through a temporary file and a rename. A write changes only the line of its key (or
// adds one, with the file's own line end); every other line is written back byte for
// byte, its line end included.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    // Reads the file; a missing file, or one that is no regular file of sane size,
    // gives an empty ini and answers false.
    bool load();
    // Parses text already decoded; used by load().
    void parse(const QString &text);
    // Answers false with a message when the file cannot be written; a file that exists
    // but could not be loaded is never written over.
    bool save(QString *error = nullptr) const;
    QString toText() const;

    QString path() const { return path_; }
    void setPath(const QString &path) { path_ = path; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // A missing or non-numeric value gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    double readFloat(const QString &section, const QString &key, double defaultValue) const;
    // As the old programs did: a number, non-zero for true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeFloat(const QString &section, const QString &key, double value);
    void writeBool(const QString &section, const QString &key, bool value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

private:
    struct Line {
        QString key;   // empty for a line that is not key=value
        QString value;
        QString raw;   // the line as read, written back while the line is unchanged
        QString end;   // its line end as read; empty for a last line without one
        bool changed = false;
    };
    struct Section {
        QString name;  // empty for the lines before the first section
        Line header;   // the "[name]" line as read
        QList<Line> lines;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const Line *findLine(const QString &section, const QString &key) const;

    QString path_;
    QList<Section> sections_;
    QString lineEnd_ = QStringLiteral("\r\n"); // for lines this program adds
    QString unreadable_; // why an existing file could not be loaded
};
