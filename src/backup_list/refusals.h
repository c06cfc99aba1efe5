#pragma once

#include "backup_list_model.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// True when the file's attributes cannot be read under this name: the system cannot resolve
// the name it is given.
bool HasBadFileName(const QString& path);

// What one adding command could not put into the list, gathered for the one message it shows
// at its end: each path with its reason, or, when there are many, their count per reason. Only
// the first few paths are kept, so a command that meets a million of them stays small.
class Refusals {
    Q_DECLARE_TR_FUNCTIONS(Refusals)

public:
    // reason completes the sentence "... was not added because ".
    void add(const QString& path, const QString& reason);
    // A path refused for a name the system cannot resolve (see HasBadFileName).
    void addBadName(const QString& path);
    void addBadNames(const QStringList& paths);
    void addRefusedByList(const QList<BackupListModel::Refused>& refused);

    bool isEmpty() const { return m_count == 0; }
    // The message; empty when nothing was refused.
    QString message() const;

private:
    struct Named {
        QString path;
        QString reason;
    };
    QList<Named> m_named;
    QList<std::pair<QString, qsizetype>> m_perReason; // in the order the reasons first came
    qsizetype m_count = 0;
};
