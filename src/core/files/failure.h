#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kez {

// A failure the user is told about: its message is shown as it stands in the error box, with the
// details, such as the file it concerns, below it.
class Failure : public std::exception
{
public:
    explicit Failure(QString message, QString details = {})
        : m_message(std::move(message))
        , m_details(std::move(details))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const QString &details() const noexcept { return m_details; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_details;
    QByteArray m_utf8;
};

// Abandons a handler without any message, for operations the user has already cancelled.
class SilentCancel : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation cancelled"; }
};

} // namespace kez
