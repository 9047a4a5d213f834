/*
 * Shows an HTML help file in a single window with buttons for contents, keyword search, going back
 * and instructions. Each way of opening help goes through Load, which builds the window if there
 * is none, reads the file if another page is showing and brings the window to the front. Keywords
 * are the named anchors of the file, and going to a topic means scrolling to its anchor.
 * m_helpFile is the file the buttons work on, while m_loadedFile tells what the browser holds; the
 * two differ while the instructions are shown.
 */
#include "platform/qt/help_viewer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

namespace platform {
namespace {

// The names in bold are the labels of the buttons made in Load and PickKeyword, so change them
// together.
const char* kHowToUse = R"(<h2>How to Use Help</h2>
<p>Help opens at its <b>Contents</b>: scroll, or click a link to go to a topic.</p>
<p><b>Search</b> lists the keywords of the help. Type the first letters of a word to narrow
the list, choose a keyword and press <b>Show</b> (or double-click it) to go to its topic.</p>
<p><b>Contents</b> brings you back to the start, <b>Back</b> to the topic you saw before.
Press <b>Close</b> or Esc to close help; the program goes on running.</p>)";

// An unreadable file and an empty one both give an empty string, which Load shows as a file that
// cannot be read.
QString ReadAll(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(in.readAll());
}

/// Lets the user pick a keyword; empty when cancelled.
QString PickKeyword(QWidget* parent, const QStringList& keywords, const QString& partialKey) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Search");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Type a word, or select one from the list:", &dialog));
    auto* filter = new QLineEdit(partialKey, &dialog);
    auto* list = new QListWidget(&dialog);
    layout->addWidget(filter);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    auto* show = buttons->addButton("Show", QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    auto refill = [&] {
        list->clear();
        // An empty filter is a prefix of every keyword, so the whole list is shown.
        for (const auto& k : keywords)
            if (k.startsWith(filter->text(), Qt::CaseInsensitive)) list->addItem(k);
        if (list->count() > 0) list->setCurrentRow(0);
        show->setEnabled(list->count() > 0);
    };
    // Run once by hand, as the filter's first text was set before the signal was connected.
    refill();
    QObject::connect(filter, &QLineEdit::textChanged, &dialog, refill);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return {};
    return list->currentItem()->text();
}

}  // namespace

HelpViewer::HelpViewer(QString programName) : m_programName(std::move(programName)) {}

// The window has no parent and its buttons call into this object, so it must be closed along with
// it.
HelpViewer::~HelpViewer() {
    Quit();
}

QStringList HelpViewer::Keywords(const QString& helpFile) {
    // Finds only lower-case tags with name as the first attribute, in double quotes: <a
    // name="Print"> gives "Print", <a href="x" name="Print"> gives nothing.
    static const QRegularExpression anchor(R"re(<a\s+name="([^"]+)")re");
    QStringList keywords;
    auto it = anchor.globalMatch(ReadAll(helpFile));
    while (it.hasNext()) keywords << it.next().captured(1);
    return keywords;
}

QWidget* HelpViewer::Window() const {
    return m_window;
}

void HelpViewer::Load(const QString& helpFile) {
    // The window deletes itself when closed, so m_window must be null by then for a new one to be
    // built here.
    if (!m_window) {
        m_window = new QDialog(nullptr, Qt::Window);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setObjectName("helpWindow");
        m_window->setWindowTitle(m_programName + " Help");
        m_window->resize(520, 480);
        auto* layout = new QVBoxLayout(m_window);
        auto* bar = new QHBoxLayout;
        auto* contents = new QPushButton("&Contents", m_window);
        auto* search = new QPushButton("&Search", m_window);
        auto* back = new QPushButton("&Back", m_window);
        auto* howTo = new QPushButton("&How to Use Help", m_window);
        auto* close = new QPushButton("Close", m_window);
        for (auto* b : {contents, search, back, howTo}) bar->addWidget(b);
        bar->addStretch();
        bar->addWidget(close);
        layout->addLayout(bar);
        m_browser = new QTextBrowser(m_window);
        m_browser->setOpenLinks(true);
        layout->addWidget(m_browser);
        // The buttons read m_helpFile when clicked, so they follow the file loaded last.
        QObject::connect(contents, &QPushButton::clicked, m_window,
                         [this] { ShowContents(m_helpFile); });
        QObject::connect(search, &QPushButton::clicked, m_window,
                         [this] { ShowSearch(m_helpFile, {}); });
        QObject::connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        QObject::connect(howTo, &QPushButton::clicked, m_window, [this] { ShowHowToUse(); });
        QObject::connect(close, &QPushButton::clicked, m_window, &QDialog::close);
        // The new browser is empty; with the old name kept, reopening the same file would skip the
        // reading below and show a blank page.
        m_loadedFile.clear();
    }
    m_helpFile = helpFile;
    if (m_loadedFile != helpFile) {
        const QString html = ReadAll(helpFile);
        m_browser->setHtml(html.isEmpty()
                               ? QString("<p>The help file %1 cannot be read.</p>").arg(helpFile)
                               : html);
        m_loadedFile = helpFile;
    }
    ComeToFront();
}

void HelpViewer::ComeToFront() {
    // Asked for from a modal dialog, the help belongs to that dialog: the
    // window manager keeps it above the dialog, and the dialog does not block
    // it. Otherwise it is a window of its own.
    QWidget* modal = QApplication::activeModalWidget();
    // Without a modal dialog the owner is null, which also frees the window from an earlier
    // dialog.
    QWindow* owner = modal && modal != m_window ? modal->window()->windowHandle() : nullptr;
    m_window->winId();  // the native window, to give it its owner
    if (QWindow* handle = m_window->windowHandle(); handle && handle->transientParent() != owner) {
        // The window manager reads the owner when the window is mapped.
        if (m_window->isVisible()) m_window->hide();
        handle->setTransientParent(owner);
    }
    if (m_window->isMinimized()) m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void HelpViewer::ShowContents(const QString& helpFile) {
    Load(helpFile);
    // Load leaves a file that is already showing where the user scrolled it, so the way back to
    // the start is made here.
    m_browser->moveCursor(QTextCursor::Start);
    m_browser->ensureCursorVisible();
}

// Needs a browser with the help file in it, so Load must have run first.
void HelpViewer::ShowKeyword(const QString& keyword) {
    m_browser->scrollToAnchor(keyword);
}

void HelpViewer::ShowSearch(const QString& helpFile, const QString& partialKey) {
    Load(helpFile);
    const QStringList keywords = Keywords(helpFile);
    // Only an exact match, case included, skips the dialog: for the keyword "Print", "Print" goes
    // straight to the topic, while "print" opens the dialog with "Print" in its list.
    if (keywords.contains(partialKey) && !partialKey.isEmpty()) {
        ShowKeyword(partialKey);
        return;
    }
    const QString chosen = PickKeyword(m_window, keywords, partialKey);
    if (!chosen.isEmpty()) ShowKeyword(chosen);
}

void HelpViewer::ShowHowToUse(const QString& helpFile) {
    Load(helpFile.isEmpty() ? m_helpFile : helpFile);
    m_browser->setHtml(kHowToUse);
    // A mark that differs from the help file's name makes the next Load read that file again;
    // otherwise Contents and Search would scroll within the instructions.
    m_loadedFile = "#how-to-use";
}

void HelpViewer::Quit() {
    if (m_window) m_window->close();
}

}  // namespace platform
