#pragma once

#include <QString>

// The reason a file operation failed, in the users' language: the reasons users meet
// have our own words; any other keeps the system's text, which is all there is to say.
QString fileErrorReason(int code);
// The same for a reason already turned into the system's text (what QFile's
// errorString() and std::strerror give): a text of the table's reasons is put into our
// words; any other text stays as it is.
QString fileErrorReason(const QString &systemText);
// What is said of a name that is there but is no regular file (a FIFO, a device, a folder).
QString notRegularFileReason();
