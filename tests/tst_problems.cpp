/*
 * Pins the exact words in which problems are told. One table, everyText(), pairs sample problems
 * with the text, details and caption expected of them, and both tests draw on it. The first passes
 * each sample through problemText(), problemDetails() and problemCaption() and compares the
 * results; the second asks Qt's meta-object system for the keys of Reason and fails if one has no
 * row. So a changed wording fails until its row follows, and a reason added to the enum fails
 * until it has a row. The tests keep no state between them, and the paths in the samples name
 * files that nothing here creates.
 */
#include "problem.h"

#include <QMetaEnum>
#include <QSet>
#include <QTest>

using namespace kez;

namespace {

// A problem and what its box says: the text, the details below it and the caption.
struct Told
{
    // Names the row in the test's output, and on its command line to run that row alone, so it
    // should differ from row to row even where two rows share a reason.
    const char *name;
    // Filled with designated initialisers, so a row names just the fields its wording depends on
    // and the rest keep their defaults. The names have to follow the order in which Problem
    // declares its members, or the row does not compile.
    Problem problem;
    // Compared in full, so punctuation, quotes and line breaks count: the row with .holds set
    // expects its second sentence after a "\n" within the text, not in the details.
    QString text;
    // Left out, it is an empty string, and the test then requires that the problem gives no
    // details. A .detail in the problem does not always end up here: "unable to open" expects it
    // as details, while "picture damaged" expects it in brackets inside the text.
    QString details = {};
    // The default serves each row that gives no caption. "rename failed" is the one that gives its
    // own, "Erro", and so has to write {} for the details before it, since the members are filled
    // by position.
    QString caption = QStringLiteral("Ops...");
};

// Every text the program tells a problem by, exactly; those it has always told first.
QList<Told> everyText()
{
    // Given as a QStringLiteral, as are the strings with accents, × or U+FFFD, so their characters
    // are fixed when the file is compiled.
    const QString photo = QStringLiteral("/photos/IMG_1.jpg");
    // A reason has more than one row where its wording varies with the other fields. NamesSkipped
    // is told with the count in .detail: "1" gives "1 name skipped", "12" gives "12 names
    // skipped". NotAPhoto and NowOfKind are told by .kind, and three kinds are sampled for each,
    // not every one. NameNotAcceptable has a row on either side of the #ifdef, because the Windows
    // text also rules out a backslash and a colon; a change to one wording must be made with the
    // other platform in mind, as a build checks only its own.
    return {
        {"unable to open",
         {.reason = Reason::UnableToOpen, .file = photo, .detail = "No such file or directory"},
         "Unable to open file \"/photos/IMG_1.jpg\"",
         "No such file or directory"},
        {"unable to open an empty path", {.reason = Reason::UnableToOpen}, "Unable to open file \"\""},
        {"unable to create",
         {.reason = Reason::UnableToCreate, .file = "/lists/trip.txt", .detail = "File too large"},
         "Unable to create file \"/lists/trip.txt\"",
         "File too large"},
        {"unknown extension", {.reason = Reason::UnknownExtension}, "Unknown picture extension"},
        {"unknown format", {.reason = Reason::UnknownFormat}, "Unknown picture format"},
        {"rename failed",
         {.reason = Reason::RenameFailed},
         QStringLiteral(
             "Não foi possível renomear! Verifique se você não digitou um nome de arquivo inválido (não "
             "pode usar barra nem dois pontos). Em alguns casos pode ser problema com caracteres em "
             "Unicode no caminho do arquivo."),
         {},
         "Erro"},

        {"not enough memory", {.reason = Reason::NotEnoughMemory}, "There is not enough memory to do this"},
        {"not enough memory to show",
         {.reason = Reason::NotEnoughMemoryToShow},
         "There is not enough memory to show the picture"},
        {"unexpected, in its own words",
         {.reason = Reason::Unexpected, .detail = "disk on fire"},
         "disk on fire"},
        {"unknown error", {.reason = Reason::UnknownError}, "An unknown error occurred"},
        {"list too large",
         {.reason = Reason::ListTooLarge, .file = "/lists/huge.txt"},
         "The list file \"/lists/huge.txt\" does not fit in memory"},
        {"name not UTF-8",
         {.reason = Reason::NameNotUtf8, .file = QStringLiteral("/photos/a\uFFFD.png")},
         QStringLiteral("Unable to add \"/photos/a\uFFFD.png\": its name is not valid UTF-8")},
        {"some files not opened",
         {.reason = Reason::SomeFilesNotOpened, .detail = "/photos/gone.jpg: No such file or folder"},
         "Some of the files given could not be opened",
         "/photos/gone.jpg: No such file or folder"},
        {"path not UTF-8",
         {.reason = Reason::PathNotUtf8, .file = QStringLiteral("trip\uFFFD")},
         QStringLiteral("trip\uFFFD: Its name is not valid UTF-8")},
        {"path missing",
         {.reason = Reason::PathMissing, .file = "gone.jpg"},
         "gone.jpg: No such file or folder"},
        {"path denied",
         {.reason = Reason::PathDenied, .file = "locked.jpg"},
         "locked.jpg: Permission denied"},
        {"one name skipped",
         {.reason = Reason::NamesSkipped, .file = "trip", .detail = "1"},
         "trip: 1 name skipped: not valid UTF-8"},
        {"names skipped",
         {.reason = Reason::NamesSkipped, .file = "trip", .detail = "12"},
         "trip: 12 names skipped: not valid UTF-8"},
        {"picture too large",
         {.reason = Reason::PictureTooLarge, .detail = QStringLiteral("30000 × 30000")},
         QStringLiteral("The picture is too large to show (30000 × 30000 pixels)")},
        {"picture damaged",
         {.reason = Reason::PictureDamaged, .file = "/photos/IMG_1.CR3", .detail = "it ends too soon"},
         "The picture \"/photos/IMG_1.CR3\" is damaged or cut off (it ends too soon)"},
        {"picture not decodable",
         {.reason = Reason::PictureNotDecodable, .file = "/photos/a.heic", .detail = "Unsupported codec"},
         "The picture \"/photos/a.heic\" cannot be decoded here (Unsupported codec)"},
        {"unreadable image data", {.reason = Reason::UnreadableImageData}, "Unable to read image data"},
        {"the reader's own words",
         {.reason = Reason::ReaderMessage, .detail = "Image is empty"},
         "Image is empty"},
        {"what the file holds",
         {.reason = Reason::ReaderMessage, .detail = "Not a JPEG file", .holds = "a PNG picture"},
         "Not a JPEG file\nThe file holds a PNG picture"},

#ifdef Q_OS_WIN
        {"name not acceptable",
         {.reason = Reason::NameNotAcceptable},
         "The name may not hold a slash, a backslash, a colon or a control character"},
#else
        {"name not acceptable",
         {.reason = Reason::NameNotAcceptable},
         "The name may not hold a slash or a control character"},
#endif
        {"photo's path holds a NUL",
         {.reason = Reason::PhotoPathHoldsNul},
         "The photo's path holds a NUL character"},
        {"photo gone", {.reason = Reason::PhotoGone}, "The photo no longer exists"},
        {"photo not looked at", {.reason = Reason::PhotoNotLookedAt}, "The photo could not be looked at"},
        {"a folder, not a photo",
         {.reason = Reason::NotAPhoto, .kind = EntryKind::Folder},
         "It is a folder, not a photo"},
        {"a link, not a photo",
         {.reason = Reason::NotAPhoto, .kind = EntryKind::BrokenLink},
         "It is a symbolic link, not a photo"},
        {"a FIFO, not a photo",
         {.reason = Reason::NotAPhoto, .kind = EntryKind::Fifo},
         "It is a FIFO, not a photo"},
        {"entry names no file",
         {.reason = Reason::EntryNamesNoFile},
         "Its list line names no file: it is not UTF-8, or too long to be a path"},
        {"no free name", {.reason = Reason::NoFreeName}, "No free name was found"},
        {"name too long", {.reason = Reason::NameTooLong}, "The name is too long"},
        {"folder has the name", {.reason = Reason::FolderHasName}, "A folder has that name"},
        {"folder not looked at", {.reason = Reason::FolderNotLookedAt}, "The folder could not be looked at"},
        {"folder unlisted",
         {.reason = Reason::FolderUnlisted},
         "The photo's folder could not be read to find its companion files"},
        {"same name",
         {.reason = Reason::SameName, .file = "IMG.jpg", .other = "IMG.cr3"},
         "IMG.jpg and IMG.cr3 would take the same name"},
        {"path holds a NUL", {.reason = Reason::PathHoldsNul}, "The path holds a NUL character"},
        {"file gone", {.reason = Reason::FileGone}, "The file no longer exists"},
        {"now a socket", {.reason = Reason::NowOfKind, .kind = EntryKind::Socket}, "It is now a socket"},
        {"now missing", {.reason = Reason::NowOfKind, .kind = EntryKind::Missing}, "It is now missing"},
        {"now of unknown kind",
         {.reason = Reason::NowOfKind, .kind = EntryKind::Unknown},
         "It is now an entry of unknown kind"},
        {"another file in its place",
         {.reason = Reason::AnotherFileInItsPlace},
         "Another file has taken its place since"},
        {"another file in the photo's place",
         {.reason = Reason::AnotherFileInPhotosPlace},
         "Another file has taken the photo's place since"},
        {"name taken", {.reason = Reason::NameTaken}, "Another file has taken the name since"},
        {"written into the target",
         {.reason = Reason::WrittenIntoTarget, .file = "beach.jpg", .other = "IMG_1.jpg"},
         "Another program wrote into beach.jpg as the file was moved there: beach.jpg keeps what it wrote, "
         "and "
         "IMG_1.jpg its own name"},
        {"permission denied", {.reason = Reason::PermissionDenied}, "Permission denied"},
        {"no space left", {.reason = Reason::NoSpaceLeft}, "No space left on device"},
        {"read-only", {.reason = Reason::ReadOnlyFileSystem}, "The file system is read-only"},
        {"name refused", {.reason = Reason::NameRefused}, "The file system refused the name"},
        {"system error, in its own words",
         {.reason = Reason::SystemError, .detail = "Input/output error"},
         "Input/output error"},
        {"not moved back",
         {.reason = Reason::NotMovedBack,
          .file = "/photos/beach.jpg",
          .detail = "Permission denied",
          .other = "/photos/IMG_1.jpg"},
         "/photos/beach.jpg could not be moved back to /photos/IMG_1.jpg: Permission denied"},

        {"folder of the photo to trash not looked at",
         {.reason = Reason::FolderPathNotLookedAt, .file = "/photos"},
         "The folder /photos could not be looked at"},
        {"home trash not looked at",
         {.reason = Reason::TrashNotLookedAt, .file = "/home/u/.local/share/Trash"},
         "The trash /home/u/.local/share/Trash could not be looked at"},
        {"trash folder not made",
         {.reason = Reason::TrashFolderNotMade, .file = "/media/card/.Trash-1000", .detail = "Read-only file system"},
         "/media/card/.Trash-1000 could not be made: Read-only file system"},
        {"trash folder of another kind",
         {.reason = Reason::TrashFolderNotAFolder, .file = "/media/card/.Trash-1000", .kind = EntryKind::LinkToFolder},
         "/media/card/.Trash-1000 is a symbolic link, not a folder"},
        {"trash folder another user's",
         {.reason = Reason::TrashFolderNotOwn, .file = "/media/card/.Trash-1000"},
         "/media/card/.Trash-1000 belongs to another user"},
        {"trash folder on another file system",
         {.reason = Reason::TrashFolderElsewhere, .file = "/media/card/.Trash-1000/files"},
         "/media/card/.Trash-1000/files is on another file system"},
        {"no trash",
         {.reason = Reason::NoTrash, .file = "/media/card/", .detail = "/media/card/.Trash-1000 belongs to another user"},
         "There is no trash for /media/card/: /media/card/.Trash-1000 belongs to another user"},
        {"trash record not written",
         {.reason = Reason::TrashNotRecorded, .detail = "File too large"},
         "The trash could not record the file: File too large"},
        {"no free name in the trash", {.reason = Reason::TrashNoFreeName}, "The trash has no free name for the file"},
        {"trash refused", {.reason = Reason::TrashRefused, .file = "IMG_1.jpg"}, "IMG_1.jpg cannot be moved to the trash"},
        {"trash cannot be undone",
         {.reason = Reason::CannotUndoTrash, .file = "IMG_1.jpg"},
         "The move to the trash of IMG_1.jpg cannot be undone"},
        {"trash cannot be made again",
         {.reason = Reason::CannotRedoTrash, .file = "IMG_1.jpg"},
         "The move to the trash of IMG_1.jpg cannot be made again"},
        {"member not moved",
         {.reason = Reason::MemberNotMoved, .file = "IMG_1.cr3", .detail = "Permission denied"},
         "IMG_1.cr3 could not be moved: Permission denied"},
        {"none of the group moved", {.reason = Reason::NoneOfGroupMoved}, "No file of the group was moved."},
        {"group stranded in the trash",
         {.reason = Reason::GroupStrandedInTrash},
         "Taking the moves back failed too. These files are now here:"},
        {"others where they were",
         {.reason = Reason::OthersWhereTheyWere},
         "Every other file of the group is where it was."},
        {"no date taken", {.reason = Reason::NoDateTaken}, "This photo has no date taken"},
        {"no modification time",
         {.reason = Reason::NoModificationTime},
         "The photo's modification time could not be read"},
        {"no camera model", {.reason = Reason::NoCameraModel}, "This photo has no camera model"},
        {"no lens model", {.reason = Reason::NoLensModel}, "This photo has no lens model"},
        {"details not read",
         {.reason = Reason::DetailsNotRead},
         "The photo could not be opened to read its details"},

        {"cannot undo",
         {.reason = Reason::CannotUndo, .file = "beach.jpg"},
         "The rename of beach.jpg cannot be undone"},
        {"cannot redo",
         {.reason = Reason::CannotRedo, .file = "IMG_1.jpg"},
         "The rename of IMG_1.jpg cannot be made again"},
        {"member not renamed",
         {.reason = Reason::MemberNotRenamed, .file = "IMG.cr3", .detail = "Permission denied"},
         "IMG.cr3 could not be renamed: Permission denied"},
        {"none of the group renamed",
         {.reason = Reason::NoneOfGroupRenamed},
         "No file of the group was renamed."},
        {"group stranded",
         {.reason = Reason::GroupStranded},
         "Taking the renames back failed too. These files now carry these names:"},
        {"now named",
         {.reason = Reason::NowNamed, .file = "IMG.jpg", .other = "beach.jpg"},
         "IMG.jpg is now beach.jpg"},
        {"others keep their names",
         {.reason = Reason::OthersKeepNames},
         "Every other file of the group has its former name."},
    };
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot of the same name without the ending.
class TestProblems : public QObject
{
    Q_OBJECT

private slots:
    // The name must stay the test's name plus _data, since Qt Test pairs the two by name at run
    // time and the compiler would not notice a mismatch.
    void eachProblemIsToldByItsText_data();
    // Runs once for each row, so one wrong text does not keep the other rows from being checked.
    void eachProblemIsToldByItsText();
    // Has no _data slot and so runs once, over the whole table.
    void everyReasonHasItsTextPinned();
};

// Turns each Told into a row of the test's table, one column for each of its members but the name.
void TestProblems::eachProblemIsToldByItsText_data()
{
    // The column names are looked up as strings by QFETCH and QTEST, so renaming one here means
    // renaming it in the test too. The type must match as well: a fetch with another type than the
    // column's stops the test.
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("caption");
    // The values are streamed in the order the columns were added: problem, text, details,
    // caption. Text, details and caption are all QString, so swapping two of them would compile
    // and only show as failing comparisons.
    for (const Told &told : everyText())
        QTest::newRow(told.name) << told.problem << told.text << told.details << told.caption;
}

// Checks the three functions against the row. A failed comparison returns from the slot, so if the
// text is wrong, the details and caption of that row are not looked at in the same run.
void TestProblems::eachProblemIsToldByItsText()
{
    // Declares a local variable named problem, holding the current row's value from the column of
    // that name.
    QFETCH(Problem, problem);
    // QTEST compares its first argument with the current row's value in the named column, which
    // therefore needs no QFETCH of its own.
    QTEST(problemText(problem), "text");
    // Also run for rows without details, where it catches a detail told twice, in the text and
    // again below it.
    QTEST(problemDetails(problem), "details");
    // Guards the default caption as much as the special one: a row that gives none still expects
    // "Ops...".
    QTEST(problemCaption(problem), "caption");
}

// Proves only that a row exists for each key of Reason; whether its words are right is left to the
// test above. Without this one, a reason nobody added to the table would go unnoticed, as the
// other test sees just the rows there are.
void TestProblems::everyReasonHasItsTextPinned()
{
    // Holds plain integers because QMetaEnum gives the values of an enum as int.
    QSet<int> pinned;
    // Reasons with several rows, such as UnableToOpen with two, are inserted again without effect,
    // as a set keeps one of each.
    for (const Told &told : everyText())
        pinned.insert(int(told.problem.reason));
    // Works only while Reason is registered with Qt's meta-object system, by Q_ENUM or Q_ENUM_NS.
    // The list of keys then comes from the enum's own declaration, so there is no second list to
    // keep up to date.
    const QMetaEnum reasons = QMetaEnum::fromType<Reason>();
    // The index i counts keys and is not itself a value, hence reasons.value(i), which also holds
    // if the values have gaps. The failure message is the key's name; the check stops at the first
    // key without a row, so several missing ones show up one run at a time.
    for (int i = 0; i < reasons.keyCount(); ++i)
        QVERIFY2(pinned.contains(reasons.value(i)), reasons.key(i));
}

// Gives the program a main() with a QCoreApplication, so it runs without a display. The .moc file
// included after it is needed because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestProblems)
#include "tst_problems.moc"
