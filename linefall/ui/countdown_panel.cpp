/*
 * Shows the countdown as a Qt window and tray icon, and passes mouse, key, tray and timer events
 * to m_countdown, which decides what they do. The countdown answers through the CountdownWindow
 * calls, which set the title, the warning and the tray icon or ask for a repaint. Painting reads
 * m_countdown.bOn and m_warning, so both have to be up to date before a repaint. Start has to
 * follow construction, since it sets the countdown going and shows the window.
 */
#include "linefall/ui/countdown_panel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

#include "platform/qt/text_width.h"

namespace linefall {
namespace {

const char* PanelText(bool on) {
    return on ? "Click here to stop\nF1 for Help" : "Click here to start\nF1 for Help";
}

/// The window's least size, as it has always been.
constexpr int kLeastWidth = 150;
constexpr int kLeastHeight = 60;
/// Room around the warning band, and inside it around its text.
constexpr int kBandMargin = 4;

/// The panel as assistive technology sees it: a button whose name is the text
/// it shows and whose press does what a click does.
class PanelAccessible final : public QAccessibleWidget {
  public:
    explicit PanelAccessible(CountdownPanel* panel)
        : QAccessibleWidget(panel, QAccessible::Button), m_panel(panel) {}
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << pressAction();
    }
    void doAction(const QString& name) override {
        if (name == pressAction())
            m_panel->State().OnLButtonDown();
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    CountdownPanel* m_panel;
};

QAccessibleInterface* PanelAccessibleFactory(const QString&, QObject* object) {
    auto* panel = dynamic_cast<CountdownPanel*>(object);
    // Qt offers the factory objects of other classes too; null leaves those to its other
    // factories.
    return panel ? new PanelAccessible(panel) : nullptr;
}

}  // namespace

QIcon LoadIconResource(const char* name) {
    return QIcon(QString(":/linefall/%1.svg").arg(name));
}

// The timer callback uses m_countdown only when a tick arrives, so the timers can be handed to
// m_countdown's own constructor.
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
    resize(kLeastWidth, kLeastHeight);
    // Space and Enter switch the countdown as a click does.
    setFocusPolicy(Qt::StrongFocus);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PanelAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setAccessibleName(PanelText(false));
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { m_countdown.OnCommand(IDM_HELP); });
    connect(&m_tray, &QSystemTrayIcon::activated, this, &CountdownPanel::OnTrayActivated);
}

void CountdownPanel::Start() {
    // Comes before the minimising: with a positive total it adds the tray icon, through which a
    // window hidden by OnSize(true) can be reached.
    m_countdown.OnCreate();
    showMinimized();
}

void CountdownPanel::SetTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
    FitToText();
}

void CountdownPanel::Invalidate() {
    // The name follows bOn at once, while update() only queues a paint, so bOn must be set before
    // this call.
    setAccessibleName(PanelText(m_countdown.bOn));
    setAccessibleDescription(m_warning.isEmpty() ? windowTitle()
                                                 : windowTitle() + '\n' + m_warning);
    update();
}

void CountdownPanel::ShowWarning(const std::string& warning) {
    m_warning = QString::fromStdString(warning);
    // Measures m_warning, so it has to follow the assignment. Taking the warning back does not
    // shrink the window, as FitToText only grows it.
    FitToText();
    Invalidate();
}

QRect CountdownPanel::WarningRect(int width) const {
    const QFontMetrics metrics(font());
    const int top = 2 * metrics.lineSpacing() + kBandMargin;
    // Two margins on each side, the band's outer room and its inner one: a width of 150 leaves
    // 134, which is also the width paintEvent draws the text in.
    const int textWidth = std::max(1, width - 4 * kBandMargin);
    const QRect text = metrics.boundingRect(QRect(0, 0, textWidth, 10000),
                                            Qt::AlignHCenter | Qt::TextWordWrap, m_warning);
    return QRect(kBandMargin, top, width - 2 * kBandMargin, text.height() + 2 * kBandMargin);
}

// The present size takes part in both maxima, so the window grows when needed but keeps a larger
// size the user gave it and does not shrink when a shorter title follows.
void CountdownPanel::FitToText() {
    const int width =
        std::max({this->width(), kLeastWidth, platform::WidthShowingTitle(*this, windowTitle())});
    int height = std::max(this->height(), kLeastHeight);
    // Measured at the new width, since that decides the wrapping. bottom() is the last row inside,
    // hence the + 1: with a line spacing of 16 and a text 16 high, the band starts at 36, is 24
    // high, ends at 59 and asks for a height of 64.
    if (!m_warning.isEmpty())
        height = std::max(height, WarningRect(width).bottom() + 1 + kBandMargin);
    if (width != this->width() || height != this->height()) resize(width, height);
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
            // Without this return, the show() below would bring up an icon that was not added or
            // has been removed.
            if (!m_trayAdded) return;
            break;
        case TrayAction::Delete:
            m_trayAdded = false;
            m_tray.hide();
            return;
    }
    m_tray.setIcon(on ? m_iconOn : m_iconOff);
    m_tray.setToolTip(QString::fromStdString(tip));
    // Offscreen (or on the minimal platform) there is no tray to show it in,
    // and Qt would complain.
    const QString platform = QGuiApplication::platformName();
    if (platform != "offscreen" && platform != "minimal") m_tray.show();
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
        // Asked again because the window may have been restored before the queued call runs.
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
    const bool on = m_countdown.bOn;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::lightGray);
    painter.setPen(Qt::black);
    painter.setBrush(on ? QColor(0, 255, 0) : QColor(255, 0, 0));
    // The outline reaches one pixel past the rectangle's width and height, so 1 is taken off each
    // to keep the right and bottom border inside the panel.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, PanelText(on));
    if (!m_warning.isEmpty()) {
        const QRect band = WarningRect(width());
        painter.fillRect(band, QColor(255, 255, 192));
        painter.drawText(band.adjusted(kBandMargin, kBandMargin, -kBandMargin, -kBandMargin),
                         Qt::AlignHCenter | Qt::TextWordWrap, m_warning);
    }
}

void CountdownPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The title bar is known once the window is on the screen.
    FitToText();
}

void CountdownPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_countdown.OnLButtonDown();
    QWidget::mousePressEvent(event);
}

void CountdownPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A held key repeats and would switch the countdown back and forth; the repeats are
            // still accepted, so no parent gets them.
            if (!event->isAutoRepeat()) m_countdown.OnLButtonDown();
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CountdownPanel::changeEvent(QEvent* event) {
    // Passes on only minimising; other size changes reach OnSize through resizeEvent.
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

// Translates Qt's reasons into the mouse message numbers OnTrayNotify takes, which keeps Qt types
// out of the countdown: a middle click arrives as 519.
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
        case QSystemTrayIcon::MiddleClick:
            m_countdown.OnTrayNotify(ID_TRAYICON, static_cast<int>(TrayMouse::MiddleDown));
            break;
        case QSystemTrayIcon::Unknown:
            break;
    }
}

}  // namespace linefall
