#include "photorename.h"

namespace kez {

bool isAcceptableName(const NewName &newName, PathSeparators separators)
{
    const auto clean = [separators](QStringView part) {
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || separators.boundary.contains(c))
                return false;
        }
        return true;
    };
    return clean(newName.prefix) && clean(newName.name) && clean(newName.suffix) && clean(newName.extension);
}

QString targetPath(const QString &folder, const NewName &newName, int counter)
{
    QString path = folder + newName.prefix + newName.name + newName.suffix;
    if (counter > 0)
        path += u'_' + QString::number(counter);
    return path + newName.extension;
}

std::optional<QString> freeTargetPath(const QString &folder, const NewName &newName,
                                      const std::function<bool(const QString &)> &taken)
{
    for (int counter = 0; counter < freeNameTries; ++counter) {
        QString path = targetPath(folder, newName, counter);
        if (!taken(path))
            return path;
    }
    return std::nullopt;
}

QString renamePhoto(FileOperations &files, const QString &photoPath, const NewName &newName)
{
    // The system would read the photo's path only up to a NUL, and so rename another file.
    if (!isAcceptableName(newName) || photoPath.contains(QChar(0)))
        return {};
    const QString folder = folderPart(photoPath);
    // The test that first finds the plain target taken goes on testing; otherwise the Unicode one.
    const PathForm testForm =
        files.isFile(targetPath(folder, newName), PathForm::Plain) ? PathForm::Plain : PathForm::Unicode;
    const std::optional<QString> target =
        freeTargetPath(folder, newName, [&](const QString &path) { return files.isFile(path, testForm); });
    if (!target)
        return {};
    if (files.renameNoReplace(photoPath, *target, PathForm::Plain) ||
        files.renameNoReplace(photoPath, *target, PathForm::Unicode))
        return *target;
    return {};
}

} // namespace kez
