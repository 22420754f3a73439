#include "editor/forms/TfrmEdit.h"

TfrmEdit *frmEdit = nullptr;

TfrmEdit::TfrmEdit(QWidget *parent) : QMainWindow(parent)
{
    frmEdit = this;
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(QStringLiteral("Въвеждане на данни"));
    resize(480, 320);
}

TfrmEdit::~TfrmEdit()
{
    if (frmEdit == this)
        frmEdit = nullptr;
}
