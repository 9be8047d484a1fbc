/*
 * Finds the rotation of the primary picture by walking the file's nested boxes, without decoding
 * pixels. metaBox goes from header to header until it meets the meta box, whose content boxesIn
 * then splits in memory. There pitm gives the number of the primary item, ipma the property
 * numbers of that item, and ipco the properties those numbers count into. A missing box, or a
 * table cut short before the primary item is settled, gives no answer, as distinct from 0.
 */
#include "heifrotation.h"

#include <QByteArrayView>
#include <QtEndian>

#include <vector>

namespace kez {

namespace {

// A layout larger than this is no phone's: the boxes that describe the pictures take a few KiB.
constexpr qint64 largestMetaBytes = 1024 * 1024;
constexpr int mostTopBoxes = 64;

quint32 be16(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.data() + at);
}

quint32 be32(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

// A box: its four-letter type and what it holds after its header.
struct Box
{
    QByteArrayView type;
    QByteArrayView payload;
};

// The boxes one after another in bytes, as far as they lie wholly within them.
std::vector<Box> boxesIn(QByteArrayView bytes)
{
    std::vector<Box> boxes;
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        qint64 length = be32(bytes, at);
        qsizetype header = 8;
        if (length == 1) { // a 64-bit length follows the type
            if (at + 16 > bytes.size())
                break;
            length = qint64(qFromBigEndian<quint64>(bytes.data() + at + 8) & 0x7FFFFFFFFFFFFFFF);
            header = 16;
        } else if (length == 0) { // to the end
            length = bytes.size() - at;
        }
        // A length below the header size would give a negative slice or, at 0, never move on. The
        // upper bound is a subtraction because at + length could overflow with a 64-bit length.
        if (length < header || length > bytes.size() - at)
            break;
        boxes.push_back({bytes.sliced(at + 4, 4), bytes.sliced(at + header, qsizetype(length) - header)});
        at += qsizetype(length);
    }
    return boxes;
}

const Box *find(const std::vector<Box> &boxes, QByteArrayView type)
{
    for (const Box &box : boxes) {
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

// The file's meta box's payload, after its version and flags; empty when none is found.
QByteArray metaBox(qint64 fileSize, const ReadBytes &read)
{
    qint64 at = 0;
    for (int box = 0; box < mostTopBoxes && at + 8 <= fileSize; ++box) {
        // Asks for the longer header at once; 8 bytes are enough unless the length is a 64-bit
        // one, so a short last box still passes.
        const QByteArray head = read(at, 16);
        if (head.size() < 8)
            return {};
        qint64 length = be32(head, 0);
        qint64 header = 8;
        if (length == 1) {
            if (head.size() < 16)
                return {};
            length = qint64(qFromBigEndian<quint64>(head.constData() + 8) & 0x7FFFFFFFFFFFFFFF);
            header = 16;
        } else if (length == 0) {
            length = fileSize - at;
        }
        if (length < header || length > fileSize - at)
            return {};
        if (head.sliced(4, 4) == "meta") {
            if (length - header < 4 || length - header > largestMetaBytes)
                return {};
            const QByteArray meta = read(at + header + 4, length - header - 4);
            return meta.size() == length - header - 4 ? meta : QByteArray();
        }
        at += length;
    }
    return {};
}

} // namespace

std::optional<int> heifPrimaryRotation(qint64 fileSize, const ReadBytes &read)
{
    // The boxes found below are views into meta, so it has to live as long as they do.
    const QByteArray meta = metaBox(fileSize, read);
    const std::vector<Box> boxes = boxesIn(meta);
    const Box *pitm = find(boxes, "pitm");
    const Box *iprp = find(boxes, "iprp");
    if (!pitm || !iprp || pitm->payload.size() < 6)
        return std::nullopt;
    // Version 0 keeps the item number in two bytes after the version and flags, later ones in
    // four: hence at least 6 or 8 bytes.
    const bool longItem = pitm->payload[0] != 0;
    if (longItem && pitm->payload.size() < 8)
        return std::nullopt;
    const quint32 primary = longItem ? be32(pitm->payload, 4) : be16(pitm->payload, 4);

    // The properties, numbered from 1, and which of them each item has.
    const std::vector<Box> properties = boxesIn(iprp->payload);
    const Box *ipco = find(properties, "ipco");
    const Box *ipma = find(properties, "ipma");
    if (!ipco || !ipma || ipma->payload.size() < 8)
        return std::nullopt;
    // Boxes of every type stay in this list, since the property numbers count them all: number 3
    // is listed[2].
    const std::vector<Box> listed = boxesIn(ipco->payload);
    const QByteArrayView map = ipma->payload;
    const bool longIds = map[0] != 0;
    const bool longIndices = (map[3] & 1) != 0;
    const quint32 entries = be32(map, 4);
    qsizetype at = 8;
    for (quint32 e = 0; e < entries; ++e) {
        if (at + (longIds ? 5 : 3) > map.size())
            return std::nullopt;
        const quint32 item = longIds ? be32(map, at) : be16(map, at);
        at += longIds ? 4 : 2;
        const int count = quint8(map[at++]);
        if (at + count * (longIndices ? 2 : 1) > map.size())
            return std::nullopt;
        for (int a = 0; a < count; ++a) {
            // The top bit is a flag, not part of the number: 0x83 names property 3. Other items'
            // numbers are read too, because at has to pass them to reach the next entry.
            const quint32 index = longIndices ? be16(map, at) & 0x7FFF : quint8(map[at]) & 0x7F;
            at += longIndices ? 2 : 1;
            if (item != primary || index == 0 || index > listed.size())
                continue;
            const Box &property = listed[index - 1];
            if (property.type == "irot" && !property.payload.isEmpty())
                return property.payload[0] & 3;
        }
        // The primary item's entry was read to its end without meeting a rotation.
        if (item == primary)
            return 0;
    }
    return 0;
}

} // namespace kez
