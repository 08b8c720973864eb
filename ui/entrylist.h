// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeyentry.h"

#include <QCollator>
#include <QTreeWidget>

#include <vector>

// The editor's entry list in report form: one row per entry, kept in the order of the
// descriptions (locale-aware, case-sensitive). The rows are the only copy of the entries.
class TEntryList : public QTreeWidget {
    Q_OBJECT

public:
    enum TColumn { colDescription, colAction, colTarget, colHotkey, colActive };

    explicit TEntryList(QWidget* parent = nullptr);

    // Appends at the end without sorting: a new row stays last until its description is set.
    QTreeWidgetItem* AddRow(const THotKeyEntry& entry);
    // Sets the description and moves the row to its place, unless sorting is suspended.
    void SetDescription(QTreeWidgetItem* row, const QString& description);
    void SetField(QTreeWidgetItem* row, TColumn column, const QString& text);

    // The fields as bytes: a field read as Windows-1252 and left as it was gives back its bytes,
    // everything else is UTF-8.
    static THotKeyEntry Entry(const QTreeWidgetItem* row);
    std::vector<THotKeyEntry> Rows() const;
    int Position(QTreeWidgetItem* row) const { return indexOfTopLevelItem(row); }
    QTreeWidgetItem* Row(int position) const { return topLevelItem(position); }
    int RowCount() const { return topLevelItemCount(); }
    // The text the row shows: stored action, option and active names in the user's language.
    QString ShownText(int position, TColumn column) const;
    // Makes the row the only selected one and the keyboard's current row.
    void SelectRow(QTreeWidgetItem* row);

    // Suspends redrawing and sorting; the end sorts once.
    void BeginUpdate();
    void EndUpdate();

signals:
    // A click of the left mouse button anywhere in the list, also on empty space.
    void Clicked();
    // The keyboard moved the highlight to another row.
    void Highlighted();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool InOrder(const QTreeWidgetItem* first, const QTreeWidgetItem* second) const;
    void MoveToPlace(QTreeWidgetItem* row);
    void Sort();

    QCollator FCollator;
    bool FSuspended = false;
    // Every row stands in order: a changed description needs only its own row moved.
    bool FSorted = true;
};
