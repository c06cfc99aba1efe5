#include "desktop_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

void OpenInDesktop(const QString& path, QObject* /*context*/, std::function<void()> failed) {
    // The shell tells at once whether an application took the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        failed();
}

void ShowInFileManager(const QString& path, QObject* context, std::function<void()> failed) {
    // Explorer opens the folder with the file selected.
    if (!QProcess::startDetached(QStringLiteral("explorer.exe"),
                                 {QStringLiteral("/select,") + QDir::toNativeSeparators(path)}))
        OpenInDesktop(QFileInfo(path).absolutePath(), context, std::move(failed));
}
