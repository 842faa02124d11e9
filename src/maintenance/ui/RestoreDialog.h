#pragma once

#include "maintenance/DatabaseRestore.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "数据恢复": lists the backup files of a folder and restores the chosen one. The check
// and the copy run off the user-interface thread; the hooks run on it. After a
// successful restore the program ends through quit.
class RestoreDialog : public QDialog
{
    Q_OBJECT

public:
    RestoreDialog(QString homePath, QString defaultFolder, DatabaseRestore::Hooks hooks,
                  std::function<void()> quit, QWidget* parent = nullptr);

    QLineEdit* cxTe() const { return m_cxTe; }
    QListWidget* fileList() const { return m_fileList; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* browseButton() const { return m_browse; }
    bool busy() const { return m_busy; }
    // Shows the backup files of the folder and names it in cxTe.
    void showFolder(const QString& folder);

    void reject() override;

Q_SIGNALS:
    void restoreFinished(DatabaseRestore::Outcome outcome);

private:
    void btnBrowseClick();
    void btnRestoreClick();
    void setBusy(bool busy);

    QString m_homePath;
    DatabaseRestore::Hooks m_hooks;
    std::function<void()> m_quit;
    QLineEdit* m_cxTe;
    QListWidget* m_fileList;
    QLabel* m_status;
    QPushButton* m_restore;
    QPushButton* m_browse;
    QPushButton* m_close;
    bool m_busy = false;
};
