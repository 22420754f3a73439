#pragma once

#include <QString>

// The import kinds whose CSV template the user can save: "area", "natura", "imoti",
// "oldpod", "notes".
struct CsvTemplateKind {
    const char *kind;
    const char *fileName; // offered in the save dialog
    const char *header;   // the one line the template holds
};

inline constexpr CsvTemplateKind kCsvTemplates[] = {
    {"area", "qta_area_import.csv", "ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ"},
    {"natura", "qta_natura_import.csv", "ОТДЕЛ;ПОДОТДЕЛ;НАТУРА ЗОНА 1;НАТУРА ЗОНА 2"},
    {"imoti", "qta_imoti_import.csv", "Отдел;Подотдел;Идентификатор_на_имот"},
    {"oldpod", "qta_oldpod_import.csv", "Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка"},
    {"notes", "qta_notes_import.csv", "Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4"},
};

// The default file name of the kind; empty for an unknown kind.
QString csvTemplateFileName(const QString &kind);

// Writes the kind's header line in Windows-1251 with CR LF over any file at path; an
// unknown kind leaves an empty file. False with the message when it cannot be written.
bool GetCsvTemplate(const QString &kind, const QString &path, QString *message = nullptr);
