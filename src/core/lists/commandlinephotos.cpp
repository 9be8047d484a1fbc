/*
 * Turns the raw bytes of the command line into photos to open and problems to report. Paths are
 * checked as bytes before they are decoded, then as files or folders, and each photo goes to a
 * callback; photosToOpen gathers them all, while firstPhotoToOpen uses the same read and stops it
 * after the first find. A folder is listed through the system's calls, so that a name that is not
 * UTF-8 can be told from one that is. The last pair of conversions carries arguments through a
 * text-only parser.
 */
#include "commandlinephotos.h"

#include "failure.h"
#include "listfile.h"
#include "pathrules.h"
#include "pictureformats.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez {

namespace {

constexpr char16_t escapedBytes = 0xDC00;

// The length of the UTF-8 sequence that the byte begins, by its bits alone.
qsizetype sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // 0x80 to 0xC1 and 0xF5 to 0xFF begin no sequence.
    return 0;
}

Problem notUtf8(const QByteArray &path)
{
    // The bad bytes are replaced in this text, so it can be shown but does not lead back to the
    // file.
    return {.reason = Reason::PathNotUtf8, .file = QString::fromUtf8(path)};
}

void sortNaturally(QStringList &paths)
{
    // In the C locale, which a session without LANG has, Qt's collator compares digits as text.
    const QLocale system = QLocale::system();
    QCollator natural(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
    natural.setNumericMode(true);
    std::ranges::sort(paths,
                      [&natural](const QString &a, const QString &b) { return natural.compare(a, b) < 0; });
}

} // namespace

CommandLinePhotos photosToOpen(const QByteArray &listFile, const QList<QByteArray> &paths)
{
    CommandLinePhotos result;
    if (!listFile.isEmpty()) {
        if (QByteArrayView(listFile).isValidUtf8())
            result.listFile = QString::fromUtf8(listFile);
        else
            result.problems.append(notUtf8(listFile));
    }
    // No stop token is passed, and a default one is never requested, so this read does not throw
    // SilentCancel. A problem with the list file stands before those of the paths.
    result.problems.append(readPhotosToOpen(paths, [&result](const QString &photo) { result.photos.append(photo); }));
    return result;
}

QList<Problem> readPhotosToOpen(const QList<QByteArray> &paths,
                                const std::function<void(const QString &photo)> &take, std::stop_token stop)
{
    QList<Problem> problems;
    for (const QByteArray &path : paths) {
        if (stop.stop_requested())
            throw SilentCancel();
        if (!QByteArrayView(path).isValidUtf8()) {
            problems.append(notUtf8(path));
            continue;
        }
        const QString argument = QString::fromUtf8(path);
        const QFileInfo info(argument);
        if (!info.exists()) {
            problems.append({.reason = Reason::PathMissing, .file = argument});
        } else if (!info.isReadable()) {
            // Asked before isDir(), so that a folder without read permission is reported:
            // picturesInFolder would give an empty result for it, with no reason.
            problems.append({.reason = Reason::PathDenied, .file = argument});
        } else if (info.isDir()) {
            const FolderPictures folder = picturesInFolder(info.absoluteFilePath(), stop);
            for (const QString &picture : folder.pictures)
                take(picture);
            if (folder.skipped > 0)
                problems.append({.reason = Reason::NamesSkipped,
                                 .file = argument,
                                 .detail = QString::number(folder.skipped)});
        } else {
            take(info.absoluteFilePath());
        }
    }
    return problems;
}

QString firstPhotoToOpen(const QByteArray &listFile, const QList<QByteArray> &paths)
{
    // Each read stops at its first entry.
    std::stop_source found;
    QString first;
    // Called without paths just for its check of the list file's name: one that is not UTF-8
    // leaves this empty, and the photos are tried instead.
    const QString list = photosToOpen(listFile, {}).listFile;
    try {
        if (!list.isEmpty()) {
            try {
                readListFile(
                    list,
                    [&](QByteArrayView bytes, bool namesFile) {
                        if (namesFile)
                            first = entryText(bytes);
                        // Requested even when the entry names no file: first then stays empty, and
                        // the paths are not tried in its place.
                        found.request_stop();
                    },
                    found.get_token());
            } catch (const Failure &) {
                // Not read: the window goes on to the photos.
            }
        }
        // A folder hands over all its pictures, stop or not.
        (void)readPhotosToOpen(
            paths,
            [&](const QString &photo) {
                // A folder's later pictures still arrive after the stop, and must not replace the
                // first.
                if (!found.stop_requested())
                    first = photo;
                found.request_stop();
            },
            found.get_token());
    } catch (const SilentCancel &) {
    }
    // SilentCancel is an ordinary end here. Given two files, the first is taken and requests the
    // stop, the check before the second throws, and first keeps its value.
    return first;
}

QString argumentText(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = sequenceLength(static_cast<unsigned char>(bytes[i]));
        // The length is compared with what is left before the slice is made, as a slice past the
        // end is not allowed.
        if (length > 0 && i + length <= bytes.size() && bytes.sliced(i, length).isValidUtf8()) {
            text += QString::fromUtf8(bytes.sliced(i, length));
            i += length;
        } else {
            // Just one byte is given up, and the next is tried as a new start. A lone 0xE9 becomes
            // U+DCE9.
            text += QChar(char16_t(escapedBytes + static_cast<unsigned char>(bytes[i])));
            ++i;
        }
    }
    return text;
}

QByteArray argumentBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0;
    // Goes one step past the end, so that the text after the last escaped byte is encoded too. For
    // "a", U+DCE9, "b": at 1 it writes "a" and the byte 0xE9, at 3 it writes "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // A low surrogate with no high one before it stands for a byte.
        const bool escaped = i < text.size() && text[i].isLowSurrogate() &&
                             text[i].unicode() < escapedBytes + 0x100 &&
                             (i == 0 || !text[i - 1].isHighSurrogate());
        if (!escaped && i < text.size())
            continue;
        bytes += text.sliced(runStart, i - runStart).toUtf8();
        if (escaped)
            bytes += char(text[i].unicode() - escapedBytes);
        runStart = i + 1;
    }
    return bytes;
}

FolderPictures picturesInFolder(const QString &folder, std::stop_token stop)
{
    // Read by the system's own calls, as Qt's decode every name, replacing what is not UTF-8.
    FolderPictures result;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QByteArray folderPath = QFile::encodeName(prefix);
    // Closes the folder on every way out, SilentCancel included; the deleter is not called for
    // null.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folderPath.constData()), &::closedir);
    if (!dir)
        return result;
    while (const dirent *entry = ::readdir(dir.get())) {
        if (stop.stop_requested())
            throw SilentCancel();
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folderPath + name.toByteArray();
        struct stat info = {};
        const QString text = QString::fromUtf8(name);
        // The name is tested first, which spares a system call for files of other kinds. stat
        // follows links, so a link to a regular file counts. All this comes before the UTF-8
        // check, so that skipped counts only files that would otherwise have been taken.
        if (!formatForExtension(extension(text).mid(1)) || ::stat(path.constData(), &info) != 0 ||
            !S_ISREG(info.st_mode) || ::access(path.constData(), R_OK) != 0)
            continue;
        if (name.isValidUtf8())
            result.pictures.append(prefix + text);
        else
            ++result.skipped;
    }
    sortNaturally(result.pictures);
    return result;
}

} // namespace kez
