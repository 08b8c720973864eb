// SPDX-License-Identifier: GPL-3.0-or-later
#include "entrylist.h"

#include "shownnames.h"
#include "storedtext.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Keeps hotkey entries as rows of a tree widget, one column per field, and turns them back into
// entries on request. Stored bytes become text on the way in, and are kept beside it where the
// text alone could not give them back. Translated names exist just in what the delegate draws, so
// the stored ones stay untouched. A new description moves its row to its sorted place at once, or,
// between BeginUpdate and EndUpdate, waits for the single sort at the end.
struct TColumnSpec {
    const char* Caption;
    int Width;
};
// The order must match TEntryList::TColumn, as the index is the column number. The macro marks the
// captions for translation; the constructor translates them.
constexpr TColumnSpec Columns[] = {
    {QT_TRANSLATE_NOOP("TEntryList", "Description"), 145},
    {QT_TRANSLATE_NOOP("TEntryList", "Action"), 100},
    {QT_TRANSLATE_NOOP("TEntryList", "Target"), 130},
    {QT_TRANSLATE_NOOP("TEntryList", "Hotkey"), 90},
    {QT_TRANSLATE_NOOP("TEntryList", "Active"), 50},
};

// Rows keep the bytes of a field that is not UTF-8 beside its text, so that a save gives back
// what was read as long as the user leaves the field alone.
constexpr int OriginalBytesRole = Qt::UserRole;

void SetFieldBytes(QTreeWidgetItem& row, int column, const std::string& bytes) {
    const QString text = StoredText(bytes);
    row.setText(column, text);
    // A lone byte 0xE9 read as Windows-1252 would come back as the two bytes 0xC3 0xA9, so the
    // original is kept.
    if (text.toStdString() != bytes)
        row.setData(column, OriginalBytesRole, QByteArray::fromStdString(bytes));
}

std::string FieldBytes(const QTreeWidgetItem& row, int column) {
    const QString text = row.text(column);
    const QByteArray original = row.data(column, OriginalBytesRole).toByteArray();
    // Changing the text leaves the kept bytes in place, so they count only while they still decode
    // to the present text. After an edit the text's UTF-8 is returned instead.
    if (!original.isNull() &&
        StoredText(std::string_view(original.constData(), original.size())) == text)
        return original.toStdString();
    return text.toStdString();
}

// Keeps which rows are selected and which one has the keyboard across taking rows out.
class TSelectionKeeper {
public:
    // Holds plain pointers: rows taken out must be back in the list, not deleted, before the
    // keeper goes out of scope.
    explicit TSelectionKeeper(QTreeWidget& list)
        : FList(list), FSelected(list.selectedItems()), FCurrent(list.currentItem()) {}
    ~TSelectionKeeper() {
        FList.clearSelection();
        // NoUpdate moves the keyboard's row without selecting it; the selection is restored
        // separately below.
        if (FCurrent)
            FList.setCurrentItem(FCurrent, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem* row : FSelected)
            row->setSelected(true);
    }
    TSelectionKeeper(const TSelectionKeeper&) = delete;
    TSelectionKeeper& operator=(const TSelectionKeeper&) = delete;

private:
    QTreeWidget& FList;
    QList<QTreeWidgetItem*> FSelected;
    QTreeWidgetItem* FCurrent;
};

// Draws the rows' texts as the list shows them.
class TShownNamesDelegate : public QStyledItemDelegate {
public:
    explicit TShownNamesDelegate(TEntryList& list) : QStyledItemDelegate(&list), FList(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = FList.ShownText(index.row(), TEntryList::TColumn(index.column()));
    }

private:
    const TEntryList& FList;
};

} // namespace

TEntryList::TEntryList(QWidget* parent) : QTreeWidget(parent) {
    FCollator.setCaseSensitivity(Qt::CaseSensitive);
    setColumnCount(std::size(Columns));
    QStringList captions;
    for (const TColumnSpec& column : Columns)
        captions << tr(column.Caption);
    // Has to come before the widths, since the size hints measure these captions.
    setHeaderLabels(captions);
    // The design's widths, or more where the desktop's font needs it for a caption.
    for (int column = 0; column < columnCount(); ++column)
        setColumnWidth(column, std::max(Columns[column].Width, header()->sectionSizeHint(column)));
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegate(new TShownNamesDelegate(*this));
}

QTreeWidgetItem* TEntryList::AddRow(const THotKeyEntry& entry) {
    auto* row = new QTreeWidgetItem;
    const std::string* fields[] = {&entry.Description, &entry.Action, &entry.Target, &entry.Hotkey,
                                   &entry.Active};
    for (int column = 0; column < int(std::size(fields)); ++column)
        SetFieldBytes(*row, column, *fields[column]);
    const int count = RowCount();
    // Comparing with the last row is enough while the rows before it are in order. Adding c after
    // b and d clears the flag, and it stays cleared until the next sort.
    if (FSorted && count > 0)
        FSorted = InOrder(Row(count - 1), row);
    addTopLevelItem(row);
    return row;
}

void TEntryList::SetDescription(QTreeWidgetItem* row, const QString& description) {
    row->setText(colDescription, description);
    if (FSuspended)
        FSorted = false;
    else
        MoveToPlace(row);
}

void TEntryList::SetField(QTreeWidgetItem* row, TColumn column, const QString& text) {
    // Moves no row and leaves FSorted as it is, so descriptions go through SetDescription.
    row->setText(column, text);
}

THotKeyEntry TEntryList::Entry(const QTreeWidgetItem* row) {
    return {FieldBytes(*row, colDescription), FieldBytes(*row, colAction),
            FieldBytes(*row, colTarget), FieldBytes(*row, colHotkey), FieldBytes(*row, colActive)};
}

std::vector<THotKeyEntry> TEntryList::Rows() const {
    std::vector<THotKeyEntry> rows;
    rows.reserve(RowCount());
    for (int position = 0; position < RowCount(); ++position)
        rows.push_back(Entry(Row(position)));
    return rows;
}

QString TEntryList::ShownText(int position, TColumn column) const {
    const QTreeWidgetItem* row = Row(position);
    const QString text = row->text(column);
    // A target is a stored name only under the exit Windows action; for other actions it is shown
    // as it stands.
    const bool named =
        column == colAction || column == colActive ||
        (column == colTarget &&
         row->text(colAction) == StoredText(ActionNames[int(THotKeyAction::haExitWindows)]));
    return named ? ShownName(text) : text;
}

void TEntryList::SelectRow(QTreeWidgetItem* row) {
    setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TEntryList::BeginUpdate() {
    // A flag, not a counter: the first EndUpdate resumes sorting however many calls came before.
    FSuspended = true;
    setUpdatesEnabled(false);
}

void TEntryList::EndUpdate() {
    FSuspended = false;
    // Sorted while redrawing is still off, so the rows are not painted in their old order.
    Sort();
    setUpdatesEnabled(true);
}

void TEntryList::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Clicked();
}

void TEntryList::keyPressEvent(QKeyEvent* event) {
    // Only compared, to tell a move from a key that changed nothing, such as Up on the first row.
    const QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    if (currentItem() && currentItem() != before)
        emit Highlighted();
}

bool TEntryList::InOrder(const QTreeWidgetItem* first, const QTreeWidgetItem* second) const {
    return FCollator.compare(first->text(colDescription), second->text(colDescription)) <= 0;
}

// With every other row in order, the row's place is found by binary search; among equal
// descriptions it keeps its position relative to them, as a stable sort of the whole list would.
void TEntryList::MoveToPlace(QTreeWidgetItem* row) {
    // The binary search relies on the other rows being in order; otherwise the whole list is
    // sorted.
    if (!FSorted) {
        Sort();
        return;
    }
    const int from = Position(row);
    const int others = RowCount() - 1;
    const QString description = row->text(colDescription);
    // Indexes count the rows as if this one were already out: with from = 2, other(2) is row 3.
    auto other = [&](int index) { return Row(index < from ? index : index + 1); };
    // Gives the first index for which beyond holds, or others if there is none.
    auto firstWhere = [&](auto beyond) {
        int low = 0, high = others;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (beyond(FCollator.compare(other(middle)->text(colDescription), description)))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    const int equalFirst = firstWhere([](int order) { return order >= 0; });
    const int equalEnd = firstWhere([](int order) { return order > 0; });
    // Rows a, b, b, d with the first changed to c: both bounds are 2, so it lands at 2, giving b,
    // b, c, d. Where equal rows exist, the clamp picks the nearest place among them.
    const int to = std::clamp(from, equalFirst, equalEnd);
    if (to == from)
        return;
    TSelectionKeeper keeper(*this);
    // Needs no index correction afterwards, as the target was counted without this row.
    takeTopLevelItem(from);
    insertTopLevelItem(to, row);
}

void TEntryList::Sort() {
    QList<QTreeWidgetItem*> rows;
    for (int position = 0; position < RowCount(); ++position)
        rows.push_back(Row(position));
    QList<QTreeWidgetItem*> sorted = rows;
    // The negated, swapped test is a strict "less": equal descriptions give false both ways, as
    // the sort requires, and keep their order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](auto* first, auto* second) { return !InOrder(second, first); });
    FSorted = true;
    if (sorted == rows)
        return;
    TSelectionKeeper keeper(*this);
    // Takes the rows out without deleting them, so the pointers in sorted stay valid for adding
    // back.
    invisibleRootItem()->takeChildren();
    addTopLevelItems(sorted);
}
