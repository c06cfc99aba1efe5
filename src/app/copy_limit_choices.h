#pragma once

#include "backup/backup_options.h"
#include "backup/copy_limits.h"

#include <QObject>

#include <functional>

class QCheckBox;
class QLabel;
class QSpinBox;
class QThread;
class QWidget;
class Dialogs;
class FailureReporter;
class StepGuard;
class StoredOptions;

// Binds the limits on copies to the stored options. A choice that would delete copies there
// are now is stored only once the person said yes to a question that tells how many; the
// count reads the backup folders on a thread of its own, so a folder of many thousands of
// copies never holds up the window. Until a choice is stored, runs keep the limits before it.
class CopyLimitChoices : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QWidget* row; // holds the others; enabled while backups are stamped
        QCheckBox* copiesSwitch;
        QSpinBox* copiesCount;
        QCheckBox* daysSwitch;
        QSpinBox* daysCount;
        QLabel* note; // says what the ticks mean
    };

    // runOptions gives the next run's options, whose backups the count looks at.
    CopyLimitChoices(const Controls& controls, StoredOptions& options, FailureReporter& reporter,
                     Dialogs& dialogs, std::function<BackupOptions()> runOptions,
                     QObject* parent = nullptr);
    ~CopyLimitChoices() override; // waits for a count that still reads

    // The start-up's steps 238 and 240: a stored limit that cannot be used is told, and the
    // controls show the limits as loaded.
    void restoreSettings(StepGuard& guard);

    bool isCounting() const { return m_counting != nullptr; }

Q_SIGNALS:
    // The limits shown were stored, or given up for the stored ones.
    void choiceSettled();

private:
    CopyLimits shownLimits() const;
    void showLimits(const CopyLimits& limits);
    void showState();
    // The controls changed: the limits they show are stored, or counted first.
    void propose();
    void count(const CopyLimits& limits);
    void counted(const CopyLimits& limits, const RemovalForecast& forecast, bool zipMode);
    void store(const CopyLimits& limits);
    QString question(const RemovalForecast& forecast, bool zipMode) const;

    Controls m_controls;
    StoredOptions& m_options;
    FailureReporter& m_reporter;
    Dialogs& m_dialogs;
    std::function<BackupOptions()> m_runOptions;
    QThread* m_counting = nullptr;
};
