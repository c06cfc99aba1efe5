#include "archiver.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
constexpr int kStopCheckMsecs = 200;

// The archiver's messages, on one line.
QString messagesOf(QProcess& process) {
    const QString text = QString::fromLocal8Bit(process.readAllStandardError());
    return text.simplified();
}
} // namespace

QString FindArchiver(const QString& programFolder) {
    if (!programFolder.isEmpty()) {
        const QString beside =
            QStandardPaths::findExecutable(QStringLiteral("7za"), {programFolder});
        if (!beside.isEmpty())
            return beside;
    }
    for (const char* name : {"7za", "7z", "7zz"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

ArchiverOutcome RunArchiver(const QString& archiver, const QString& archivePath,
                            const QString& listFile, const std::function<bool()>& stopRequested) {
    using Result = ArchiverOutcome::Result;
    QProcess process;
    process.setProgram(archiver);
    process.setArguments({QStringLiteral("a"), QFileInfo(archivePath).absoluteFilePath(),
                          QStringLiteral("@") + QFileInfo(listFile).absoluteFilePath()});
    // Its progress output is not needed, and an unread pipe could stall it.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return {Result::Failure,
                QStringLiteral("the archiver could not be started: ") + process.errorString()};
    while (!process.waitForFinished(kStopCheckMsecs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (stopRequested && stopRequested()) {
            process.kill();
            process.waitForFinished(-1);
            return {Result::Stopped, QStringLiteral("the backup was stopped")};
        }
    }
    const QString messages = messagesOf(process);
    if (process.exitStatus() == QProcess::CrashExit)
        return {Result::Failure, QStringLiteral("the archiver ended abnormally")};
    switch (process.exitCode()) {
    case 0:
        return {Result::Success, {}};
    case 1:
        return {Result::Warning,
                messages.isEmpty() ? QStringLiteral("the archiver warned") : messages};
    default:
        return {Result::Failure,
                messages.isEmpty()
                    ? QStringLiteral("the archiver ended with code %1").arg(process.exitCode())
                    : messages};
    }
}
