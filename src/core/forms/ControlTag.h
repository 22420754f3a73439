#pragma once

class QObject;

// The Tag every menu item and many controls carry: in the main window 0 marks what
// needs an open project, in the description form 0 marks an editing command. An
// object without a tag reads as 0, as a freshly placed control always did.
int controlTag(const QObject *object);
void setControlTag(QObject *object, int tag);
