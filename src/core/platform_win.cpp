#include "platform.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

QString SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString wording =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("Error %1").arg(code);
    LocalFree(text);
    return wording;
}

QString ProgramFolder() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

TemporaryFolder PrivateTemporaryFolder(const QString& systemTemp) {
    // Windows keeps "TEMP" per user already.
    return {QDir::toNativeSeparators(QDir::cleanPath(systemTemp)), {}};
}

TemporaryFolder ResolveTemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty())
        return PrivateTemporaryFolder(QDir::tempPath());
    return {QDir::toNativeSeparators(QDir::cleanPath(temp)), {}};
}

int FileAttributes(const QString& path) {
    if (path.isEmpty())
        return -1;
    const DWORD attributes = ::GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()));
    return attributes == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<int>(attributes);
}
