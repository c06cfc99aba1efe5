#include "desktop_opener.h"

#include <QFileInfo>
#include <QProcess>

void OpenInDesktop(const QString& path, QObject* context, std::function<void()> failed) {
    // Qt's own opener starts xdg-open detached and never hears how it ended; on a desktop where
    // no application takes the file, xdg-open exits with an error and nothing would be shown.
    auto* opener = new QProcess(context);
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({QFileInfo(path).absoluteFilePath()});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, context,
                     [opener, failed](int exitCode, QProcess::ExitStatus exitStatus) {
                         opener->deleteLater();
                         if (exitStatus != QProcess::NormalExit || exitCode != 0)
                             failed();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, context,
                     [opener, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         opener->deleteLater();
                         failed();
                     });
    opener->start();
}
