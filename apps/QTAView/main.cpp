#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QTA View"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QTA View"));
    window.show();
    return app.exec();
}
