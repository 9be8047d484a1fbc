#pragma once

#include "references.h"
#include "windowrun.h"

#include <QString>

namespace bench {

// Everything measured for one kind of photo.
struct KindResult
{
    QString name; // such as "24MP-jpeg"
    References references;
    WindowRunResult window;
};

void printDetails(const KindResult &result);

// "24MP-jpeg: hit 4.1 ms = 1.3x floor; miss 214 ms = 1.05x scaled decode; peak 190 MiB"
[[nodiscard]] QString summaryLine(const KindResult &result);

} // namespace bench
