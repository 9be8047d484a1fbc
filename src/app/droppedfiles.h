#pragma once

#include <QStringList>

class QMimeData;

// Whether a drag brings at least one local file, which a drop would add to the list.
[[nodiscard]] bool hasLocalFiles(const QMimeData *data);

// The local files among the dropped addresses. A file name that is not valid UTF-8 reaches Qt
// with U+FFFD in place of its bad bytes, a text that could name another file: such a file is
// refused rather than added (throws Failure).
[[nodiscard]] QStringList localFiles(const QMimeData *data);
