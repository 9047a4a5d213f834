#pragma once
// The programs' help: a window of our own over a help file that ships with
// the program. A help file is HTML; every <a name="..."> in it is a keyword
// that the search can find and show. The window offers the contents (the top
// of the file), a keyword search, and a page on how to use help. Asked for
// from a modal dialog, it comes up above that dialog and stays usable while
// the dialog is open.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QTextBrowser;

namespace platform {

class HelpViewer {
  public:
    /// `programName` goes into the window title: "<programName> Help".
    explicit HelpViewer(QString programName);
    ~HelpViewer();

    /// Shows the top of the help file.
    void ShowContents(const QString& helpFile);
    /// Opens the search: keywords that begin with `partialKey` (all of them for
    /// the empty text); a keyword that matches exactly is shown at once.
    void ShowSearch(const QString& helpFile, const QString& partialKey);
    /// Shows the page on how to use help; its Contents and Search buttons go
    /// to `helpFile` (empty: the file shown last).
    void ShowHowToUse(const QString& helpFile = {});
    /// Closes the help window if it is open.
    void Quit();

    /// The keywords of a help file, in the order they appear.
    static QStringList Keywords(const QString& helpFile);
    /// The open help window, or null.
    QWidget* Window() const;

  private:
    void Load(const QString& helpFile);
    /// Shows the window above everything else, and above the modal dialog
    /// it was asked for from, if any.
    void ComeToFront();
    void ShowKeyword(const QString& keyword);

    QString m_programName;
    QString m_loadedFile;
    QString m_helpFile;  ///< the file the Contents and Search buttons show
    QPointer<QDialog> m_window;
    QTextBrowser* m_browser = nullptr;
};

}  // namespace platform
