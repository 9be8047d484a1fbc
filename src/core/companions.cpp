#include "companions.h"

#include "pictureformats.h"

#include <QStringList>

#include <algorithm>

namespace kez {

namespace {

QSet<QString> extensionSet(QStringView extensions)
{
    QSet<QString> set;
    for (const QStringView extension : extensions.split(u';', Qt::SkipEmptyParts))
        set.insert(extension.toString());
    return set;
}

// The extension of a name that is the stem, a dot and an extension of the set; empty when the
// name is not of that form.
QString extensionAfter(const QString &name, const QString &stem, const QSet<QString> &extensions,
                       LetterCase letterCase)
{
    if (name.size() <= stem.size() + 1 || name[stem.size()] != u'.')
        return {};
    if (comparedName(name.first(stem.size()), letterCase) != comparedName(stem, letterCase))
        return {};
    const QString extension = name.sliced(stem.size() + 1);
    return extensions.contains(extension.toLower()) ? extension : QString();
}

} // namespace

const QSet<QString> &companionExtensions()
{
    static const QSet<QString> extensions = [] {
        QSet<QString> set = extensionSet(cameraRawExtensions);
        for (const PictureFormat &format : pictureFormats())
            set.unite(extensionSet(format.extensions));
        return set.unite(extensionSet(u"mov;mp4;aae;thm;xmp"));
    }();
    return extensions;
}

const QSet<QString> &fullNameSidecarExtensions()
{
    static const QSet<QString> extensions = extensionSet(u"xmp;pp3;dop");
    return extensions;
}

QString comparedName(const QString &name, LetterCase letterCase)
{
    if (letterCase == LetterCase::Exact)
        return name;
    // Only ASCII is folded, as the duplicate rule folds it.
    QString folded = name;
    for (QChar &c : folded) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return folded;
}

QList<Companion> companionsOf(const QString &photoName, const QList<FolderEntry> &entries,
                              LetterCase letterCase)
{
    const qsizetype dot = photoName.lastIndexOf(u'.');
    const QString stem = dot < 0 ? photoName : photoName.first(dot);
    // Every member's name is the stem, a dot and more: only those are sorted and looked at, so
    // that a folder of thousands costs one pass over its names.
    const QString namesStart = comparedName(stem + u'.', letterCase);
    const QString photo = comparedName(photoName, letterCase);
    QStringList files;
    for (const FolderEntry &entry : entries) {
        if (!entry.regularFile)
            continue;
        const QString compared = comparedName(entry.name, letterCase);
        if (compared.startsWith(namesStart) && compared != photo)
            files.append(entry.name);
    }
    std::ranges::sort(files);

    QList<Companion> companions;
    QSet<QString> taken;
    const auto add = [&](const QString &name, QString tail, bool followsPhoto) {
        if (!taken.contains(name)) {
            taken.insert(name);
            companions.append({name, std::move(tail), followsPhoto});
        }
    };
    // The whole-name sidecars of a file, each with the sidecar's own extension after the tail.
    const auto addSidecars = [&](const QString &of, const QString &tail, bool followsPhoto) {
        for (const QString &file : files) {
            const QString extension = extensionAfter(file, of, fullNameSidecarExtensions(), letterCase);
            if (!extension.isEmpty())
                add(file, tail + u'.' + extension, followsPhoto);
        }
    };
    addSidecars(photoName, {}, true);
    for (const QString &file : files) {
        const QString extension = extensionAfter(file, stem, companionExtensions(), letterCase);
        if (extension.isEmpty() || taken.contains(file))
            continue;
        add(file, u'.' + extension, false);
        addSidecars(file, u'.' + extension, false);
    }
    return companions;
}

QString companionName(const Companion &companion, const QString &newBase, const QString &photoNewName)
{
    return (companion.followsPhoto ? photoNewName : newBase) + companion.tail;
}

} // namespace kez
