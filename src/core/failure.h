#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kez {

// A failure the user is told about: its message is shown as it stands in the error box.
class Failure : public std::exception
{
public:
    explicit Failure(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Abandons a handler without any message, for operations the user has already cancelled.
class SilentCancel : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation cancelled"; }
};

} // namespace kez
