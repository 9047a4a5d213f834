#include "linefall/ui/countdown_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QSvgRenderer>
#include <QTimer>

// The resources live in a static library: register them before first use.
static void InitResources() {
    Q_INIT_RESOURCE(linefall);
}

namespace linefall {

QIcon LoadIconResource(const char* name) {
    InitResources();
    QSvgRenderer svg(QString(":/linefall/%1.svg").arg(name));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

CountdownPanel::CountdownPanel(const Settings& settings, const platform::Clock& clock,
                               std::function<void()> hangUp)
    : m_timers([this](int id) { m_countdown.OnTimer(id); }),
      m_iconOn(LoadIconResource("LINEFALL_ON")),
      m_iconOff(LoadIconResource("LINEFALL_OFF")),
      m_help("Linefall"),
      m_countdown(settings, clock, m_timers, *this, std::move(hangUp)) {
    setObjectName("linefall");
    setWindowTitle("Linefall");
    setWindowIcon(LoadIconResource("LINEFALLICON"));
    resize(150, 60);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { m_countdown.OnCommand(IDM_HELP); });
    connect(&m_tray, &QSystemTrayIcon::activated, this, &CountdownPanel::OnTrayActivated);
}

void CountdownPanel::Start() {
    m_countdown.OnCreate();
    showMinimized();
}

void CountdownPanel::SetTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
}

std::string CountdownPanel::Title() const {
    return windowTitle().toStdString();
}

void CountdownPanel::Tray(TrayAction action, bool on, const std::string& tip) {
    switch (action) {
        case TrayAction::Add:
            m_trayAdded = true;
            break;
        case TrayAction::Modify:
            if (!m_trayAdded) return;
            break;
        case TrayAction::Delete:
            m_trayAdded = false;
            m_tray.hide();
            return;
    }
    m_tray.setIcon(on ? m_iconOn : m_iconOff);
    m_tray.setToolTip(QString::fromStdString(tip));
    // Offscreen there is no tray to show it in, and Qt would complain.
    if (QGuiApplication::platformName() != "offscreen") m_tray.show();
}

bool CountdownPanel::HasTray() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CountdownPanel::ShowNormal() {
    showNormal();
    raise();
    activateWindow();
}

void CountdownPanel::Hide() {
    // Hidden once the minimising has finished, so the window system does not
    // undo it.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized()) hide();
    });
}

void CountdownPanel::OpenHelp() {
    m_help.ShowContents(kHelpFile);
}

void CountdownPanel::Quit() {
    QCoreApplication::exit(0);
}

void CountdownPanel::paintEvent(QPaintEvent*) {
    const bool on = m_countdown.bOn != 0;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::lightGray);
    painter.setPen(Qt::black);
    painter.setBrush(on ? QColor(0, 255, 0) : QColor(255, 0, 0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop,
                     on ? "Click here to stop\nF1 for Help" : "Click here to start\nF1 for Help");
}

void CountdownPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_countdown.OnLButtonDown();
    QWidget::mousePressEvent(event);
}

void CountdownPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && isMinimized()) m_countdown.OnSize(true);
    QWidget::changeEvent(event);
}

void CountdownPanel::resizeEvent(QResizeEvent* event) {
    m_countdown.OnSize(false);
    QWidget::resizeEvent(event);
}

void CountdownPanel::closeEvent(QCloseEvent* event) {
    m_countdown.OnDestroy();
    event->accept();
}

void CountdownPanel::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            m_countdown.OnTrayNotify(ID_TRAYICON, static_cast<int>(TrayMouse::LeftDown));
            break;
        case QSystemTrayIcon::DoubleClick:
            m_countdown.OnTrayNotify(ID_TRAYICON, static_cast<int>(TrayMouse::LeftDoubleClick));
            break;
        case QSystemTrayIcon::Context:
            m_countdown.OnTrayNotify(ID_TRAYICON, static_cast<int>(TrayMouse::RightDown));
            break;
        case QSystemTrayIcon::Unknown:
        case QSystemTrayIcon::MiddleClick:
            break;
    }
}

}  // namespace linefall
