#include "handlerguard.h"

#include "failure.h"

#include <QCoreApplication>

void runGuarded(const std::function<void()> &handler,
                const std::function<void(const QString &message, const QString &details)> &showError) noexcept
{
    try {
        try {
            handler();
        } catch (const kez::SilentCancel &) {
        } catch (const kez::Failure &failure) {
            showError(kez::problemText(failure.problem()), kez::problemDetails(failure.problem()));
        } catch (const std::exception &error) {
            showError(QString::fromLocal8Bit(error.what()), {});
        } catch (...) {
            showError(QCoreApplication::translate("HandlerGuard", "Unknown error"), {});
        }
    } catch (...) {
        // Showing the box itself failed (out of memory): nothing more can be told to the user.
    }
}
