#pragma once

#include <QString>

#include <functional>

class QObject;

// Opens a file or folder in the desktop's own application. failed runs when that did not work:
// at once, or later when the desktop's opener ends with an error; never once context is gone.
void OpenInDesktop(const QString& path, QObject* context, std::function<void()> failed);

// Shows the folder that holds path in the desktop's file manager with path selected, where the
// file manager offers that; else opens the folder. failed runs as for OpenInDesktop.
void ShowInFileManager(const QString& path, QObject* context, std::function<void()> failed);
