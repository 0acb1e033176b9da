#include "platform/gui/Shell.h"

#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/gui/FolderPicker.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace zar {
namespace {

std::mutex& openerMutex() {
    static std::mutex m;
    return m;
}

ShellOpener& currentOpener() {
    static ShellOpener opener;
    return opener;
}

// Names a file's type from its suffix and gives it the plain file icon. The file dialog's own
// provider reads the start of every file it lists to learn its type, on the window's thread: a
// results folder of 137,000 .dta and .out files held the window for half a minute.
class NamedFileTypes : public QFileIconProvider {
  public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        return info.isFile() ? icon(QAbstractFileIconProvider::File)
                             : QFileIconProvider::icon(info);
    }
    // Even a look-up by name alone costs a file status and a dozen patterns a file.
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : QStringLiteral("%1 File").arg(suffix);
    }
};

// Shows Qt's file dialog with the file types named from file names, set up by `prepare`; the
// first path chosen, empty when cancelled.
QString ChosenPath(QWidget* parent, const QString& title, const QString& start,
                   const QString& filter, const std::function<void(QFileDialog&)>& prepare) {
    NamedFileTypes types;
    QFileDialog dialog(parent, title, start, filter);
    dialog.setIconProvider(&types);
    prepare(dialog);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

void SetOption(QFileDialog& dialog, FilePickerOption option) {
    dialog.setOption(QFileDialog::ReadOnly, option == FilePickerOption::ReadOnly);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     option == FilePickerOption::NoOverwriteQuestion);
}

// Characters of an address or file name that a message shows, at most: a message box lays out
// all it is given, and an address of megabytes would hold the window for a minute.
constexpr qsizetype kMaxShownAddressLength = 300;

QString ShownAddress(const QString& address) {
    if (address.size() <= kMaxShownAddressLength) return address;
    return address.left(kMaxShownAddressLength) +
           QStringLiteral("... (%1 characters)").arg(address.size());
}

}  // namespace

QString ShellFailureText(const QUrl& url) {
    if (url.isLocalFile())
        return QStringLiteral("No program could be started to open\n%1")
            .arg(ShownAddress(url.toLocalFile()));
    return QStringLiteral("No web browser could be started to open this address:\n%1")
        .arg(ShownAddress(url.toString(QUrl::FullyEncoded)));
}

ShellOpener SetShellOpener(ShellOpener opener) {
    std::lock_guard lock(openerMutex());
    ShellOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

bool OpenWithDesktop(const QUrl& url, const QString& failureText, const QString& successText) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !QCoreApplication::instance()) {
        const bool opened = QDesktopServices::openUrl(url);
        if (opened && !successText.isEmpty())
            ZarMessageBox(successText, MB_OK | MB_ICONINFORMATION);
        return opened;
    }
    // Qt's desktop services hand the target to the same opener but cannot tell when it finds no
    // program for it: the opener is run here and its exit status read.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments(
        {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setChildProcessModifier([] { ::setsid(); });
    // Told once: at the opener's end, or when it goes on running (it waits for the program it
    // started, which has then taken the target).
    auto told = std::make_shared<bool>(false);
    const auto tell = [told](const QString& text, unsigned style) {
        if (std::exchange(*told, true) || text.isEmpty()) return;
        ZarMessageBox(text, style);
    };
    if (!successText.isEmpty())
        QTimer::singleShot(kOpenerSettledMs, process, [process, tell, successText] {
            if (process->state() == QProcess::Running)
                tell(successText, MB_OK | MB_ICONINFORMATION);
        });
    QObject::connect(
        process, &QProcess::finished, process,
        [process, tell, failureText, successText](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0) {
                LogLine(QStringLiteral("xdg-open ended with %1").arg(code));
                tell(failureText, MB_OK | MB_ICONEXCLAMATION);
            } else {
                tell(successText, MB_OK | MB_ICONINFORMATION);
            }
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, tell, failureText](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         tell(failureText, MB_OK | MB_ICONEXCLAMATION);
                         process->deleteLater();
                     });
    process->start();
    return true;
}

bool OpenUrlWithShell(const QUrl& url, QWidget*, const QString& failureText,
                      const QString& successText) {
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool file = url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
    if (!url.isValid() || (!web && !file)) {
        ZarMessageBox(QStringLiteral("there is no association for the file type"),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const QString text = failureText.isEmpty() ? ShellFailureText(url) : failureText;
    ShellOpener opener;
    {
        std::lock_guard lock(openerMutex());
        opener = currentOpener();
    }
    // The desktop's opener tells the outcome itself once it knows it; another says it at once.
    const bool handed = opener ? opener(url, text) : OpenWithDesktop(url, text, successText);
    if (!handed)
        ZarMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    else if (opener && !successText.isEmpty())
        ZarMessageBox(successText, MB_OK | MB_ICONINFORMATION);
    return handed;
}

bool OpenWebUrlWithShell(const QUrl& url, QWidget* parent, const QString& failureText) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        ZarMessageBox(QStringLiteral("\"%1\" is not a web address (http or https).")
                          .arg(ShownAddress(url.toDisplayString())),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return OpenUrlWithShell(url, parent, failureText);
}

bool OpenWithShell(const QString& target, QWidget* parent, const QString& failureText,
                   const QString& successText) {
    const QString t = target.trimmed();
    if (t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return OpenUrlWithShell(QUrl(t, QUrl::TolerantMode), parent, failureText, successText);
    return OpenUrlWithShell(QUrl::fromLocalFile(t), parent, failureText, successText);
}

QString FolderPickerStart(const QString& start) {
    if (start.trimmed().isEmpty()) return QDir::homePath();
    QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(start.trimmed()));
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder) break;
        folder = up;
    }
    // The file system's root is no start: nothing of the user's is there.
    return QFileInfo(folder).isDir() && !QDir(folder).isRoot() ? folder : QDir::homePath();
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
    CFolderPickerDlg dialog(parent, title, FolderPickerStart(start));
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.ChosenFolder();
}

QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& start,
                         const QString& filter, FilePickerOption option) {
    return ChosenPath(parent, title, start, filter, [option](QFileDialog& dialog) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        SetOption(dialog, option);
    });
}

QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& start,
                         const QString& filter, FilePickerOption option,
                         const QString& defaultSuffix) {
    return ChosenPath(parent, title, start, filter, [option, &defaultSuffix](QFileDialog& dialog) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        SetOption(dialog, option);
        dialog.setDefaultSuffix(defaultSuffix);
    });
}

}  // namespace zar
