// Reads a photo's details (date taken, camera, lens) out of any bytes, as the program does when
// the prefix or suffix asks for them, and puts them in a name: no crash, no hang, nothing read
// outside the file, a date only when it is a real one, and a name that holds no slash or control
// character whatever the file's texts hold.
#include "detailwords.h"
#include "photodetails.h"

#include <QByteArray>
#include <QChar>

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

using namespace kez;

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

const QString everyWord =
    QStringLiteral("{date} {time} {year}{month}{day}{hour}{minute}{second} {camera} {lens}");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A file of the bytes, read through its descriptor as the program reads the photo on view.
    const int descriptor = ::memfd_create("photo", MFD_CLOEXEC);
    check(descriptor >= 0);
    for (size_t written = 0; written < size;) {
        const ssize_t step = ::write(descriptor, data + written, size - written);
        check(step > 0);
        written += size_t(step);
    }
    const PhotoDetails details = readPhotoDetails(descriptor);
    ::close(descriptor);

    if (details.taken)
        check(details.taken->isValid() && details.taken->date().year() >= 1 &&
              details.taken->date().year() <= 9999);
    for (const QString &text : {details.make, details.model, details.lens})
        check(text == text.trimmed() && !text.contains(QChar(u'\0')));

    for (const Spaces spaces : {Spaces::Kept, Spaces::Underscored}) {
        const Expansion expanded = expandDetailWords(everyWord, details, spaces);
        check(expanded.refused() == (!details.taken || details.model.isEmpty() || details.lens.isEmpty()));
        for (const QChar c : expanded.text)
            check(c != u'/' && c.category() != QChar::Other_Control);
    }
    if (!details.model.isEmpty() && !details.lens.isEmpty())
        check(!expandDetailWords(QStringLiteral("{camera}{lens}"), details, Spaces::Underscored)
                   .text.contains(u' '));
    return 0;
}
