#pragma once
// Opening documents and web addresses with the user's desktop.

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace zar {

// Opens a web address (http or https only) or an existing local file with the desktop's
// handler; anything else is refused with a message. When no program can be started for it the
// user is told so, with failureText, or by default a text naming the address or file. With a
// successText, that is told instead once a program has taken the target: the user hears one of
// the two, never both. Returns whether the target was handed over (a failure found later is
// told all the same).
bool OpenWithShell(const QString& target, QWidget* parent = nullptr,
                   const QString& failureText = QString(), const QString& successText = QString());
bool OpenUrlWithShell(const QUrl& url, QWidget* parent = nullptr,
                      const QString& failureText = QString(),
                      const QString& successText = QString());

// Opens a web address only (http or https): a look-up address taken from the settings never
// hands a local file or another scheme to the desktop; anything else is refused with a message.
bool OpenWebUrlWithShell(const QUrl& url, QWidget* parent = nullptr,
                         const QString& failureText = QString());

// The text told when nothing could be started for the url.
QString ShellFailureText(const QUrl& url);

// How a checked target reaches the desktop: false when it could not be handed over at once; a
// failure found later is told with ZarMessageBox(failureText). Returns the previous opener; an
// empty one restores the desktop's (tests put their own in place).
using ShellOpener = std::function<bool(const QUrl& url, const QString& failureText)>;
ShellOpener SetShellOpener(ShellOpener opener);

// The folder picker (FolderPicker.h): a dialog titled `title` that starts in `start` (or, where
// that is no folder, in the nearest folder above it that exists, else the home folder). It lists
// and completes folders alone, read on a worker: a folder of many files holds neither the window
// nor the memory. A folder path typed into it is taken by one press of its Choose button. Empty
// when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);
// The folder the picker starts in for `start`.
QString FolderPickerStart(const QString& start);

// What a file picker allows beside choosing a file.
enum class FilePickerOption {
    None,
    ReadOnly,             // no new folder, renaming or deleting from the dialog
    NoOverwriteQuestion,  // saving over an existing file does not ask first
};

// The file pickers: a dialog titled `title` (Qt's own when empty) that starts at `start` (a
// folder, or a file there to select) and lists the files the name filters `filter` take
// ("Run Files (*.mzML);;All Files (*)"). Like the folder picker, they name a file's type from
// its name and never read the file. Empty when cancelled.
QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& start,
                         const QString& filter, FilePickerOption option = FilePickerOption::None);
// The same for a file to write, which need not exist; a name typed without a suffix gets
// `defaultSuffix` when one is given.
QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& start,
                         const QString& filter, FilePickerOption option = FilePickerOption::None,
                         const QString& defaultSuffix = QString());

// The desktop's opener: "xdg-open", in a session of its own so that what it starts outlives the
// program, watched until it ends (its exit status says whether anything took the target);
// without it, Qt's desktop services. failureText is told when nothing took the target;
// successText (when given) when something did: at the opener's end, or once it has run
// kOpenerSettledMs (an opener that waits for the program it started).
bool OpenWithDesktop(const QUrl& url, const QString& failureText,
                     const QString& successText = QString());
constexpr int kOpenerSettledMs = 3000;

}  // namespace zar
