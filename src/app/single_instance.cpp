#include "single_instance.h"

#include "core/platform.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <utility>

namespace {
// Long enough for a launch that holds the lock to connect and hand over, or to listen.
constexpr int kLockPatienceMs = 5000;
constexpr int kSocketPatienceMs = 1000;

bool HandOver(const QString& serverName, const QStringList& wish) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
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
    // Only a folder of this user's alone: a socket or a lock that someone else can plant would
    // take the wish, or keep the program from starting.
    const TemporaryFolder folder =
        PrivateRuntimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
    if (!folder.usable())
        return runAlone(folder.error);
    const QString lockPath = folder.path + QStringLiteral("/tallowick-launch.lock");
#ifdef Q_OS_WIN
    // Pipe names are seen by every user of the computer: the user's own name keeps them apart.
    const QString serverName = QStringLiteral("Tallowick-") + qEnvironmentVariable("USERNAME");
#else
    const QString serverName = folder.path + QStringLiteral("/tallowick.socket");
#endif
    for (const auto& [path, kind] : {std::pair{lockPath, EntryKind::RegularFile},
                                     std::pair{serverName, EntryKind::LocalSocket}}) {
        if (const QString refusal = ForeignEntryRefusal(path, kind); !refusal.isEmpty())
            return runAlone(QStringLiteral("%1: %2.").arg(QDir::toNativeSeparators(path), refusal));
    }

    // Launches take turns: each finds either a copy that listens or none, so two launches at
    // the same moment end with one running copy.
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0); // stale only when its process is gone
    if (!lock.tryLock(kLockPatienceMs)) {
        if (lock.error() == QLockFile::LockFailedError) {
            qWarning("Another launch of this program does not finish: this one ends");
            return Outcome::Unreachable;
        }
        // No usable lock: better a second copy than none.
        return runAlone(QStringLiteral("%1 cannot be locked.").arg(lockPath));
    }
    if (HandOver(serverName, wish))
        return Outcome::HandedOver;
    listen(serverName);
    return Outcome::RunningCopy;
}

SingleInstance::Outcome SingleInstance::runAlone(const QString& why) {
    qWarning("%s This copy runs on its own: it does not look for a running copy, and later "
             "launches do not find it.",
             qPrintable(why));
    return Outcome::Alone;
}

void SingleInstance::listen(const QString& serverName) {
    // Nobody answered: a socket that is left is one of a copy that was killed.
    QLocalServer::removeServer(serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverName)) {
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
