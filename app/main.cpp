// The platewise executable: the main window and the event loop, nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Platewise");
    window.resize(650, 820);
    window.show();
    return app.exec();
}
