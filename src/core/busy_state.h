#pragma once

#include <QObject>

// The busy pointer doubles as a flag: while a folder scan or a manual backup run works, the
// window shows the wait cursor and the commands that remove list entries do nothing.
class BusyState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isBusy() const { return m_depth > 0; }
    void begin();
    void end();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    int m_depth = 0;
};
