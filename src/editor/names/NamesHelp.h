#pragma once

#include "core/nomenclature/MainNomenclature.h"

#include <QList>
#include <QString>

// What the names help beside the description form lists for a field: the entries of
// the field's nomenclature group, narrowed for the site fields to the codes the site
// type (or, for the mechanical composition, the soil) allows. The narrowing is a code
// list evaluated in code; no filter text is built from the fields' texts.

struct NamesHelpRow {
    int code = 0;
    QString ent1;
    QString ent2;
    QString ekran;
    QString print;
};

struct NamesHelpQuery {
    enum class Source { Names, NaturaZones, ProSites };
    Source source = Source::Names;
    int group = 0; // index into NameGroups
    QString tip;
    CodeFilter codes;
    int codeAbove = 0; // the cut kinds list only codes over 100
};

// The query for the field (by name) whose group is `group`, given the texts of the site
// type and soil fields.
NamesHelpQuery namesHelpQuery(const QString &fieldName, int group, const QString &siteTypeText,
                              const QString &soilText);
QList<NamesHelpRow> namesHelpRows(const NamesHelpQuery &query);
// The row the help puts the cursor on for the field's text: the first whose screen text
// equals it; for damages the first of the damage kind the text names, for origins the
// first whose first entry equals it. 0 when nothing matches (or for an empty text).
int namesHelpCurrentRow(const QList<NamesHelpRow> &rows, int group, const QString &text);
