#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// The habitat codes of a CSV file "ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ", one subcompartment a
// line. The whole file is read before any record changes.

struct HabitatCsvEntry {
    quint16 otd = 0;
    quint16 pod = 0;  // subcompartment-name code
    quint16 code = 0; // "mesto" code
    bool used = false;
};

struct HabitatCsv {
    QList<HabitatCsvEntry> entries; // in file order
    QStringList log;                // the lines for the message window
    int lineCount = 0;
};

// Asked for a line whose compartment is not a number (after the first line, which may
// be a header): true goes on with the next line, false ends the import.
using HabitatCsvErrorQuestion = std::function<bool(int line)>;

// Refused: the file is no text file, or too large (error holds the imports' text, which
// names the file). Unreadable: error holds the reason it could not be read.
enum class HabitatCsvResult { Read, Empty, Unreadable, Refused, Cancelled };

HabitatCsvResult readHabitatCsv(const QString &path, HabitatCsv &csv, const HabitatCsvErrorQuestion &askContinue,
                                QString *error = nullptr);
