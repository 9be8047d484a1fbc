#pragma once

#include <QListView>

namespace kez {
class PhotoListModel;
}

// The photo list box: one photo path a row, single selection, both the list's own: the box
// follows the list's selection as the model announces it. Only the user's own choice of an
// entry emits chosen(); the list's selection moving does not, so that showing a photo stays the
// caller's decision. An entry once selected stays selected until another one is.
class PhotoListView : public QListView
{
    Q_OBJECT

public:
    explicit PhotoListView(QWidget *parent = nullptr);

    // Shows the list's rows and follows its selection; the box only reads the list.
    void follow(const kez::PhotoListModel &photos);
    // The selected row; -1 when none is.
    [[nodiscard]] int selectedRow() const;
    // A line at the foot of the box, over its rows, such as how far a list being read has come;
    // none when empty.
    void setNotice(const QString &notice);
    [[nodiscard]] const QString &notice() const { return m_notice; }

signals:
    void chosen();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                                       const QEvent *event) const override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    // Selects the row, none for -1, without emitting chosen().
    void selectRow(int row);

    bool m_programChange = false;
    QString m_notice;
};
