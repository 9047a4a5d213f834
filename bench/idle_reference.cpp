// The reference for the idle cost of schedule: a bare Qt program that shows
// one window and runs a one-second precise timer that does nothing, which is
// what any Qt program that checks something once a second must pay.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(520, 340);
    window.show();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start(1000);
    return QApplication::exec();
}
