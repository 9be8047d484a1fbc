#pragma once

#include <QListView>

// The photo list box: one photo path a row, single selection. Only the user's own choice of an
// entry emits chosen(); the program's selectRow does not, so that showing a photo stays the
// caller's decision. An entry once selected stays selected until another one is.
class PhotoListView : public QListView
{
    Q_OBJECT

public:
    explicit PhotoListView(QWidget *parent = nullptr);

    // The selected row; -1 when none is.
    [[nodiscard]] int selectedRow() const;
    // Selects the row, none for -1, without emitting chosen().
    void selectRow(int row);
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
    bool m_programChange = false;
    QString m_notice;
};
