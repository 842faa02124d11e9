#pragma once

#include "auth/UserManagerModel.h"

#include <QDialog>

class QPushButton;
class QTableView;

// "系统用户管理": the accounts in a grid with new, save, delete and cancel.
// Closing the window saves a pending change.
class UserManagerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserManagerDialog(const QSqlDatabase& db, QWidget* parent = nullptr);

    UserManagerModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QPushButton* btnNew() const { return m_btnNew; }
    QPushButton* btnSave() const { return m_btnSave; }
    QPushButton* btnDelete() const { return m_btnDelete; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    void done(int result) override;

private:
    void btnNewClick();
    void btnSaveClick();
    void btnDeleteClick();
    void btnCancelClick();
    // Hands a cell being typed in to the model, as leaving the cell would.
    void commitEditor();
    void discardEditor();
    bool postPending();
    void showSaveError();

    UserManagerModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
