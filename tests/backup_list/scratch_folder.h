#pragma once

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <filesystem>

// A fresh folder for one test, removed with everything in it, also names that are not text
// (which QDir cannot remove).
class ScratchFolder {
public:
    ScratchFolder() {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tallowick-scratch-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = QFile::decodeName(pattern);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(m_path).toStdString(), ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};
