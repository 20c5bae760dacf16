#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvalen");
    QApplication::setOrganizationName("Corvalen");
    QMainWindow window;
    window.setWindowTitle("Corvalen");
    window.resize(900, 600);
    window.show();
    return app.exec();
}
