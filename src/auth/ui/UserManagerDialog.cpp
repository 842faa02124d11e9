/*
 * Shows the accounts of UserManagerModel in a grid that selects one row at a time, and maps the
 * buttons onto model calls. Edits reach the model either when the grid commits them or when
 * commitEditor forces a cell that is still being typed in. They are written by post() on save and
 * on closing, and through leaveRow() whenever the current row moves away. Every failure the model
 * reports is shown with its lastError() text.
 */
#include "UserManagerDialog.h"

#include "auth/ui/PasswordDelegate.h"
#include "util/ui/DialogService.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString errorCaption = QStringLiteral("系统提示：");
const QString confirmationCaption = QStringLiteral("确认");
const QString informationCaption = QStringLiteral("信息");

} // namespace

UserManagerDialog::UserManagerDialog(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_model(new UserManagerModel(db, this))
{
    setObjectName(QStringLiteral("frmUserManager"));
    setWindowTitle(QStringLiteral("系统用户管理"));

    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setItemDelegateForColumn(UserManagerModel::PasswordColumn, new PasswordDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnHidden(UserManagerModel::CreateTimeColumn, true);
    m_grid->setColumnHidden(UserManagerModel::UpdateTimeColumn, true);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_btnNew = new QPushButton(QStringLiteral("新增(&N)"), this);
    m_btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_btnDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
    m_btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    // No button takes over Enter when it gets focus, so Enter while editing in the grid does not
    // press save or delete.
    for (QPushButton* button : {m_btnNew, m_btnSave, m_btnDelete, m_btnCancel})
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnNew);
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnDelete);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(m_btnNew, &QPushButton::clicked, this, &UserManagerDialog::btnNewClick);
    connect(m_btnSave, &QPushButton::clicked, this, &UserManagerDialog::btnSaveClick);
    connect(m_btnDelete, &QPushButton::clicked, this, &UserManagerDialog::btnDeleteClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &UserManagerDialog::btnCancelClick);
    connect(m_model, &UserManagerModel::informationNote, this,
            [this](const QString& text) { dialogService().information(this, informationCaption, text); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                // Moving off a row hands that row to the model. If the model refuses, the error is
                // shown, but the move is not undone.
                if (previous.isValid() && !m_model->leaveRow(previous.row()))
                    showSaveError();
            });

    if (!m_model->load())
        showSaveError();
    // Starts on the first row's name cell, so a current row exists for delete and for editing.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, UserManagerModel::NameColumn));
}

void UserManagerDialog::commitEditor()
{
    const QModelIndex current = m_grid->currentIndex();
    QWidget* editor = current.isValid() ? m_grid->indexWidget(current) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = m_grid->itemDelegateForIndex(current);
    // commitData writes the editor text into the model before closeEditor removes the editor; in
    // the reverse order the typed text would be lost.
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor);
}

bool UserManagerDialog::postPending()
{
    if (m_model->post())
        return true;
    showSaveError();
    return false;
}

void UserManagerDialog::showSaveError()
{
    dialogService().error(this, errorCaption, m_model->lastError());
}

void UserManagerDialog::btnNewClick()
{
    // Committed first, so a pending cell edit reaches the model before a row is appended.
    commitEditor();
    const int row = m_model->appendUser();
    // A negative row means the model could not add one.
    if (row < 0) {
        showSaveError();
        return;
    }
    const QModelIndex name = m_model->index(row, UserManagerModel::NameColumn);
    m_grid->setCurrentIndex(name);
    m_grid->edit(name);
}

void UserManagerDialog::btnSaveClick()
{
    commitEditor();
    postPending();
}

void UserManagerDialog::btnDeleteClick()
{
    if (m_model->rowCount() == 0)
        return;
    if (!dialogService().question(this, confirmationCaption, UserManagerModel::deleteQuestion()))
        return;
    // A half-typed cell is thrown away, not saved, before the row is deleted.
    discardEditor();
    const QModelIndex current = m_grid->currentIndex();
    // With no current index, the first row is the one deleted.
    switch (m_model->deleteUser(current.isValid() ? current.row() : 0)) {
    case UserManagerModel::DeleteResult::Deleted:
        return;
    case UserManagerModel::DeleteResult::AdministratorRefused:
        dialogService().information(this, informationCaption, UserManagerModel::administratorDeleteRefused());
        return;
    case UserManagerModel::DeleteResult::Failed:
        showSaveError();
        return;
    }
}

void UserManagerDialog::discardEditor()
{
    const QModelIndex current = m_grid->currentIndex();
    if (QWidget* editor = current.isValid() ? m_grid->indexWidget(current) : nullptr)
        Q_EMIT m_grid->itemDelegateForIndex(current)->closeEditor(editor,
                                                                  QAbstractItemDelegate::RevertModelCache);
}

void UserManagerDialog::btnCancelClick()
{
    // RevertModelCache drops the typed text; the model's cancel() then acts on what the model
    // already holds.
    discardEditor();
    m_model->cancel();
}

void UserManagerDialog::done(int result)
{
    commitEditor();
    // Closing the window and Escape both come through done(). A failed post keeps the window open
    // with the error shown.
    if (!postPending())
        return;
    QDialog::done(result);
}
