#pragma once

#include <QByteArrayView>
#include <QtEndian>

#include <optional>

namespace kez {

// The numbers of a TIFF structure, as Exif data, Multi-Picture Format indexes and camera RAW
// files hold them: in the byte order their header names, "II" little-endian, "MM" big-endian.
// The caller keeps each read within the bytes.
class TiffByteOrder
{
public:
    // The order the TIFF header at the start of bytes names; none when no such header is there.
    [[nodiscard]] static std::optional<TiffByteOrder> of(QByteArrayView bytes)
    {
        if (bytes.size() < 8 || !(bytes.startsWith("II") || bytes.startsWith("MM")))
            return std::nullopt;
        return TiffByteOrder(bytes.startsWith("II"));
    }

    [[nodiscard]] quint32 u16(QByteArrayView bytes, qsizetype at) const
    {
        const auto *p = reinterpret_cast<const uchar *>(bytes.data()) + at;
        return m_little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    [[nodiscard]] quint32 u32(QByteArrayView bytes, qsizetype at) const
    {
        const auto *p = reinterpret_cast<const uchar *>(bytes.data()) + at;
        return m_little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }

private:
    explicit TiffByteOrder(bool little)
        : m_little(little)
    {
    }

    bool m_little;
};

} // namespace kez
