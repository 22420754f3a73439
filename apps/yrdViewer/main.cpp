#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yrdViewer"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("yrdViewer"));
    window.show();
    return app.exec();
}
