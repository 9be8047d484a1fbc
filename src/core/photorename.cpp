#include "photorename.h"

namespace kez {

bool staysInFolder(const NewName &newName, PathSeparators separators)
{
    const auto clean = [separators](QStringView part) {
        for (const QChar c : part) {
            if (c.isNull() || separators.boundary.contains(c))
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

QString freeTargetPath(const QString &folder, const NewName &newName,
                       const std::function<bool(const QString &)> &taken)
{
    int counter = 0;
    QString path = targetPath(folder, newName);
    while (taken(path))
        path = targetPath(folder, newName, ++counter);
    return path;
}

QString renamePhoto(FileOperations &files, const QString &photoPath, const NewName &newName)
{
    if (!staysInFolder(newName))
        return {};
    const QString folder = folderPart(photoPath);
    // The test that first finds the plain target taken goes on testing; otherwise the Unicode one.
    const PathForm testForm =
        files.isFile(targetPath(folder, newName), PathForm::Plain) ? PathForm::Plain : PathForm::Unicode;
    const QString target =
        freeTargetPath(folder, newName, [&](const QString &path) { return files.isFile(path, testForm); });
    if (files.renameNoReplace(photoPath, target, PathForm::Plain) ||
        files.renameNoReplace(photoPath, target, PathForm::Unicode))
        return target;
    return {};
}

} // namespace kez
