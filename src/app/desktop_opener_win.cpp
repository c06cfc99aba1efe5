#include "desktop_opener.h"

#include <QDesktopServices>
#include <QUrl>

void OpenInDesktop(const QString& path, QObject* /*context*/, std::function<void()> failed) {
    // The shell tells at once whether an application took the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        failed();
}
