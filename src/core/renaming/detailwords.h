#pragma once

#include "photodetails.h"
#include "problem.h"

#include <QString>

#include <optional>

namespace kez {

// How the spaces of a value put in a name are spelled: as they stand, or as underscores, as the
// underscore option has typed spaces spelled.
enum class Spaces { Kept, Underscored };

// Whether the prefix and suffix take the photo's own details, and how: off, they are used as
// typed; on, the words {date}, {time}, {year}, {month}, {day}, {hour}, {minute}, {second} (of
// the date taken), {camera}, {lens}, {filedate} and {filetime} (of the file's modification time)
// are replaced by the photo's, the values' spaces spelled as spaces says.
struct DetailWords
{
    bool on = false;
    Spaces spaces = Spaces::Kept;

    friend bool operator==(const DetailWords &, const DetailWords &) = default;
};

// Text with its words replaced, or why it cannot be: the photo lacks a detail a word asks for.
struct Expansion
{
    QString text;
    std::optional<Problem> refusal = std::nullopt; // none when expanded

    [[nodiscard]] bool refused() const { return refusal.has_value(); }
};

// Whether text holds any of the words, so that a prefix without any costs no read of the photo.
[[nodiscard]] bool holdsDetailWords(const QString &text);

// text with every word replaced by the detail it names: a date as 2024-07-03, a time as 14-05-33
// (no colon, which some file systems refuse). A slash or a control character in a value becomes a
// hyphen; braces that name no word stay as typed, and a value is not looked at for words again.
// Refused when a word asks for what the photo does not hold: "This photo has no date taken".
[[nodiscard]] Expansion expandDetailWords(const QString &text, const PhotoDetails &details, Spaces spaces);

// The camera's name: its model, after its make unless the model starts with the make's name
// ("Canon" "Canon EOS R5", "NIKON CORPORATION" "NIKON Z 6" give the model alone).
[[nodiscard]] QString cameraName(const QString &make, const QString &model);

} // namespace kez
