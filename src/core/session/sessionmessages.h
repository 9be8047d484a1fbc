#pragma once

#include "photorename.h"
#include "problem.h"
#include "usermessage.h"

#include <QString>

#include <optional>

// The boxes the session tells the user through, made of problems.
namespace kez {

// The box that tells a problem: its caption, its text and its details.
[[nodiscard]] UserMessage messageFor(const Problem &problem);

// The box of a rename (Reason::RenameFailed), an undo (CannotUndo) or a redo (CannotRedo) of
// photoName whose moves failed, or of a move to the trash (TrashRefused), its undo
// (CannotUndoTrash) or its redo (CannotRedoTrash); group: the photo moved with its companion files.
[[nodiscard]] UserMessage movesFailed(Reason reason, const QString &photoName, const MovesResult &result,
                                      bool group);

// A picture that cannot be shown, and which file that is when the message does not say; a decode
// that failed without a problem of its own is an unknown error.
[[nodiscard]] UserMessage pictureFailure(const QString &path, const std::optional<Problem> &problem);

} // namespace kez
