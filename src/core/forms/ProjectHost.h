#pragma once

#include <QString>

class QMenu;
class QWidget;

// The parts of the main window that opening and closing a project change. The
// open-project dialog reaches the main window only through this, so neither form's
// header needs the other.
class ProjectHost {
public:
    virtual ~ProjectHost() = default;

    virtual QWidget *hostWindow() = 0;
    virtual QString CaptionBase() const = 0;
    virtual void EnableProjectMenus(bool enabled) = 0;
    virtual void showProjectFolder(const QString &folder) = 0;
    virtual QMenu *projectMenu() const = 0;
    // While a scan over the project's records runs, the project may neither close nor
    // give way to another.
    virtual bool isScanRunning() const { return false; }
};
