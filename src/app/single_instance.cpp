#include "single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
// Long enough for a launch that holds the lock to connect and hand over, or to listen.
constexpr int kLockPatienceMs = 5000;
constexpr int kSocketPatienceMs = 1000;

// A folder only this user can write, where the lock and the socket live.
QString InstanceFolder() {
#ifdef Q_OS_WIN
    return QDir::tempPath();
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
#endif
}

QString ServerName() {
#ifdef Q_OS_WIN
    // Pipe names are seen by every user of the computer: the user's own name keeps them apart.
    return QStringLiteral("Tallowick-") + qEnvironmentVariable("USERNAME");
#else
    return InstanceFolder() + QStringLiteral("/tallowick.socket");
#endif
}

bool HandOver(const QStringList& wish) {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(kSocketPatienceMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << wish;
    socket.write(message);
    socket.disconnectFromServer(); // after what is written has gone
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(kSocketPatienceMs);
}
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::Outcome SingleInstance::claim(const QStringList& wish) {
    // Launches take turns: each finds either a copy that listens or none, so two launches at
    // the same moment end with one running copy.
    QLockFile lock(InstanceFolder() + QStringLiteral("/tallowick-launch.lock"));
    lock.setStaleLockTime(0); // stale only when its process is gone
    if (!lock.tryLock(kLockPatienceMs)) {
        if (lock.error() == QLockFile::LockFailedError) {
            qWarning("Another launch of this program does not finish: this one ends");
            return Outcome::Unreachable;
        }
        // No usable lock: better a second copy than none.
        qWarning("No launch lock in %s: another running copy is not looked for",
                 qPrintable(InstanceFolder()));
        listen();
        return Outcome::RunningCopy;
    }
    if (HandOver(wish))
        return Outcome::HandedOver;
    listen();
    return Outcome::RunningCopy;
}

void SingleInstance::listen() {
    // Nobody answered: a socket that is left is one of a copy that was killed.
    QLocalServer::removeServer(ServerName());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(ServerName())) {
        qWarning("A later launch cannot reach this copy: %s", qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptWish);
}

void SingleInstance::acceptWish() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            QStringList wish;
            QDataStream in(socket->readAll());
            in >> wish;
            socket->deleteLater();
            Q_EMIT wishReceived(wish);
        });
    }
}
