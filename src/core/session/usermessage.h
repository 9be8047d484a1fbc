#pragma once

#include <QString>

namespace kez {

// An error box for the user: its caption, its text and the details below it.
struct UserMessage
{
    QString caption;
    QString text;
    QString details;

    friend bool operator==(const UserMessage &, const UserMessage &) = default;
};

} // namespace kez
