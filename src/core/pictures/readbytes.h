#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace kez {

// Up to count bytes of a file from offset; fewer at its end.
using ReadBytes = std::function<QByteArray(qint64 offset, qint64 count)>;

} // namespace kez
