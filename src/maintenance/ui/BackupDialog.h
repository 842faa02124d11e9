#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "数据备份": saves a consistent copy of the database under the name in cxTe. The copy
// runs off the user-interface thread; the window cannot be closed meanwhile.
class BackupDialog : public QDialog
{
    Q_OBJECT

public:
    BackupDialog(QString databasePath, QString defaultFolder, QWidget* parent = nullptr);

    QLineEdit* cxTe() const { return m_cxTe; }
    QPushButton* backupButton() const { return m_backup; }
    QPushButton* browseButton() const { return m_browse; }
    bool busy() const { return m_busy; }

    void reject() override;

Q_SIGNALS:
    // A backup ended, with its message shown.
    void backupFinished(bool succeeded);

private:
    void btnBrowseClick();
    void btnBackupClick();
    void setBusy(bool busy);

    QString m_databasePath;
    QString m_defaultFolder;
    QLineEdit* m_cxTe;
    QLabel* m_status;
    QPushButton* m_backup;
    QPushButton* m_browse;
    QPushButton* m_close;
    bool m_busy = false;
};
