#pragma once

#include "UnitPrinc.h"
#include "fileoperations.h"
#include "fixtures.h"
#include "heldfiles.h"
#include "imageview.h"
#include "photolistview.h"
#include "scripteddialogs.h"

#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

// Base of the window tests: a fresh main window for every test, with scripted dialogs, the
// system's file operations (whose moves a test may hold) and a folder of its own for photos.
class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_window = std::make_unique<TfrmKezRenomeia>(*m_dialogs, m_files);
    }
    void cleanup()
    {
        m_window.reset();
        m_dialogs.reset();
        m_dir.reset();
    }

protected:
    template <typename T> T *find(const char *name) const
    {
        T *child = m_window->findChild<T *>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QLineEdit *nome() const { return find<QLineEdit>("nome"); }
    QLineEdit *extensao() const { return find<QLineEdit>("extensao"); }
    PhotoListView *lista() const { return find<PhotoListView>("lista"); }
    // The entries of the photo list, in order.
    QStringList entries() const
    {
        QStringList texts;
        for (qsizetype i = 0; i < m_window->photos().count(); ++i)
            texts.append(m_window->photos().text(i));
        return texts;
    }
    // Where the list box shows the entry at row.
    QRect rowRect(int row) const { return lista()->visualRect(lista()->model()->index(row, 0)); }
    ImageView *img() const { return find<ImageView>("img"); }
    QString photo(const QString &name, QSize size = {40, 30}, QColor colour = Qt::red) const
    {
        return fixtures::writePicture(m_dir->filePath(name), "png", size, colour);
    }
    QString file(const QString &name) const { return m_dir->filePath(name); }
    // Fills the list with these paths, as dropping them one by one would.
    void setEntries(const QStringList &paths) const
    {
        m_window->MenuItem8Click();
        for (const QString &path : paths)
            m_window->FormDropFiles({path});
    }
    // Shows the window holding the photos, with one of them selected and on view; false when
    // the window could not become active, which the focus checks need.
    [[nodiscard]] bool showList(const QStringList &paths, int selected)
    {
        m_window->show();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return false;
        setEntries(paths);
        m_window->setSelectionIndex(selected);
        m_window->listaClick();
        waitForPicture();
        return true;
    }
    // Waits until a list being loaded has replaced the list, or its failure was told.
    void waitForList() const { QTRY_VERIFY_WITH_TIMEOUT(!m_window->listLoading(), 10000); }
    // Waits until a worker has written the lists saved, and their failures were told.
    void waitForSave() const { QTRY_VERIFY_WITH_TIMEOUT(!m_window->savingList(), 10000); }
    // Waits until a worker has moved the files of a rename, an undo or a redo, and the window has
    // shown what came of it.
    void waitForRename() const { QTRY_VERIFY_WITH_TIMEOUT(!m_window->renaming(), 10000); }
    // Waits until the view shows the current photo's picture, or that it cannot be shown; after
    // a list loaded, its first. A picture put up as decoded before is checked against its file
    // on a worker, and put up again when the file changed: that is waited for too.
    void waitForPicture() const
    {
        const auto *pictures = m_window->findChild<kez::PicturePreloader *>();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->listLoading() && !m_window->pictureAwaited() && !pictures->checking(),
                                 10000);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    HeldFiles m_files;
    std::unique_ptr<TfrmKezRenomeia> m_window;
};
