/*
 * Edits a two-level phrase library in two single-column grids backed by PhraseLibrary: categories
 * on one side, the phrases of the current category on the other. Each grid row carries its
 * database id under idRole, and a row without one is a new record that has not been stored yet. A
 * user edit marks its row in editedRow, which enables that list's post and cancel buttons. post
 * writes the marked row through m_library and reloads the list, and moving the cursor off a marked
 * row posts it first. m_loading is raised around every programmatic fill or cursor move, so the
 * itemChanged and currentCellChanged handlers ignore those changes.
 */
#include "PhraseLibraryDialog.h"

#include "util/ui/DialogService.h"
#include "util/ui/GridStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds the database id on a row's single item; rowId reads it back and treats its absence as a
// new, unstored row.
constexpr int idRole = Qt::UserRole;

const QString notice = QStringLiteral("提示");

// Cell editors that take no more characters than the column holds.
class LimitedTextDelegate : public QStyledItemDelegate
{
public:
    // limit is the column's storage length taken from PhraseLibrary; the editor accepts no more
    // than that many characters, typed or pasted.
    LimitedTextDelegate(int limit, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_limit(limit)
    {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setMaxLength(m_limit);
        editor->setFrame(false);
        return editor;
    }

private:
    int m_limit;
};

// Builds one of the two single-column lists. caption is the header text and limit the editor's
// character limit. Rows are selected whole and several at a time, which is what lets removeRows
// delete a selection.
QTableWidget* makeGrid(const QString& caption, int limit, QWidget* parent)
{
    auto* grid = new QTableWidget(0, 1, parent);
    GridStyle::apply(grid);
    grid->setHorizontalHeaderLabels({caption});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setItemDelegate(new LimitedTextDelegate(limit, grid));
    grid->setWordWrap(true);
    // Wrapped texts take the height the column's current width gives them.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grid;
}

QLineEdit* makeSearchBox(const char* name, const QString& hint, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setPlaceholderText(QStringLiteral("快速搜索"));
    box->setToolTip(hint);
    box->setClearButtonEnabled(true);
    return box;
}

} // namespace

PhraseLibraryDialog::PhraseLibraryDialog(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_library(db)
    , m_groups(makeGrid(QStringLiteral("分类名称"), PhraseLibrary::groupNameLength, this))
    , m_phrases(makeGrid(QStringLiteral("短语内容"), PhraseLibrary::messageLength, this))
    , m_groupSearch(makeSearchBox("cbSearch2", QStringLiteral("请输入分类名称查询"), this))
    , m_phraseSearch(makeSearchBox("cbSearch", QStringLiteral("请输入短语内容查询"), this))
{
    setObjectName(QStringLiteral("frmSmsTempl"));
    setWindowTitle(QStringLiteral("短语库管理"));
    m_groups->setObjectName(QStringLiteral("cxGrid2"));
    m_phrases->setObjectName(QStringLiteral("cxGrid1"));
    // A double-click closes the window, so it cannot also open the editor.
    m_phrases->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_groupNavigator = makeNavigator(List::Groups);
    m_phraseNavigator = makeNavigator(List::Phrases);

    // Stacks a list's navigator buttons and search box above its grid; the category and phrase
    // columns share the width in the ratio 2 to 5.
    const auto column = [](QLineEdit* search, const Navigator& navigator, QTableWidget* table) {
        auto* bar = new QHBoxLayout;
        for (QToolButton* button : {navigator.insert, navigator.remove, navigator.post, navigator.cancel})
            bar->addWidget(button);
        bar->addStretch();
        bar->addWidget(search, 1);
        auto* layout = new QVBoxLayout;
        layout->addLayout(bar);
        layout->addWidget(table);
        return layout;
    };
    auto* lists = new QHBoxLayout;
    lists->addLayout(column(m_groupSearch, m_groupNavigator, m_groups), 2);
    lists->addLayout(column(m_phraseSearch, m_phraseNavigator, m_phrases), 5);

    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(760, 480);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a phrase rejects the dialog, giving the same result as Cancel.
    connect(m_phrases, &QTableWidget::cellDoubleClicked, this, &QDialog::reject);
    // Each keystroke in a search box reloads its list at once. That drops any pending edit of the
    // list unstored, because a load clears editedRow; loadGroups also reloads the phrases.
    connect(m_groupSearch, &QLineEdit::textChanged, this, &PhraseLibraryDialog::loadGroups);
    connect(m_phraseSearch, &QLineEdit::textChanged, this, &PhraseLibraryDialog::loadPhrases);
    for (const List list : {List::Groups, List::Phrases}) {
        QTableWidget* table = grid(list);
        // The first user change after a load marks its row as edited. fill and insertRow raise
        // m_loading, so their own item writes do not count. A change made while a row is already
        // marked leaves the mark where it is.
        connect(table, &QTableWidget::itemChanged, this, [this, list](QTableWidgetItem* item) {
            if (!m_loading && !editedRow(list))
                setEditing(list, item->row());
        });
        // Only the previous row is passed on: currentRowChanged compares it with the marked row to
        // decide whether to post.
        connect(table, &QTableWidget::currentCellChanged, this,
                [this, list](int, int, int previousRow) { currentRowChanged(list, previousRow); });
    }
    // Fills the categories and then, through loadGroups, the phrases of the first category.
    loadGroups();
}

// Each button acts on the list it was made for. Post and cancel stay disabled until setEditing
// marks a row.
PhraseLibraryDialog::Navigator PhraseLibraryDialog::makeNavigator(List list)
{
    const auto button = [this](const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    Navigator navigator;
    navigator.insert = button(QStringLiteral("＋"), QStringLiteral("新增记录"));
    navigator.remove = button(QStringLiteral("－"), QStringLiteral("删除记录"));
    navigator.post = button(QStringLiteral("✔"), QStringLiteral("保存"));
    navigator.cancel = button(QStringLiteral("✘"), QStringLiteral("取消"));
    connect(navigator.insert, &QToolButton::clicked, this, [this, list] { insertRow(list); });
    connect(navigator.remove, &QToolButton::clicked, this, [this, list] { removeRows(list); });
    connect(navigator.post, &QToolButton::clicked, this, [this, list] { post(list); });
    connect(navigator.cancel, &QToolButton::clicked, this, [this, list] { cancelEdit(list); });
    navigator.post->setEnabled(false);
    navigator.cancel->setEnabled(false);
    return navigator;
}

// row is the edited row, or nullopt to end editing; post and cancel are enabled exactly while a
// row is marked.
void PhraseLibraryDialog::setEditing(List list, std::optional<int> row)
{
    const bool editing = row.has_value();
    editedRow(list) = row;
    const Navigator& navigator = list == List::Groups ? m_groupNavigator : m_phraseNavigator;
    navigator.post->setEnabled(editing);
    navigator.cancel->setEnabled(editing);
}

// Returns nullopt for a row out of range, a missing cell, or a row added by insertRow and not yet
// stored, whose item carries no id.
std::optional<int> PhraseLibraryDialog::rowId(const QTableWidget* table, int row)
{
    const QTableWidgetItem* item = table->item(row, 0);
    if (!item || !item->data(idRole).isValid())
        return std::nullopt;
    return item->data(idRole).toInt();
}

std::optional<int> PhraseLibraryDialog::currentGroupId() const
{
    return rowId(m_groups, m_groups->currentRow());
}

// Replaces every row with the (id, text) pairs and makes the first row current. Because m_loading
// hides these changes from the handlers, the caller must load any dependent data itself, as
// loadGroups does by calling loadPhrases.
void PhraseLibraryDialog::fill(QTableWidget* table, const QList<std::pair<int, QString>>& rows)
{
    m_loading = true;
    table->setRowCount(0);
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        auto* item = new QTableWidgetItem(rows.at(row).second);
        item->setData(idRole, rows.at(row).first);
        table->setItem(row, 0, item);
    }
    if (!rows.isEmpty())
        table->setCurrentCell(0, 0);
    m_loading = false;
}

void PhraseLibraryDialog::loadGroups()
{
    // Any pending category edit is dropped, since the grid is rebuilt from the database.
    setEditing(List::Groups, std::nullopt);
    const std::optional<QList<PhraseGroup>> groups = m_library.groups(m_groupSearch->text());
    // When the query fails, the user is told and the list is shown empty.
    if (!groups)
        dialogService().error(this, notice, m_library.lastError());
    QList<std::pair<int, QString>> rows;
    for (const PhraseGroup& group : groups.value_or(QList<PhraseGroup>()))
        rows.append({group.id, group.name});
    fill(m_groups, rows);
    loadPhrases();
}

void PhraseLibraryDialog::loadPhrases()
{
    setEditing(List::Phrases, std::nullopt);
    // With no current category, for example after an empty or failed category load, the phrase
    // grid is simply emptied.
    const std::optional<int> groupId = currentGroupId();
    QList<std::pair<int, QString>> rows;
    if (groupId) {
        const std::optional<QList<Phrase>> phrases = m_library.phrases(*groupId, m_phraseSearch->text());
        if (!phrases)
            dialogService().error(this, notice, m_library.lastError());
        for (const Phrase& phrase : phrases.value_or(QList<Phrase>()))
            rows.append({phrase.id, phrase.message});
    }
    fill(m_phrases, rows);
}

// Posts the marked row when the cursor leaves it. Example: row 2 is being edited and the user
// clicks row 4, so previousRow is 2 and the current row is 4, and row 2 is posted. If that post
// fails, the method returns and the mark stays on row 2, so a later post retries it. For
// categories, the phrases of the new current category are loaded afterwards.
void PhraseLibraryDialog::currentRowChanged(List list, int previousRow)
{
    // Cursor moves made while filling a grid or restoring a row are not user moves.
    if (m_loading)
        return;
    const std::optional<int> edited = editedRow(list);
    if (edited && *edited == previousRow && *edited != grid(list)->currentRow()) {
        const int current = grid(list)->currentRow();
        const std::optional<int> currentId = rowId(grid(list), current);
        if (!post(list))
            return;
        // Posting may have reloaded the list; find the row the user moved to again.
        if (currentId) {
            for (int row = 0; row < grid(list)->rowCount(); ++row) {
                if (rowId(grid(list), row) == currentId) {
                    // m_loading keeps this restoring move from running the handler a second time;
                    // the phrases are loaded once, below.
                    m_loading = true;
                    grid(list)->setCurrentCell(row, 0);
                    m_loading = false;
                    break;
                }
            }
        }
    }
    if (list == List::Groups)
        loadPhrases();
}

// An unstored edit is posted first, and a failed post cancels the insert. The new row is appended
// empty and without an id, so post adds it instead of updating. The phrase list needs a current
// category to add into.
void PhraseLibraryDialog::insertRow(List list)
{
    if (editedRow(list) && !post(list))
        return;
    if (list == List::Phrases && !currentGroupId()) {
        dialogService().information(this, notice, QStringLiteral("请先选择短语分类"));
        return;
    }
    QTableWidget* table = grid(list);
    m_loading = true;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem);
    table->setCurrentCell(row, 0);
    m_loading = false;
    // The row is marked here because the empty item was set under m_loading and so raised no edit
    // mark.
    setEditing(list, row);
    table->editItem(table->item(row, 0));
}

// Returns true at once when nothing is marked. A category with an id is renamed and one without is
// added. A phrase with an id is updated and one without is added to the current category; with no
// current category nothing is stored and the post fails. On success the list is reloaded, which
// clears the mark, and the stored row is made current again.
bool PhraseLibraryDialog::post(List list)
{
    const std::optional<int> edited = editedRow(list);
    if (!edited)
        return true;
    QTableWidget* table = grid(list);
    // An editor still open holds the newest text.
    QTableWidgetItem* item = table->item(*edited, 0);
    // The itemChanged signal raised by copying the editor's text finds the row already marked and
    // changes nothing.
    if (const auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->model()->index(*edited, 0)));
        editor && item)
        item->setText(editor->text());
    const QString text = item ? item->text() : QString();
    const std::optional<int> id = rowId(table, *edited);
    std::optional<int> storedId;
    if (list == List::Groups) {
        storedId = id ? (m_library.renameGroup(*id, text) ? id : std::nullopt) : m_library.addGroup(text);
    } else if (id) {
        storedId = m_library.updatePhrase(*id, text) ? id : std::nullopt;
    } else if (const std::optional<int> groupId = currentGroupId()) {
        storedId = m_library.addPhrase(*groupId, text);
    }
    if (!storedId) {
        dialogService().warning(this, notice, m_library.lastError());
        return false;
    }
    if (list == List::Groups) {
        // The stored category is found again by its id, because its row index after the reload is
        // not known. This move is not masked by m_loading, so currentRowChanged loads that
        // category's phrases.
        loadGroups();
        for (int row = 0; row < m_groups->rowCount(); ++row) {
            if (rowId(m_groups, row) == storedId) {
                m_groups->setCurrentCell(row, 0);
                break;
            }
        }
    } else {
        // Phrases are reselected by index only, since a new phrase has no id in this grid. When
        // the reloaded list is shorter, for instance because the search no longer matches, the
        // cursor stays on the first row where fill put it.
        const int row = *edited;
        loadPhrases();
        if (row < m_phrases->rowCount()) {
            m_loading = true;
            m_phrases->setCurrentCell(row, 0);
            m_loading = false;
        }
    }
    return true;
}

// Cancelling discards the edit by reloading from the database. For categories, the category that
// was current is made current again by its id, which reloads its phrases through
// currentRowChanged; a new, unstored category has no id, so the cursor stays on the first row. The
// phrase list goes back to its first row.
void PhraseLibraryDialog::cancelEdit(List list)
{
    if (list == List::Groups) {
        const std::optional<int> current = currentGroupId();
        loadGroups();
        for (int row = 0; current && row < m_groups->rowCount(); ++row) {
            if (rowId(m_groups, row) == current)
                m_groups->setCurrentCell(row, 0);
        }
    } else {
        loadPhrases();
    }
}

// Deletes the selected rows, or the current row when nothing is selected, after a question whose
// default answer is No. Rows not yet stored have no id and are left out of the delete. The reload
// that follows, on success or failure, drops those rows and any pending edit.
void PhraseLibraryDialog::removeRows(List list)
{
    QTableWidget* table = grid(list);
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty() && table->currentRow() >= 0)
        rows.append(table->currentRow());
    if (rows.isEmpty())
        return;
    if (!dialogService().question(this, notice, QStringLiteral("确定要删除选中的记录吗？"), QMessageBox::No))
        return;
    QList<int> ids;
    for (const int row : std::as_const(rows)) {
        if (const std::optional<int> id = rowId(table, row))
            ids.append(*id);
    }
    const bool removed = list == List::Groups ? m_library.removeGroups(ids) : m_library.removePhrases(ids);
    if (!removed)
        dialogService().warning(this, notice, m_library.lastError());
    if (list == List::Groups)
        loadGroups();
    else
        loadPhrases();
}

// Empty when there is no current phrase or when the current row has not been stored yet.
QString PhraseLibraryDialog::chosenMessage() const
{
    const int row = m_phrases->currentRow();
    if (!rowId(m_phrases, row))
        return {};
    return m_phrases->item(row, 0)->text();
}
