#pragma once
// The program's side of the notification channel: a local socket in a private folder on which
// the programs it starts post (name, wParam, lParam) records. Each child gets a token of its
// own (OpenRun) through its environment; a record whose token is open becomes the message
// registered under its name, posted to that run's target with the token as its payload. Records
// with any other token are dropped, so neither a stranger nor a child whose run was closed
// reaches a window. At the program's descriptor limit the server stays: a connection it cannot
// take yet waits in the socket's queue and is taken a moment later (with one descriptor kept in
// reserve for the first of them), and nothing loops waiting for one.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

class QLocalSocket;
class QSocketNotifier;
class QTemporaryDir;
class QTimer;

namespace zar {

// The payload of a message that came through the channel.
struct NotifyOrigin {
    QString token;
};

class CNotifyServer : public QObject {
    Q_OBJECT
  public:
    explicit CNotifyServer(QObject* parent = nullptr);
    ~CNotifyServer() override;

    // The program's one server, made on first use.
    static CNotifyServer& Instance();

    // Starts listening (on first use of OpenRun too); false when the socket cannot be made.
    bool Listen();
    QString SocketPath() const;

    // A new token whose records go to target; empty when the server cannot listen.
    QString OpenRun(QObject* target);
    // Records with the token are dropped from now on.
    void CloseRun(const QString& token);
    bool IsRunOpen(const QString& token) const;

    // base with ZV_NOTIFY set for a child of the run.
    QProcessEnvironment Environment(
        const QString& token,
        QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Takes in at once, without waiting, every connection the system holds for the server and
    // whatever each connection holds already, and posts the messages they make: a program that
    // has exited has all of its records there, so that once these are delivered, a record that
    // has not come will not come. At the descriptor limit, what cannot be taken now is left for
    // later, and this returns at once.
    void TakeWaiting();
    // Records dropped so far (foreign token, closed run, malformed line).
    int DroppedCount() const { return dropped_; }

    // How long a connection that could not be taken (no descriptor left) waits before it is
    // tried again.
    static constexpr int kRetryMilliseconds = 200;

  private:
    // Takes every connection the queue holds; at the descriptor limit, gives up its reserve for
    // one, and waits kRetryMilliseconds for the rest.
    void AcceptWaiting();
    void Adopt(int fd);
    void OnReadyRead(QLocalSocket* socket);
    void Deliver(const QByteArray& line);
    void CloseListener();

    std::unique_ptr<QTemporaryDir> folder_;
    int listener_ = -1;
    QString path_;
    QSocketNotifier* listening_ = nullptr;
    QTimer* retry_ = nullptr;
    // A descriptor held in reserve for a connection at the descriptor limit.
    int spare_ = -1;
    QHash<QString, QPointer<QObject>> runs_;
    QHash<QLocalSocket*, QByteArray> pending_;
    int dropped_ = 0;
};

}  // namespace zar
