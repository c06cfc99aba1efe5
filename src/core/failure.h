#pragma once

#include <QString>

#include <exception>
#include <string>

// An operation that failed, carrying the system's own wording of the error (see
// SystemErrorText in platform.h).
class Failure : public std::exception {
public:
    explicit Failure(QString description)
        : m_description(std::move(description))
        , m_utf8(m_description.toStdString()) {}
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_description;
    std::string m_utf8;
};
