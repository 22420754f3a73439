/*
 * Runs a form modally or shows it modeless. A dialog uses its own exec. Any other widget is made
 * application-modal for the call and given a local event loop that a Hide event or the form's
 * destruction ends. Its earlier modality is restored if the form still exists.
 */
#include "core/forms/ModalForm.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace {

// Ends the loop when the form goes away by any road: closed, hidden or destroyed.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop *loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            loop_->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *loop_;
};

} // namespace

void showModalForm(QWidget *form)
{
    if (!form)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    QPointer<QWidget> guard(form);
    const Qt::WindowModality previous = form->windowModality();
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(&loop);
    form->installEventFilter(&watcher);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    form->raise();
    form->activateWindow();
    // A form that never became visible would send no Hide event, so the loop runs only when it
    // shows.
    if (form->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(previous);
    }
}

void showModelessForm(QWidget *form)
{
    if (!form)
        return;
    form->show();
    form->raise();
    form->activateWindow();
}
