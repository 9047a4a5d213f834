#include "schedule/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <system_error>

#include "schedule/core/run_times_text.h"
#include "schedule/resources/menu.h"
#include "schedule/resources/strings.h"
#include "schedule/ui/accessible_names.h"
#include "schedule/ui/file_dialogs.h"
#include "schedule/ui/icons.h"
#include "schedule/ui/main_dialogs.h"
#include "schedule/ui/menu_state.h"
#include "schedule/ui/run_history.h"

namespace schedule::ui {
namespace {

namespace res = schedule::resources;

/// The Qt keys the accelerator table names by their virtual key codes.
struct VirtualKeyOf {
    Qt::Key qt;
    int virtualKey;
};
constexpr VirtualKeyOf kVirtualKeys[] = {
    {Qt::Key_Delete, res::kVkDelete}, {Qt::Key_Insert, res::kVkInsert},
    {Qt::Key_Return, res::kVkReturn}, {Qt::Key_Enter, res::kVkReturn},
    {Qt::Key_F1, res::kVkF1},
};

/// The key as the accelerator table sees it.
res::KeyStroke ToKeyStroke(const QKeyEvent& key) {
    res::KeyStroke stroke;
    for (const auto& known : kVirtualKeys)
        if (key.key() == known.qt) stroke.virtualKey = known.virtualKey;
    const Qt::KeyboardModifiers held = key.modifiers();
    if (held & Qt::ShiftModifier) stroke.modifiers |= res::kShift;
    if (held & Qt::ControlModifier) stroke.modifiers |= res::kControl;
    if (held & Qt::AltModifier) stroke.modifiers |= res::kAlt;
    // Ctrl with a letter types the control character: Ctrl+T is 20.
    if ((held & Qt::ControlModifier) && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        stroke.character = res::ControlCharacter(static_cast<char>(key.key() - Qt::Key_A + 'A'));
    return stroke;
}

/// An accelerator as the desktop names keys in menus ("Ctrl+T", "Del").
QString KeyLabel(const res::Accelerator& accelerator) {
    if (accelerator.kind == res::AccelKind::Character)
        return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + accelerator.key - 1))
            .toString(QKeySequence::NativeText);
    QKeyCombination combination(Qt::Key_unknown);
    for (const auto& known : kVirtualKeys) {
        if (known.virtualKey != accelerator.key) continue;
        Qt::KeyboardModifiers held;
        if (accelerator.modifiers & res::kShift) held |= Qt::ShiftModifier;
        if (accelerator.modifiers & res::kControl) held |= Qt::ControlModifier;
        if (accelerator.modifiers & res::kAlt) held |= Qt::AltModifier;
        combination = QKeyCombination(held, known.qt);
        break;
    }
    return QKeySequence(combination).toString(QKeySequence::NativeText);
}

}  // namespace

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

MainWindow::MainWindow(MainWindowParts parts)
    : m_parts(std::move(parts)),
      m_ownDialogs(m_parts.fileDialogs
                       ? nullptr
                       : std::make_unique<QtFileNameDialogs>(m_parts.display,
                                                             [this] { return m_file.szFileName; })),
      m_dialogs(m_parts.fileDialogs ? *m_parts.fileDialogs : *m_ownDialogs),
      m_display(this),
      m_locale(m_parts.winIniFile),
      m_runList(m_display, m_locale, m_parts.boxes),
      m_launcher(m_parts.shell, m_parts.boxes, m_cursors, m_files),
      m_timers([this](int id) { OnTimer(id); }),
      m_settings(m_parts.settingsFile),
      m_dispatcher(
          m_runList, m_launcher, m_parts.clock, m_timers, m_parts.boxes,
          [this] { return m_settings.ReadTime(); },
          [this] {
              // Also before the loop has begun: the loop ends as soon as it runs.
              QTimer::singleShot(0, qApp, [this] { m_parts.quit(); });
          }),
      m_file(m_runList, m_parts.clock, m_parts.boxes, m_cursors, *this, m_parts.locks),
      m_commands(m_runList, m_file, m_dispatcher, m_parts.boxes, m_dialogs, m_clip, Handle(),
                 [this] {
                     QMetaObject::invokeMethod(
                         this, [this] { m_commands.Delete(); }, Qt::QueuedConnection);
                 }),
      m_help(QString::fromUtf8(resources::LoadString(resources::kIdProgramName))),
      m_sessionStart(m_parts.sessionStartFolder, m_parts.program) {
    if (!m_parts.quit) m_parts.quit = [] { QCoreApplication::exit(0); };
    m_launcher.SetRunLog(m_parts.runLog);
    m_commands.SetDesktopClipboard([](const std::string& line) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(line));
    });
    if (m_parts.runLog && !m_parts.runLog->File().empty()) {
        m_launcher.Failures().SetWhereToRead("Each one is in the run log, " +
                                             m_parts.runLog->File().string() +
                                             ", and under Configure > Run History.");
    }
    if (!m_parts.trayAvailable)
        m_parts.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

    m_locale.ReadLanguage();
    m_file.szFileName.clear();

    setObjectName("PX");
    setWindowTitle("Schedule");
    setWindowIcon(ResourceIcon("SCHEDULE"));
    setAcceptDrops(true);
    QListView* list = m_display.Widget();
    list->setAcceptDrops(false);
    // The accelerator table is looked up for every key of this window: keys
    // go to the list (the window's focus) or, with nothing focused, to the
    // window itself, and a key a child leaves passes up to the window.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    installEventFilter(this);
    setCentralWidget(list);
    setFocusProxy(list);
    BuildMenu();
    resize(520, 340);
    centralWidget()->setAccessibleName("Scheduled entries");

    m_file.ReadVersion();
    m_settings.ReadOptions();
    m_dispatcher.SetDayRule([this] { return m_settings.Rule(); });
    m_file.SetDayRule([this] { return m_settings.Rule(); });
    m_display.Model()->SetToolTips([this](int row) { return LineToolTip(row); });
    SetCheck(res::kCmdAssocWarning, m_settings.bAssocWarning);
    SetCheck(res::kCmdHideIcon, m_settings.bHideIcon);
    if (m_settings.bHideIcon) m_timers.Start(kHideTimerId, kHidePeriodMs);
    m_dispatcher.StartCheckTimer(Handle());
    m_runList.LoadHeadEntry();
    m_file.UpdateWindowTitle();
    m_clip = {};

#if QT_CONFIG(sessionmanager)
    connect(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) {
            if (!m_file.bChanged || !manager.allowsInteraction()) return;
            if (!QueryEndSession()) manager.cancel();
            manager.release();
        },
        Qt::DirectConnection);
#endif
}

MainWindow::~MainWindow() {
    if (m_tray) m_tray->setContextMenu(nullptr);
    m_timers.Stop(kCheckTimerId);
    m_timers.Stop(kHideTimerId);
}

StartOutcome MainWindow::Start(const std::string& commandLine) {
    const auto showWindow = [this] {
        // Started with the session and Hide Icon on: straight to the tray,
        // or minimised, for the hide timer, until a tray is there.
        if (!m_parts.startedBySession || !m_settings.bHideIcon)
            show();
        else if (m_parts.trayAvailable())
            HideToTray();
        else
            showMinimized();
    };
    if (commandLine.empty()) {
        showWindow();
        return StartOutcome::Shown;
    }
    // A schedule that holds the file answers for it on the bus: its window,
    // not a second one, is the one to work in. Without a display here there
    // is nobody to show it to. Asked before the lock, whose first look at a
    // file is the one that tells what is wrong with it.
    if (m_parts.holders && !m_parts.display.withoutDisplay) {
        switch (m_parts.holders->BringForward(commandLine)) {
            case HolderAnswer::CameForward:
                return StartOutcome::HolderInFront;
            case HolderAnswer::WithoutWindow:
                m_parts.boxes.Show({.text = "|" + commandLine +
                                            "| is in use by another schedule, which runs "
                                            "without a window.",
                                    .caption = "Warning",
                                    .modality = platform::MbModality::Task});
                showWindow();
                return StartOutcome::FileHeld;
            case HolderAnswer::NoAnswer:
                break;  // told by the lock, as without a bus
        }
    }
    const bool taken = m_file.LoadScheduleFile(commandLine) != LoadResult::InUse;
    showWindow();
    return taken ? StartOutcome::Shown : StartOutcome::FileHeld;
}

HolderAnswer MainWindow::ComeForward() {
    if (m_parts.display.withoutDisplay) return HolderAnswer::WithoutWindow;
    if (m_destroyed) return HolderAnswer::NoAnswer;
    ShowFromTray();
    return HolderAnswer::CameForward;
}

void MainWindow::FlipSessionStart() {
    const std::filesystem::path file = m_file.szFileName;
    if (file.empty()) return;
    const bool on = !m_sessionStart.Has(file);
    const bool done = on ? m_sessionStart.Add(file, "Schedule: " + file.filename().string())
                         : m_sessionStart.Remove(file);
    if (!done) {
        const std::string reason = std::generic_category().message(errno);
        m_parts.boxes.Show({.text = "|" + m_sessionStart.EntryFor(file).string() + "| cannot be " +
                                    (on ? "written" : "removed") + ": " + reason + ".",
                            .caption = "Start with the Session",
                            .icon = platform::MbIcon::Warning,
                            .owner = Handle()});
    }
    SetCheck(res::kCmdSessionStart, m_sessionStart.Has(file));
}

void MainWindow::BuildMenu() {
    // Items are read without their key labels ("Add...", not "Add...\tIns"),
    // which come from the accelerator table: the keys work whatever has the
    // focus, through TranslateKey, and the menu only names them.
    InstallAccessibleNames();
    for (const auto& popup : res::kPxMenu.popups) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.text));
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::OnInitMenu);
        for (const auto& item : popup.items) {
            if (item.flags & res::kItemSeparator) {
                menu->addSeparator();
                continue;
            }
            QString text = QString::fromUtf8(item.text);
            if (const res::Accelerator* key = res::MenuKey(res::kPxAcc, item.id))
                text += "\t" + KeyLabel(*key);
            QAction* action = menu->addAction(text);
            action->setObjectName(QString("cmd%1").arg(item.id));
            action->setData(item.id);
            if (item.flags & (res::kItemChecked | res::kItemCheckable)) {
                action->setCheckable(true);
                action->setChecked(item.flags & res::kItemChecked);
            }
            const int id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
            m_actions[id] = action;
        }
    }
}

QAction* MainWindow::Action(int command) const {
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

void MainWindow::SetCheck(int command, bool on) {
    if (QAction* action = Action(command)) action->setChecked(on);
}

void MainWindow::SetTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
    UpdateTrayToolTip();
    // The title follows every change of the file's name (a file opened,
    // saved under a new name, or let go): so does the answer on the bus.
    AnswerForFile();
}

void MainWindow::AnswerForFile() {
    if (m_parts.holders)
        m_parts.holders->AnswerFor(m_file.szFileName, [this] { return ComeForward(); });
}

std::string MainWindow::LineToolTip(int row) const {
    std::string line;
    if (!m_runList.hSort.Read(row, line)) return {};
    return EntryToolTip(ParseEntryLine(line, LineForm::Full), m_settings.Rule(), m_locale);
}

QString MainWindow::TrayToolTip() const {
    const QString next = m_display.Count() > 0
                             ? "Next: " + QString::fromStdString(m_display.Line(0))
                             : QString("Nothing scheduled");
    return windowTitle() + "\n" + next;
}

void MainWindow::UpdateTrayToolTip() {
    if (!m_tray) return;
    const QString tip = TrayToolTip();
    if (m_tray->toolTip() != tip) m_tray->setToolTip(tip);
}

void MainWindow::OnInitMenu() {
    const MenuInputs inputs{.hasFileName = !m_file.szFileName.empty(),
                            .hasSelection = m_display.Selection() >= 0,
                            .clipValid = m_clip.bClipValid};
    for (const auto& [id, action] : m_actions) action->setEnabled(!IsGreyed(id, inputs));
    // The entry may have come or gone outside the program meanwhile.
    SetCheck(res::kCmdSessionStart, inputs.hasFileName && m_sessionStart.Has(m_file.szFileName));
}

EntryDialogContext MainWindow::EntryContext() {
    return EntryDialogContext{
        .runList = m_runList,
        .file = m_file,
        .settings = m_settings,
        .launcher = m_launcher,
        .locale = m_locale,
        .boxes = m_parts.boxes,
        .shell = m_parts.shell,
        .programIcons = m_programIcons,
        .openHelp =
            [this](const QString& keyword) { m_help.ShowSearch(m_parts.helpFile, keyword); },
        .clock = m_parts.clock,
    };
}

void MainWindow::OnCommand(int command) {
    if (m_destroyed) return;
    switch (command) {
        case res::kCmdNew:
            m_commands.New();
            break;
        case res::kCmdOpen:
            m_commands.Open();
            break;
        case res::kCmdSave:
            m_commands.Save();
            AnswerForFile();  // a file the save made has an identity of its own
            break;
        case res::kCmdSaveAs:
            m_commands.SaveAs();
            AnswerForFile();
            break;
        case res::kCmdAbout:
            RunAboutBox(this, QString::fromStdString(m_file.szVersion));
            break;
        case res::kCmdExit:
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
            break;
        case res::kCmdAdd: {
            auto context = EntryContext();
            AddEntryDialog(this, context);
            break;
        }
        case res::kCmdEdit: {
            auto context = EntryContext();
            EditEntryDialog(this, context);
            break;
        }
        case res::kCmdDelete:
            m_commands.Delete();
            break;
        case res::kCmdSettings:
            RunSettingsDialog(this, m_settings, m_dispatcher);
            break;
        case res::kCmdAssocWarning:
            m_settings.FlipAssocWarning();
            SetCheck(command, m_settings.bAssocWarning);
            break;
        case res::kCmdHideIcon:
            m_settings.FlipHideIcon();
            SetCheck(command, m_settings.bHideIcon);
            break;
        case res::kCmdSessionStart:
            FlipSessionStart();
            break;
        case res::kCmdTestEntry:
            m_launcher.TestEntry(Handle(), m_runList);
            break;
        case res::kCmdRunHistory:
            ShowHistory();
            break;
        case res::kCmdCut:
            m_commands.Cut();
            break;
        case res::kCmdCopy:
            m_commands.Copy();
            break;
        case res::kCmdPaste:
            m_commands.Paste();
            break;
        case res::kCmdHelpContents:
            bHelpUsed = true;
            m_help.ShowContents(m_parts.helpFile);
            break;
        case res::kCmdHelpSearch:
            bHelpUsed = true;
            m_help.ShowSearch(m_parts.helpFile, QString());
            break;
        case res::kCmdHelpOnHelp:
            bHelpUsed = true;
            m_help.ShowHowToUse(m_parts.helpFile);
            break;
        default:
            break;  // ids the table does not name do nothing
    }
}

void MainWindow::ShowHistory() {
    if (!m_history)
        m_history = new RunHistoryWindow(m_parts.runLog ? m_parts.runLog->File() : "", this);
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

void MainWindow::OnTimer(int id) {
    if (id == kHideTimerId) {
        // A window is never hidden while one of its dialogs is open: the
        // timer goes on and hides it at a later tick, once the dialog has
        // closed, if the window is still minimised then.
        const bool dialogOpen = QApplication::activeModalWidget() != nullptr;
        if (isMinimized() && !dialogOpen) HideToTray();
        if (!isMinimized() || !dialogOpen) m_timers.Stop(kHideTimerId);
    }
    m_dispatcher.FireDueEntries(Handle());
    UpdateTrayToolTip();
}

void MainWindow::HideToTray() {
    // Without a tray the hidden window could never be found again.
    if (!m_parts.trayAvailable()) return;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(ResourceIcon("SCHEDULE"), this);
        m_tray->setObjectName("trayIcon");
        connect(
            m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    ShowFromTray();
            });
        m_trayMenu = std::make_unique<QMenu>();
        m_trayMenu->setObjectName("trayMenu");
        QAction* show = m_trayMenu->addAction("&Show Window");
        show->setObjectName("trayShow");
        connect(show, &QAction::triggered, this, &MainWindow::ShowFromTray);
        QAction* exit = m_trayMenu->addAction("E&xit");
        exit->setObjectName("trayExit");
        connect(exit, &QAction::triggered, this, [this] { OnCommand(res::kCmdExit); });
        // Exit asks the window to close, which a dialog of it has to finish
        // first: meanwhile only Show Window is offered.
        connect(m_trayMenu.get(), &QMenu::aboutToShow, this,
                [exit] { exit->setEnabled(QApplication::activeModalWidget() == nullptr); });
        m_tray->setContextMenu(m_trayMenu.get());
    }
    m_tray->show();
    UpdateTrayToolTip();
    hide();
}

void MainWindow::ShowFromTray() {
    // The icon stays: its tip and menu serve a shown window as well, and an
    // icon shown again after being hidden is not always taken back by the
    // tray host.
    showNormal();
    raise();
    activateWindow();
    // The dialog that was open comes back above the window.
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        if (dialog->isMinimized()) dialog->showNormal();
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

bool MainWindow::QueryEndSession() {
    return m_commands.AskSaveBeforeEndSession();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_destroyed) {
        event->accept();
        return;
    }
    if (!m_commands.AskSaveBeforeClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Destroy();
}

void MainWindow::Destroy() {
    m_destroyed = true;
    setAcceptDrops(false);
    if (bHelpUsed) m_help.Quit();
    m_commands.AskSaveAtDestroy();
    // The window's timers go with it.
    m_timers.Stop(kCheckTimerId);
    m_timers.Stop(kHideTimerId);
    if (m_tray) m_tray->hide();
    m_parts.quit();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_settings.bHideIcon)
        m_timers.Start(kHideTimerId, kHidePeriodMs);
    QMainWindow::changeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    event->acceptProposedAction();
    if (files.isEmpty() || m_destroyed) return;
    auto context = EntryContext();
    AddEntryDialog(this, context, files);
}

bool MainWindow::TranslateKey(QKeyEvent* key) {
    const int command = res::TranslateAccelerator(res::kPxAcc, ToKeyStroke(*key));
    if (command == 0) return false;
    if (isMinimized() || m_destroyed) return true;
    OnInitMenu();  // the greying decides, as if the menu were being opened
    const QAction* action = Action(command);
    if (action && action->isEnabled()) OnCommand(command);
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == this || watched == m_display.Widget()))
        return TranslateKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_display.Widget()->viewport()) {
        if (!m_destroyed) {
            auto context = EntryContext();
            EditEntryDialog(this, context);
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace schedule::ui
