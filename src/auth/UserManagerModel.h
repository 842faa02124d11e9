#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

// The accounts of the Users table as the user manager edits them. Like a database
// grid, at most one row is being edited or inserted at a time (the pending row):
// post() saves it, cancel() drops the change, and moving to another row posts a
// changed row and drops a new row nobody typed into.
//
// Passwords never leave the model: the password column shows a mask, starts empty
// when edited, and a typed password is stored as a fresh PasswordHash; leaving it
// empty keeps the password the account has.
class UserManagerModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, PasswordColumn, RemarkColumn, CreateTimeColumn, UpdateTimeColumn, ColumnCount };
    enum class DeleteResult { Deleted, AdministratorRefused, Failed };

    explicit UserManagerModel(QSqlDatabase db, QObject* parent = nullptr);

    // Reads the accounts and the next free id; drops a pending row.
    bool load();
    int nextUserId() const { return m_nextUserId; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // -1 when no row is pending.
    int pendingRow() const { return m_pendingRow; }
    bool isPendingInsert() const { return m_pendingRow >= 0 && m_pendingInsert; }
    // The account id of a row; null for a new row not saved yet.
    QVariant userId(int row) const;

    // Saves the pending row; true also when nothing was pending.
    bool post();
    void cancel();
    // Posts the pending row, then appends a new pending row; its index, or -1 when
    // the post failed.
    int appendUser();
    // The cursor leaves a row.
    bool leaveRow(int row);
    DeleteResult deleteUser(int row);

    // Why the last post, load or delete failed.
    QString lastError() const { return m_lastError; }

    static QString passwordMask() { return QStringLiteral("******"); }
    static QString replacementName() { return QStringLiteral("待修改用户名"); }
    static QString renamedNote()
    {
        return QStringLiteral(
                "对不起，系统只能有一个名为admin用户，您建的用户名\r\n将被自动改名，请重新修改用户名！");
    }
    static QString deleteQuestion() { return QStringLiteral("确定要删除用户吗？"); }
    static QString administratorDeleteRefused() { return QStringLiteral("对不起，不能删除管理员用户!"); }

Q_SIGNALS:
    // A note for the user about a row being saved.
    void informationNote(const QString& text);

private:
    struct Row
    {
        QVariant userId;
        QString userName;
        QString passwd;
        QString remark;
        QString createTime;
        QString updateTime;
    };

    static bool isAdministrator(const Row& row);
    bool beginEdit(int row);
    bool insertRow(const Row& row);
    bool updateRow(const Row& row);

    QSqlDatabase m_db;
    QVector<Row> m_rows;
    int m_nextUserId = 1;
    int m_pendingRow = -1;
    bool m_pendingInsert = false;
    bool m_pendingModified = false;
    Row m_original;
    QString m_lastError;
};
