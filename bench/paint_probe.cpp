// A Qt plugin that the start-up benchmark loads into the real schedule
// program (QT_QPA_GENERIC_PLUGINS=paintprobe): it waits for the first paint of
// the main window, writes the monotonic clock in nanoseconds and the process's
// resident memory in bytes into the file named by TK_PAINT_PROBE_FILE once that
// paint is done, and ends the program.
// The program itself knows nothing of it.

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class PaintProbe final : public QObject {
  public:
    explicit PaintProbe(QObject* parent) : QObject(parent) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched)->window();
        if (qobject_cast<QMainWindow*>(window) == nullptr) return false;
        m_seen = true;
        // The rest of this paint (every other widget, the flush) ends before
        // the loop takes the next timer.
        QTimer::singleShot(0, this, &PaintProbe::Painted);
        return false;
    }

  private:
    static void Painted() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long pages = 0, resident = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2) resident = 0;
            std::fclose(statm);
        }
        const char* name = std::getenv("TK_PAINT_PROBE_FILE");
        if (name != nullptr) {
            if (FILE* out = std::fopen(name, "w")) {
                std::fprintf(out, "%lld %lld\n",
                             static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                             resident * sysconf(_SC_PAGESIZE));
                std::fclose(out);
            }
        }
        _exit(0);
    }

    bool m_seen = false;
};

}  // namespace

class PaintProbePlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "paint_probe.json")

  public:
    QObject* create(const QString&, const QString&) override {
        auto* probe = new PaintProbe(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "paint_probe.moc"
