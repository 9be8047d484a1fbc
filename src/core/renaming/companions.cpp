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

CompanionGroup companionsOf(const QString &photoName, const QList<FolderEntry> &entries,
                            LetterCase letterCase)
{
    const qsizetype dot = photoName.lastIndexOf(u'.');
    const QString stem = dot < 0 ? photoName : photoName.first(dot);
    // Every member's name is the stem, a dot and more: only those are sorted and looked at, so
    // that a folder of thousands costs one pass over its names.
    const QString namesStart = comparedName(stem + u'.', letterCase);
    const QString photo = comparedName(photoName, letterCase);
    QList<FolderEntry> mates;
    for (const FolderEntry &entry : entries) {
        const QString compared = comparedName(entry.name, letterCase);
        if (compared.startsWith(namesStart) && compared != photo)
            mates.append(entry);
    }
    std::ranges::sort(mates, {}, &FolderEntry::name);

    CompanionGroup group;
    QSet<QString> taken;
    // Whether the entry joined the group: a file or a link does, anything else stays.
    const auto add = [&](const FolderEntry &entry, QString tail, bool followsPhoto) {
        if (taken.contains(entry.name))
            return false;
        taken.insert(entry.name);
        const bool link = entry.kind == EntryKind::Link;
        if (entry.kind != EntryKind::File && !link) {
            group.staying.append(entry);
            return false;
        }
        group.members.append({entry.name, std::move(tail), followsPhoto, link});
        return true;
    };
    // The whole-name sidecars of a file, each with the sidecar's own extension after the tail.
    const auto addSidecars = [&](const QString &of, const QString &tail, bool followsPhoto) {
        for (const FolderEntry &mate : std::as_const(mates)) {
            const QString extension = extensionAfter(mate.name, of, fullNameSidecarExtensions(), letterCase);
            if (!extension.isEmpty())
                add(mate, tail + u'.' + extension, followsPhoto);
        }
    };
    addSidecars(photoName, {}, true);
    for (const FolderEntry &mate : std::as_const(mates)) {
        const QString extension = extensionAfter(mate.name, stem, companionExtensions(), letterCase);
        if (!extension.isEmpty() && add(mate, u'.' + extension, false))
            addSidecars(mate.name, u'.' + extension, false);
    }
    return group;
}

QString companionName(const Companion &companion, const QString &newBase, const QString &photoNewName)
{
    return (companion.followsPhoto ? photoNewName : newBase) + companion.tail;
}

} // namespace kez
