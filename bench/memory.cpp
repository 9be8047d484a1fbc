/*
 * Reads the process's resident memory and its peak through one field lookup in /proc/self/status,
 * and resets the peak.
 */
#include "memory.h"

#include <QFile>
#include <QRegularExpression>

namespace bench {
namespace {

// A field of /proc/self/status, such as "VmRSS:   123456 kB", in MiB.
std::optional<double> statusFieldMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // Without the multiline option, ^ and $ would match only at the ends of the whole text.
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    if (!match.hasMatch())
        return std::nullopt;
    // The field counts units of 1024 bytes, so 123456 gives about 120.6 MiB.
    return match.captured(1).toDouble() / 1024;
}

} // namespace

bool resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Unbuffered, so that a refused write shows in the result here.
    return clearRefs.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clearRefs.write("5") == 1;
}

std::optional<double> residentMiB()
{
    return statusFieldMiB("VmRSS");
}

std::optional<double> peakResidentMiB()
{
    return statusFieldMiB("VmHWM");
}

} // namespace bench
