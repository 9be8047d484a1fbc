#pragma once

#include <QString>

#include <functional>

// Runs one event handler so that no exception reaches Qt's event dispatch, which cannot carry
// one. A failure that escapes the handler ends it and its message and details go to showError; a
// SilentCancel ends it without a message.
void runGuarded(const std::function<void()> &handler,
                const std::function<void(const QString &message, const QString &details)> &showError) noexcept;

// Runs a handler under the application's error box; what windows other than the main one are
// given so that their handlers are guarded the same way.
using HandlerGuard = std::function<void(const std::function<void()> &handler)>;
