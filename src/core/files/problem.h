#pragma once

#include "fileoperations.h"

#include <QObject>
#include <QString>

namespace kez {

Q_NAMESPACE

// Why something the user asked for was not done, each told by one text (see problemText).
enum class Reason {
    // Files of any kind
    UnableToOpen,          // file cannot be opened for reading
    UnableToCreate,        // file cannot be written
    NotEnoughMemory,       // a job ran out of memory
    NotEnoughMemoryToShow, // a picture's decode ran out of memory
    Unexpected,            // an exception of no kind known here, told by its own words (detail)
    UnknownError,          // an exception that has no words at all

    // List files and the photos given to the program
    ListTooLarge,       // the list file does not fit in memory
    NameNotUtf8,        // a photo dropped or given whose name is not valid UTF-8
    SomeFilesNotOpened, // photos given that could not be opened, one a line in detail
    PathNotUtf8,        // a path given on the command line whose name is not valid UTF-8
    PathMissing,        // a path given on the command line that names nothing
    PathDenied,         // a path given on the command line that cannot be read
    NamesSkipped,       // a folder given holds names not valid UTF-8: detail, how many

    // Pictures
    UnknownExtension,    // no reader for the file's extension
    UnknownFormat,       // no extension, and no reader knows the content
    PictureTooLarge,     // detail: its width × height
    PictureDamaged,      // file cut off or damaged, detail saying how
    PictureNotDecodable, // file of a kind its library cannot decode here, detail its words
    UnreadableImageData, // a picture whose data its reader refuses before reading
    ReaderMessage,       // Qt's reader failed, with its own words as detail

    // A rename: the name and the photo
    NameNotAcceptable, // the name holds a folder separator or a control character
    PhotoPathHoldsNul,
    PhotoGone,
    PhotoNotLookedAt,
    NotAPhoto,        // what stands at the photo's path is of another kind (kind)
    EntryNamesNoFile, // the photo's list line names no file
    // A rename: the photo's details in its name
    NoDateTaken,
    NoModificationTime,
    NoCameraModel,
    NoLensModel,
    DetailsNotRead, // the photo could not be opened to read its details
    // A rename: where it goes
    NoFreeName,
    NameTooLong,
    FolderHasName,
    FolderNotLookedAt,
    FolderUnlisted, // the photo's folder could not be listed for its companions
    SameName,       // file and other, two of a group, would take one name
    // A rename: the moves
    PathHoldsNul,
    FileGone,
    NowOfKind,             // a companion is no longer what its plan found (kind)
    AnotherFileInItsPlace, // a companion was replaced by another file
    AnotherFileInPhotosPlace,
    NameTaken,
    WrittenIntoTarget, // another program wrote into file (the target) as other was moved there
    PermissionDenied,
    NoSpaceLeft,
    ReadOnlyFileSystem,
    NameRefused,  // the file system refused the name
    SystemError,  // any other error of the system, detail its own words
    NotMovedBack, // file could not be moved back to other, detail the text of why

    // The trash
    FolderPathNotLookedAt, // the folder (file) of the photo to trash could not be looked at
    TrashNotLookedAt,      // the home trash (file) could not be looked at
    TrashFolderNotMade,    // a trash folder (file) could not be made, detail the system's words
    TrashFolderNotAFolder, // a trash folder (file) is of another kind (kind)
    TrashFolderNotOwn,     // a trash folder (file) belongs to another user
    TrashFolderElsewhere,  // a trash folder (file) is on another file system than the photo
    NoTrash,               // no trash for the folder (file), detail the text of why
    TrashNotRecorded,      // the trash's record could not be written, detail the system's words
    TrashNoFreeName,

    // What the window's boxes say of a rename, an undo or a redo
    RenameFailed,     // the box of a failed Return
    CannotUndo,       // file: the photo's name
    CannotRedo,       // file: the photo's name
    MemberNotRenamed, // file of a group could not be renamed, detail the text of why
    NoneOfGroupRenamed,
    GroupStranded, // a group's renames could not be taken back
    NowNamed,      // file now carries the name other
    OthersKeepNames,
    // The same for a move to the trash, its undo and its redo
    TrashRefused,    // file: the photo's name
    CannotUndoTrash, // file: the photo's name
    CannotRedoTrash, // file: the photo's name
    MemberNotMoved,  // file of a group could not be moved, detail the text of why
    NoneOfGroupMoved,
    GroupStrandedInTrash, // a group's moves could not be taken back
    OthersWhereTheyWere,
};
Q_ENUM_NS(Reason)

// A problem: its reason, the file it concerns, and what the system or a library said of it. Only
// the words the reason asks for are filled in.
struct Problem
{
    Reason reason = Reason::UnknownError;
    QString file{};
    QString detail{};
    QString other{};                     // a second file, for the reasons that name two
    EntryKind kind = EntryKind::Unknown; // for NotAPhoto and NowOfKind
    // For a picture that its reader cannot read: what the file holds instead, when it is a
    // picture of another kind that the program reads ("a JPEG picture").
    QString holds{};

    friend bool operator==(const Problem &, const Problem &) = default;
};

// The text the user reads for the problem; several lines for a picture that holds another kind.
[[nodiscard]] QString problemText(const Problem &problem);

// What the box shows below the text: the system's detail, for the reasons whose text does not
// hold it already.
[[nodiscard]] QString problemDetails(const Problem &problem);

// The caption of the box that tells the problem.
[[nodiscard]] QString problemCaption(const Problem &problem);

// What stands at a path, in a few words that follow "It is" or "stays:": "a FIFO", "a folder".
[[nodiscard]] QString entryKindWords(EntryKind kind);

} // namespace kez
