#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One running copy per user. A launch that finds a running copy hands it its wish (its
// arguments) over a local socket and ends; the running copy hears it as wishReceived.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        RunningCopy, // this process goes on as the one running copy
        HandedOver,  // the running copy has the wish: this process ends
        Unreachable, // a copy seems to run but cannot be reached
        Alone,       // this process goes on, unseen by later launches: the names that would
                     // join them are not this user's own (said on standard error)
    };

    explicit SingleInstance(QObject* parent = nullptr);

    // Becomes the running copy, or hands wish to the one that already runs.
    Outcome claim(const QStringList& wish);

Q_SIGNALS:
    void wishReceived(const QStringList& wish);

private:
    Outcome runAlone(const QString& why);
    void listen(const QString& serverName);
    void acceptWish();

    QLocalServer* m_server = nullptr;
};
