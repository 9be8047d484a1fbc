/*
 * Turns a Problem, which is plain data, into the words the user reads. problemText takes the
 * sentence that mainText picks by reason and adds a second line when the problem tells what the
 * file holds instead; problemDetails gives the system's words that the sentence left out, and
 * problemCaption the title of the box. The program's own texts go through said, so they come out
 * in the language installed at the time of the call, while detail, file and other are put in as
 * they are. Nothing is kept between calls. A new reason needs a case in mainText, and one in
 * problemDetails if its sentence leaves detail out.
 */
#include "problem.h"

#include <QCoreApplication>

namespace kez {

namespace {

// A text of the program in the user's language; the source text itself while no translation is
// installed, as under an English or C locale.
QString said(const char *source)
{
    // The lookup goes by the context "kez" and the exact source text. Qt's extraction tool cannot
    // see a literal through the variable, so callers wrap theirs in QT_TRANSLATE_NOOP, which marks
    // it for translation and yields it unchanged. A text passed without the mark, or marked under
    // another context, would not be found and would show untranslated.
    return QCoreApplication::translate("kez", source);
}

// The sentence is chosen when the program is built, and names the characters that separate paths
// on that system: a backslash or a colon is an ordinary character of a name outside Windows, so
// the other text does not mention them.
QString nameNotAcceptable()
{
#ifdef Q_OS_WIN
    return said(QT_TRANSLATE_NOOP(
        "kez", "The name may not hold a slash, a backslash, a colon or a control character"));
#else
    return said(QT_TRANSLATE_NOOP("kez", "The name may not hold a slash or a control character"));
#endif
}

// Only the fields that a case names reach the text, so a field filled in for a reason that does
// not use it is silently dropped here. The switch has no default on purpose of use: a compiler
// that warns about unhandled enumerators can then point at a reason added without its text.
QString mainText(const Problem &problem)
{
    const QString &file = problem.file;
    switch (problem.reason) {
    case Reason::UnableToOpen:
        // The detail is not part of this sentence; problemDetails hands it over to be shown below.
        return said(QT_TRANSLATE_NOOP("kez", "Unable to open file \"%1\"")).arg(file);
    case Reason::UnableToCreate:
        return said(QT_TRANSLATE_NOOP("kez", "Unable to create file \"%1\"")).arg(file);
    case Reason::NotEnoughMemory:
        return said(QT_TRANSLATE_NOOP("kez", "There is not enough memory to do this"));
    case Reason::NotEnoughMemoryToShow:
        return said(QT_TRANSLATE_NOOP("kez", "There is not enough memory to show the picture"));
    // The words come from the exception itself and are shown untranslated; an empty detail gives
    // an empty text.
    case Reason::Unexpected:
        return problem.detail;
    case Reason::UnknownError:
        return said(QT_TRANSLATE_NOOP("kez", "An unknown error occurred"));
    case Reason::ListTooLarge:
        return said(QT_TRANSLATE_NOOP("kez", "The list file \"%1\" does not fit in memory")).arg(file);
    case Reason::NameNotUtf8:
        return said(QT_TRANSLATE_NOOP("kez", "Unable to add \"%1\": its name is not valid UTF-8")).arg(file);
    case Reason::SomeFilesNotOpened:
        return said(QT_TRANSLATE_NOOP("kez", "Some of the files given could not be opened"));
    case Reason::PathNotUtf8:
        return said(QT_TRANSLATE_NOOP("kez", "%1: Its name is not valid UTF-8")).arg(file);
    case Reason::PathMissing:
        return said(QT_TRANSLATE_NOOP("kez", "%1: No such file or folder")).arg(file);
    case Reason::PathDenied:
        return said(QT_TRANSLATE_NOOP("kez", "%1: Permission denied")).arg(file);
    case Reason::NamesSkipped:
        // The count arrives as text, so the choice between singular and plural compares strings: a
        // detail of "1" gives "1 name skipped", and "3" gives "3 names skipped". The noun is
        // translated on its own and takes the place of %3.
        return said(QT_TRANSLATE_NOOP("kez", "%1: %2 %3 skipped: not valid UTF-8"))
            .arg(file, problem.detail,
                 problem.detail == u"1" ? said(QT_TRANSLATE_NOOP("kez", "name"))
                                        : said(QT_TRANSLATE_NOOP("kez", "names")));
    case Reason::UnknownExtension:
        return said(QT_TRANSLATE_NOOP("kez", "Unknown picture extension"));
    case Reason::UnknownFormat:
        return said(QT_TRANSLATE_NOOP("kez", "Unknown picture format"));
    case Reason::PictureTooLarge:
        return said(QT_TRANSLATE_NOOP("kez", "The picture is too large to show (%1 pixels)"))
            .arg(problem.detail);
    case Reason::PictureDamaged:
        return said(QT_TRANSLATE_NOOP("kez", "The picture \"%1\" is damaged or cut off (%2)"))
            .arg(file, problem.detail);
    case Reason::PictureNotDecodable:
        return said(QT_TRANSLATE_NOOP("kez", "The picture \"%1\" cannot be decoded here (%2)"))
            .arg(file, problem.detail);
    case Reason::UnreadableImageData:
        return said(QT_TRANSLATE_NOOP("kez", "Unable to read image data"));
    case Reason::ReaderMessage:
        return problem.detail;
    case Reason::NameNotAcceptable:
        return nameNotAcceptable();
    case Reason::PhotoPathHoldsNul:
        return said(QT_TRANSLATE_NOOP("kez", "The photo's path holds a NUL character"));
    case Reason::PhotoGone:
        return said(QT_TRANSLATE_NOOP("kez", "The photo no longer exists"));
    case Reason::PhotoNotLookedAt:
        return said(QT_TRANSLATE_NOOP("kez", "The photo could not be looked at"));
    case Reason::NotAPhoto:
        // The words for the kind bring their own article, so a folder gives "It is a folder, not a
        // photo".
        return said(QT_TRANSLATE_NOOP("kez", "It is %1, not a photo")).arg(entryKindWords(problem.kind));
    case Reason::EntryNamesNoFile:
        return said(QT_TRANSLATE_NOOP(
            "kez", "Its list line names no file: it is not UTF-8, or too long to be a path"));
    case Reason::NoDateTaken:
        return said(QT_TRANSLATE_NOOP("kez", "This photo has no date taken"));
    case Reason::NoModificationTime:
        return said(QT_TRANSLATE_NOOP("kez", "The photo's modification time could not be read"));
    case Reason::NoCameraModel:
        return said(QT_TRANSLATE_NOOP("kez", "This photo has no camera model"));
    case Reason::NoLensModel:
        return said(QT_TRANSLATE_NOOP("kez", "This photo has no lens model"));
    case Reason::DetailsNotRead:
        return said(QT_TRANSLATE_NOOP("kez", "The photo could not be opened to read its details"));
    case Reason::NoFreeName:
        return said(QT_TRANSLATE_NOOP("kez", "No free name was found"));
    case Reason::NameTooLong:
        return said(QT_TRANSLATE_NOOP("kez", "The name is too long"));
    case Reason::FolderHasName:
        return said(QT_TRANSLATE_NOOP("kez", "A folder has that name"));
    case Reason::FolderNotLookedAt:
        return said(QT_TRANSLATE_NOOP("kez", "The folder could not be looked at"));
    case Reason::FolderUnlisted:
        return said(
            QT_TRANSLATE_NOOP("kez", "The photo's folder could not be read to find its companion files"));
    case Reason::SameName:
        // Both names go in with one call to arg, which fills the markers in a single pass. With
        // two chained calls, a first file named "50%2.jpg" would have its own "%2" replaced by the
        // second name. The other texts with several values rely on the same rule.
        return said(QT_TRANSLATE_NOOP("kez", "%1 and %2 would take the same name")).arg(file, problem.other);
    case Reason::PathHoldsNul:
        return said(QT_TRANSLATE_NOOP("kez", "The path holds a NUL character"));
    case Reason::FileGone:
        return said(QT_TRANSLATE_NOOP("kez", "The file no longer exists"));
    case Reason::NowOfKind:
        return said(QT_TRANSLATE_NOOP("kez", "It is now %1")).arg(entryKindWords(problem.kind));
    case Reason::AnotherFileInItsPlace:
        return said(QT_TRANSLATE_NOOP("kez", "Another file has taken its place since"));
    case Reason::AnotherFileInPhotosPlace:
        return said(QT_TRANSLATE_NOOP("kez", "Another file has taken the photo's place since"));
    case Reason::NameTaken:
        return said(QT_TRANSLATE_NOOP("kez", "Another file has taken the name since"));
    // Here file is the target and other the file that was being moved. The marker %1 stands twice
    // in the text, and arg fills both places with the target's name.
    case Reason::WrittenIntoTarget:
        return said(QT_TRANSLATE_NOOP("kez",
                                      "Another program wrote into %1 as the file was moved there: %1 keeps "
                                      "what it wrote, and %2 its own name"))
            .arg(file, problem.other);
    case Reason::PermissionDenied:
        return said(QT_TRANSLATE_NOOP("kez", "Permission denied"));
    case Reason::NoSpaceLeft:
        return said(QT_TRANSLATE_NOOP("kez", "No space left on device"));
    case Reason::ReadOnlyFileSystem:
        return said(QT_TRANSLATE_NOOP("kez", "The file system is read-only"));
    case Reason::NameRefused:
        return said(QT_TRANSLATE_NOOP("kez", "The file system refused the name"));
    case Reason::SystemError:
        return problem.detail;
    case Reason::NotMovedBack:
        return said(QT_TRANSLATE_NOOP("kez", "%1 could not be moved back to %2: %3"))
            .arg(file, problem.other, problem.detail);
    case Reason::FolderPathNotLookedAt:
        return said(QT_TRANSLATE_NOOP("kez", "The folder %1 could not be looked at")).arg(file);
    case Reason::TrashNotLookedAt:
        return said(QT_TRANSLATE_NOOP("kez", "The trash %1 could not be looked at")).arg(file);
    case Reason::TrashFolderNotMade:
        return said(QT_TRANSLATE_NOOP("kez", "%1 could not be made: %2")).arg(file, problem.detail);
    case Reason::TrashFolderNotAFolder:
        // A third reason that reads kind, besides NotAPhoto and NowOfKind: trash.cpp fills it with
        // what it found at the folder's path, so a link there gives "a symbolic link, not a
        // folder".
        return said(QT_TRANSLATE_NOOP("kez", "%1 is %2, not a folder")).arg(file, entryKindWords(problem.kind));
    case Reason::TrashFolderNotOwn:
        return said(QT_TRANSLATE_NOOP("kez", "%1 belongs to another user")).arg(file);
    case Reason::TrashFolderElsewhere:
        return said(QT_TRANSLATE_NOOP("kez", "%1 is on another file system")).arg(file);
    case Reason::NoTrash:
        // The detail is itself a finished problemText, made by trashFor from the problem that
        // stopped it. For the folder /mnt/usb/ it can read "There is no trash for /mnt/usb/:
        // /mnt/usb/.Trash-1000 could not be made: Read-only file system".
        return said(QT_TRANSLATE_NOOP("kez", "There is no trash for %1: %2")).arg(file, problem.detail);
    case Reason::TrashNotRecorded:
        return said(QT_TRANSLATE_NOOP("kez", "The trash could not record the file: %1")).arg(problem.detail);
    case Reason::TrashNoFreeName:
        return said(QT_TRANSLATE_NOOP("kez", "The trash has no free name for the file"));
    case Reason::RenameFailed:
        // The source text is in Portuguese, and is also the key of its translation: a changed
        // letter here loses the match until the translations are updated too. Without a
        // translation the user reads it as it stands.
        return said(QT_TRANSLATE_NOOP(
            "kez",
            "Não foi possível renomear! Verifique se você não digitou um nome de arquivo inválido (não "
            "pode usar barra nem dois pontos). Em alguns casos pode ser problema com caracteres em Unicode "
            "no caminho do arquivo."));
    case Reason::CannotUndo:
        return said(QT_TRANSLATE_NOOP("kez", "The rename of %1 cannot be undone")).arg(file);
    case Reason::CannotRedo:
        return said(QT_TRANSLATE_NOOP("kez", "The rename of %1 cannot be made again")).arg(file);
    case Reason::MemberNotRenamed:
        return said(QT_TRANSLATE_NOOP("kez", "%1 could not be renamed: %2")).arg(file, problem.detail);
    case Reason::NoneOfGroupRenamed:
        return said(QT_TRANSLATE_NOOP("kez", "No file of the group was renamed."));
    case Reason::GroupStranded:
        // Ends in a colon and names no file; the text of NowNamed gives one file with the name it
        // now has.
        return said(QT_TRANSLATE_NOOP(
            "kez", "Taking the renames back failed too. These files now carry these names:"));
    case Reason::NowNamed:
        return said(QT_TRANSLATE_NOOP("kez", "%1 is now %2")).arg(file, problem.other);
    case Reason::TrashRefused:
        return said(QT_TRANSLATE_NOOP("kez", "%1 cannot be moved to the trash")).arg(file);
    case Reason::CannotUndoTrash:
        return said(QT_TRANSLATE_NOOP("kez", "The move to the trash of %1 cannot be undone")).arg(file);
    case Reason::CannotRedoTrash:
        return said(QT_TRANSLATE_NOOP("kez", "The move to the trash of %1 cannot be made again")).arg(file);
    case Reason::MemberNotMoved:
        return said(QT_TRANSLATE_NOOP("kez", "%1 could not be moved: %2")).arg(file, problem.detail);
    case Reason::NoneOfGroupMoved:
        return said(QT_TRANSLATE_NOOP("kez", "No file of the group was moved."));
    case Reason::GroupStrandedInTrash:
        return said(QT_TRANSLATE_NOOP("kez", "Taking the moves back failed too. These files are now here:"));
    case Reason::OthersWhereTheyWere:
        return said(QT_TRANSLATE_NOOP("kez", "Every other file of the group is where it was."));
    case Reason::OthersKeepNames:
        return said(QT_TRANSLATE_NOOP("kez", "Every other file of the group has its former name."));
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above. A
    // default Problem does not come here: its reason is UnknownError, which has its own case with
    // the same words.
    return said(QT_TRANSLATE_NOOP("kez", "An unknown error occurred"));
}

} // namespace

// The second line depends on holds alone, not on the reason. With holds set to "a JPEG picture"
// the text ends in a new line reading "The file holds a JPEG picture", so holds must already be in
// the user's language.
QString problemText(const Problem &problem)
{
    const QString text = mainText(problem);
    if (problem.holds.isEmpty())
        return text;
    return text + u'\n' + said(QT_TRANSLATE_NOOP("kez", "The file holds %1")).arg(problem.holds);
}

// Lists the reasons whose main text leaves detail out. Adding one whose text already includes it
// would show the same words twice, and because of the default a new reason that belongs here gets
// an empty string without a compiler warning.
QString problemDetails(const Problem &problem)
{
    switch (problem.reason) {
    case Reason::UnableToOpen:
    case Reason::UnableToCreate:
    case Reason::SomeFilesNotOpened:
        return problem.detail;
    default:
        return {};
    }
}

QString problemCaption(const Problem &problem)
{
    if (problem.reason == Reason::RenameFailed)
        return said(QT_TRANSLATE_NOOP("kez", "Erro"));
    return said(QT_TRANSLATE_NOOP("kez", "Ops..."));
}

// Gives a fragment for use inside other sentences, so the words start in lower case and have no
// full stop.
QString entryKindWords(EntryKind kind)
{
    switch (kind) {
    case EntryKind::File:
        return said(QT_TRANSLATE_NOOP("kez", "a file"));
    case EntryKind::Folder:
        return said(QT_TRANSLATE_NOOP("kez", "a folder"));
    case EntryKind::LinkToFile:
    case EntryKind::LinkToFolder:
    case EntryKind::BrokenLink:
    // The four kinds of link share one wording: whether the target is a file, a folder or gone is
    // not told.
    case EntryKind::Link:
        return said(QT_TRANSLATE_NOOP("kez", "a symbolic link"));
    case EntryKind::Fifo:
        return said(QT_TRANSLATE_NOOP("kez", "a FIFO"));
    case EntryKind::Device:
        return said(QT_TRANSLATE_NOOP("kez", "a device"));
    case EntryKind::Socket:
        return said(QT_TRANSLATE_NOOP("kez", "a socket"));
    case EntryKind::Missing:
        // Has no article, so that "It is now %1" reads "It is now missing".
        return said(QT_TRANSLATE_NOOP("kez", "missing"));
    case EntryKind::NameTooLong:
    case EntryKind::Unknown:
        // These two leave the switch for the general words below, which also serve a value outside
        // the enumeration.
        break;
    }
    return said(QT_TRANSLATE_NOOP("kez", "an entry of unknown kind"));
}

} // namespace kez
