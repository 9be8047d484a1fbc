#pragma once

#include <optional>

namespace bench {

// Starts a new peak: on Linux, writing "5" to /proc/self/clear_refs sets the peak resident
// size back to the current one. False where that is not possible.
bool resetPeakMemory();

// Resident memory now and its peak since the last reset, in MiB; empty where the system does
// not tell (outside Linux).
[[nodiscard]] std::optional<double> residentMiB();
[[nodiscard]] std::optional<double> peakResidentMiB();

} // namespace bench
