#pragma once

// Answers a program's save dialog as a user does: chooses a filter from its list of
// types, types a name and presses Enter. A second showing of the dialog (after "Не" to a
// replace question) is counted and cancelled. Header only: the tests that use it link
// Qt Widgets and Qt Test.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

struct SaveDialogDriver {
    int shown = 0;         // showings of the dialog
    bool finished = false; // the command returned: nothing more is answered
};

namespace save_dialog_detail {

inline void cancelASecondShowing(const std::shared_ptr<SaveDialogDriver> &driver)
{
    if (driver->finished)
        return;
    if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
        ++driver->shown;
        dialog->reject();
    }
}

} // namespace save_dialog_detail

// Arms the answer for the next save dialog: filter is the position in its list of types,
// from 0. With QTA_SCREENSHOTS set, the dialog as answered is saved there as picture.
inline std::shared_ptr<SaveDialogDriver> answerSaveDialog(int filter, const QString &name,
                                                          const QString &picture = QString())
{
    auto driver = std::make_shared<SaveDialogDriver>();
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no save dialog";
        ++driver->shown;
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_LT(filter, types->count());
        QTest::keyClick(types, Qt::Key_Home);
        for (int down = 0; down < filter; ++down)
            QTest::keyClick(types, Qt::Key_Down);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        if (!picture.isEmpty() && qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            dialog->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + u'/' + picture);
        QTimer::singleShot(0, [driver] { save_dialog_detail::cancelASecondShowing(driver); });
        QTest::keyClick(edit, Qt::Key_Return);
        // A dialog still open after Enter has refused the name: the test fails, not hangs.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the save dialog stayed open";
            dialog->reject();
        }
    });
    return driver;
}
