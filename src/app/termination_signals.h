#pragma once

#include <QObject>

// Turns the system's requests to end the program (SIGTERM, SIGINT, SIGHUP on POSIX) into a
// Qt signal on the UI thread, so they run the ordinary close sequence.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);
};
