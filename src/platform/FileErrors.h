#pragma once

#include <QString>

// The reason a file operation failed, in the users' language: every reason the writer
// and the readers can meet has our own words; a code we have no words for is said as a
// system error, with the system's text beside it.
QString fileErrorReason(int code);
// The same for a reason already turned into the system's text (what QFile's
// errorString() and std::strerror give): a text of the table's reasons is put into our
// words, a text already in our words stays as it is, and any other system text is said
// as a system error beside our words.
QString fileErrorReason(const QString &systemText);
// True when the code has words of its own in the table.
bool hasOwnFileErrorWords(int code);
// What is said of a name that is there but is no regular file (a FIFO, a device, a folder).
QString notRegularFileReason();
// What is said of a symbolic link whose target is not there.
QString brokenLinkReason();
// "Не може да бъде отворен файл <name> (<reason>)": the file named as the message's
// reader knows it, and why it could not be opened, in the table's words.
QString fileOpenFailureText(const QString &name, const QString &reason);
