/*
 * Receives child records on a Unix socket in a private temporary folder. Listen binds a
 * nonblocking socket watched by a QSocketNotifier. AcceptWaiting takes queued connections and
 * Adopt wraps each in a QLocalSocket with a line buffer in pending_. OnReadyRead cuts complete
 * lines and Deliver parses each one. It looks the token up in runs_, which OpenRun fills and
 * CloseRun empties, and posts the named registered message to that run's target. A reserve
 * descriptor and a retry timer cover the process's descriptor limit.
 */
#include "platform/ipc/NotifyServer.h"

#include "platform/ipc/NotifyClient.h"
#include "platform/ipc/NotifyProtocol.h"
#include "platform/ipc/TokenFile.h"
#include "platform/messages/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zar {

namespace {

// /dev/null only holds a descriptor slot; closing it frees one for accept4.
int OpenSpare() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace

// Fires after the notifier was switched off at the descriptor limit, switches it back on and tries
// the queue again.
CNotifyServer::CNotifyServer(QObject* parent) : QObject(parent), retry_(new QTimer(this)) {
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, [this] {
        if (listening_) listening_->setEnabled(true);
        AcceptWaiting();
    });
}

CNotifyServer::~CNotifyServer() {
    CloseListener();
    if (spare_ >= 0) ::close(spare_);
}

// Held in a QPointer, so once the application object has deleted the server, the next call makes a
// new one.
CNotifyServer& CNotifyServer::Instance() {
    // Goes with the application object, so that its socket folder is removed at exit.
    static QPointer<CNotifyServer> server;
    if (!server) server = new CNotifyServer(QCoreApplication::instance());
    return *server;
}

bool CNotifyServer::Listen() {
    // Stays true while listening. After a failure, the next call makes a new folder, and the
    // replaced QTemporaryDir removes the old one.
    if (listener_ >= 0) return true;
    // A folder only this user may enter holds the socket.
    folder_ =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zv-notify-XXXXXX"));
    if (!folder_->isValid()) return false;
    const QString path = folder_->filePath(QStringLiteral("notify"));
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address is zero-filled, so copying name without its NUL still leaves sun_path terminated.
    if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    // Nonblocking, so accept4 reports EAGAIN on an empty queue instead of stalling the event loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = fd;
    path_ = path;
    if (spare_ < 0) spare_ = OpenSpare();
    listening_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(listening_, &QSocketNotifier::activated, this, &CNotifyServer::AcceptWaiting);
    return true;
}

void CNotifyServer::CloseListener() {
    delete listening_;
    listening_ = nullptr;
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    // SocketPath reports empty from now on.
    path_.clear();
}

QString CNotifyServer::SocketPath() const {
    return listener_ >= 0 ? path_ : QString();
}

QString CNotifyServer::OpenRun(QObject* target) {
    if (!target || !Listen()) return QString();
    const QString token = NewChannelToken();
    // runs_ holds QPointers, so once a target is deleted, Deliver drops its records.
    runs_.insert(token, target);
    return token;
}

void CNotifyServer::CloseRun(const QString& token) {
    runs_.remove(token);
}

bool CNotifyServer::IsRunOpen(const QString& token) const {
    return runs_.contains(token);
}

QProcessEnvironment CNotifyServer::Environment(const QString& token,
                                               QProcessEnvironment base) const {
    base.insert(QString::fromLatin1(kNotifyVariable),
                QString::fromStdString(
                    FormatNotifyAddress(token.toStdString(), SocketPath().toStdString())));
    return base;
}

void CNotifyServer::AcceptWaiting() {
    while (listener_ >= 0) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            Adopt(fd);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // Nothing waits: the reserve is taken back where a descriptor is free again.
            if (spare_ < 0) spare_ = OpenSpare();
            return;
        }
        // Closing the reserve frees a slot, and the loop's next accept4 takes it; the reserve is
        // reopened at the next EAGAIN.
        if ((error == EMFILE || error == ENFILE) && spare_ >= 0) {
            // The reserve goes to the first connection that waits.
            ::close(spare_);
            spare_ = -1;
            continue;
        }
        // No descriptor (or no memory) for it now: it stays in the queue, and is taken once one
        // is free; the notifier would call again at once meanwhile.
        if (listening_) listening_->setEnabled(false);
        retry_->start(kRetryMilliseconds);
        return;
    }
}

void CNotifyServer::Adopt(int fd) {
    auto* socket = new QLocalSocket(this);
    // On failure the QLocalSocket does not own fd, so it is closed here.
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return;
    }
    pending_.insert(socket, QByteArray());
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    // Reads what remains before dropping the buffer; deleteLater is used because this runs inside
    // the socket's own signal.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        OnReadyRead(socket);
        pending_.remove(socket);
        socket->deleteLater();
    });
}

void CNotifyServer::TakeWaiting() {
    if (listener_ < 0) return;
    AcceptWaiting();
    // Copies the keys because reading may abort a socket and remove it from pending_ during the
    // loop.
    const QList<QLocalSocket*> sockets = pending_.keys();
    for (QLocalSocket* socket : sockets) {
        // waitForReadyRead(0) polls without blocking. The loop ends when no more data comes or the
        // socket has been dropped.
        while (pending_.contains(socket) && socket->waitForReadyRead(0)) {
        }
        OnReadyRead(socket);
    }
}

void CNotifyServer::OnReadyRead(QLocalSocket* socket) {
    auto it = pending_.find(socket);
    if (it == pending_.end()) return;
    // Deliver only posts events and never changes pending_, so the iterator stays valid across the
    // loop.
    it->append(socket->readAll());
    qsizetype end;
    while ((end = it->indexOf('\n')) >= 0) {
        Deliver(it->left(end));
        it->remove(0, end + 1);
    }
    // A line that cannot be a record is not waited for: the writer is cut off.
    if (it->size() >= static_cast<qsizetype>(kMaxNotifyRecordLength)) {
        ++dropped_;
        pending_.erase(it);
        socket->abort();
    }
}

void CNotifyServer::Deliver(const QByteArray& line) {
    const std::optional<NotifyRecord> record = ParseNotifyRecord(
        std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    const QString token = record ? QString::fromStdString(record->token) : QString();
    // A line that does not parse, an unknown token and a target that has been deleted are all
    // counted as dropped.
    const auto run = record ? runs_.constFind(token) : runs_.constEnd();
    if (run == runs_.constEnd() || !run.value()) {
        ++dropped_;
        return;
    }
    // The number depends on the name alone, ignoring case, so every run receives the same number
    // for a name.
    const unsigned message = RegisterWindowMessage(QString::fromStdString(record->name));
    PostMessage(run.value(), message, record->wParam, record->lParam, NotifyOrigin{token});
}

}  // namespace zar
