/*
 * Replaces the braced words of a text with a photo's details. holdsDetailWords and
 * expandDetailWords both go from one opening brace to the next and ask wordAt for a match in the
 * table. The table ties each word to a source, from which detail reads the value and missing picks
 * the problem when that value is empty. The result is built apart from the text, so inserted
 * values are not scanned.
 */
#include "detailwords.h"

#include "pathrules.h"

#include <array>

namespace kez {

namespace {

enum class Source { Taken, Modified, Camera, Lens };

struct Word
{
    QStringView word; // with its braces
    Source source;
    QStringView format; // of the date taken or the modification time
};

// Each word ends in its closing brace, so none is the start of another and the order of the rows
// does not matter. Letter case in the formats does: MM is the month, mm the minute.
const std::array<Word, 12> words{{
    {u"{date}", Source::Taken, u"yyyy-MM-dd"},
    {u"{time}", Source::Taken, u"HH-mm-ss"},
    {u"{year}", Source::Taken, u"yyyy"},
    {u"{month}", Source::Taken, u"MM"},
    {u"{day}", Source::Taken, u"dd"},
    {u"{hour}", Source::Taken, u"HH"},
    {u"{minute}", Source::Taken, u"mm"},
    {u"{second}", Source::Taken, u"ss"},
    {u"{camera}", Source::Camera, {}},
    {u"{lens}", Source::Lens, {}},
    {u"{filedate}", Source::Modified, u"yyyy-MM-dd"},
    {u"{filetime}", Source::Modified, u"HH-mm-ss"},
}};

// The word text holds at from, if any.
const Word *wordAt(const QString &text, qsizetype from)
{
    const QStringView rest = QStringView(text).sliced(from);
    for (const Word &word : words) {
        if (rest.startsWith(word.word))
            return &word;
    }
    return nullptr;
}

// The detail a word names, as it stands in the photo; null when the photo does not hold it.
QString detail(const Word &word, const PhotoDetails &details)
{
    switch (word.source) {
    case Source::Taken:
        // A date the photo lacks gives a null string, which expandDetailWords turns into a
        // refusal.
        return details.taken ? details.taken->toString(word.format.toString()) : QString();
    case Source::Modified:
        return details.modified.isValid() ? details.modified.toString(word.format.toString()) : QString();
    case Source::Camera:
        return cameraName(details.make, details.model);
    case Source::Lens:
        return details.lens;
    }
    return {};
}

Problem missing(Source source)
{
    switch (source) {
    case Source::Taken:
        return {.reason = Reason::NoDateTaken};
    case Source::Modified:
        return {.reason = Reason::NoModificationTime};
    case Source::Camera:
        return {.reason = Reason::NoCameraModel};
    case Source::Lens:
        return {.reason = Reason::NoLensModel};
    }
    return {};
}

// A value as a file name can hold it: no slash, which no file name can, nor control character.
QString spelled(QString value, Spaces spaces)
{
    const PathSeparators separators = platformSeparators();
    for (QChar &c : value) {
        // One character replaces one, so the length stays the same: "24/70 mm" becomes "24-70_mm"
        // when spaces are underscored.
        if (separators.boundary.contains(c) || c.category() == QChar::Other_Control)
            c = u'-';
        else if (spaces == Spaces::Underscored && c == u' ')
            c = u'_';
    }
    return value;
}

} // namespace

bool holdsDetailWords(const QString &text)
{
    for (qsizetype at = text.indexOf(u'{'); at >= 0; at = text.indexOf(u'{', at + 1)) {
        if (wordAt(text, at))
            return true;
    }
    return false;
}

Expansion expandDetailWords(const QString &text, const PhotoDetails &details, Spaces spaces)
{
    Expansion expanded;
    qsizetype copied = 0;
    // copied marks the end of the text already taken over. In "a{x}{date}" the brace at 1 matches
    // no word and copied stays 0, so "a{x}" is taken over whole when the word at 4 is reached.
    for (qsizetype at = text.indexOf(u'{'); at >= 0; at = text.indexOf(u'{', at)) {
        const Word *word = wordAt(text, at);
        if (!word) {
            ++at;
            continue;
        }
        const QString value = detail(*word, details);
        // One missing detail refuses the whole text; the part expanded so far is not returned.
        if (value.isEmpty())
            return {{}, missing(word->source)};
        expanded.text += QStringView(text).sliced(copied, at - copied);
        expanded.text += spelled(value, spaces);
        at += word->word.size();
        copied = at;
    }
    expanded.text += QStringView(text).sliced(copied);
    return expanded;
}

QString cameraName(const QString &make, const QString &model)
{
    // A make alone is not enough: the empty result makes {camera} refuse.
    if (model.isEmpty())
        return {};
    const QString makeName = make.section(u' ', 0, 0, QString::SectionSkipEmpty);
    if (makeName.isEmpty() || model.startsWith(makeName, Qt::CaseInsensitive))
        return model;
    // Only the first word of the make is compared, but all of it is put in front: "Acme Corp" and
    // "Z1" give "Acme Corp Z1".
    return make + u' ' + model;
}

} // namespace kez
