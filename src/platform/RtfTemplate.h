#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One named table of texts merged into a template row by row.
struct RtfDataset {
    QString name;
    QStringList fields;
    QList<QStringList> rows;  // one text per field
};

// Fills an RTF template with named texts and the rows of named datasets, and writes
// the result. The template is any RTF document holding these markers in its text:
//   <<name>>                  the text of the variable "name"
//   <<scan:L>> ... <<endscan:L>>
//                             what stands between is written once per row of dataset L
//   <<L.FIELD>>               inside a scan: the text of FIELD in the current row
// A marker must be written in one run of text (no formatting inside it). Values are
// escaped for RTF and written as Unicode escapes, so any word processor shows them.
// A template whose markers the merge cannot resolve (unknown, damaged by formatting,
// a known name left without its ">>", a field outside its scan), an empty one and one
// whose braces do not pair are refused: no document ever keeps a marker. A "<<" that
// starts no marker is text.
class RtfTemplate {
public:
    void setTemplateFile(const QString &path) { templatePath_ = path; }
    void setOutputFile(const QString &path) { outputPath_ = path; }
    void clearVariables() { names_.clear(), values_.clear(); }
    // False when the name is already taken.
    bool addVariable(const QString &name, const QString &value);

    // Reads the template, merges and writes the output through a temporary file. On a
    // failure nothing is written (an earlier output stays as it was) and error says why,
    // naming the file.
    bool execute(const QList<RtfDataset> &datasets, QString *error = nullptr) const;

    // The merge itself, over template text already read.
    bool merge(const QString &templateText, const QList<RtfDataset> &datasets, QString *result,
               QString *error = nullptr) const;

private:
    // Merges text[from, to) into out; inside a scan, with the dataset and its row.
    bool mergeRange(const QString &text, qsizetype from, qsizetype to, const QList<RtfDataset> &datasets,
                    const RtfDataset *scanned, const QStringList *row, QString &out, QString &why) const;

    QString templatePath_;
    QString outputPath_;
    QStringList names_;
    QStringList values_;
};
