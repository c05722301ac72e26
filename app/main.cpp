// The platewise executable: the main window and the event loop, nothing else.
#include "app/platewise_app.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow root;
    platewise::app::PlatewiseApp app(root);
    root.show();
    return QApplication::exec();
}
