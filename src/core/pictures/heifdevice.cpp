/*
 * Lets libheif read from an open QIODevice through a table of callbacks, each getting the device
 * back from its userdata pointer.
 */
#include "heifdevice.h"

#include <QIODevice>

namespace kez {

namespace {

QIODevice &deviceOf(void *userdata)
{
    return *static_cast<QIODevice *>(userdata);
}

const heif_reader deviceReader{
    1,
    [](void *userdata) -> int64_t { return deviceOf(userdata).pos(); },
    [](void *data, size_t size, void *userdata) {
        // Fewer bytes than asked for count as failure, just as an error's -1 does.
        return deviceOf(userdata).read(static_cast<char *>(data), qint64(size)) == qint64(size) ? 0 : 1;
    },
    [](int64_t position, void *userdata) { return deviceOf(userdata).seek(position) ? 0 : 1; },
    [](int64_t target, void *userdata) {
        // A target equal to the size is still reached; one byte more is beyond the end.
        return target > deviceOf(userdata).size() ? heif_reader_grow_status_size_beyond_eof
                                                  : heif_reader_grow_status_size_reached;
    },
};

} // namespace

const heif_reader &heifDeviceReader()
{
    return deviceReader;
}

} // namespace kez
