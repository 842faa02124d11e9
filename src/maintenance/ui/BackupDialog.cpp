/*
 * Runs the backup window. The constructor proposes a dated file name in the default folder, Browse
 * can replace it, and Backup checks the name, asks before overwriting, then copies the database on
 * a background thread. While the copy runs, setBusy(true) disables the controls and reject()
 * refuses to close. The completion handler, on the window's thread, restores the controls, shows
 * the outcome and emits backupFinished.
 */
#include "BackupDialog.h"

#include "BackgroundJob.h"
#include "maintenance/DatabaseBackup.h"
#include "util/Clock.h"
#include "util/ui/DialogService.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

BackupDialog::BackupDialog(QString databasePath, QString defaultFolder, QWidget* parent)
    : QDialog(parent)
    , m_databasePath(std::move(databasePath))
    , m_defaultFolder(std::move(defaultFolder))
    , m_cxTe(new QLineEdit(this))
    , m_status(new QLabel(this))
    , m_backup(new QPushButton(QStringLiteral("备份"), this))
    , m_browse(new QPushButton(QStringLiteral("浏览...."), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("TFrmBackup"));
    setWindowTitle(QStringLiteral("数据备份"));
    m_cxTe->setObjectName(QStringLiteral("cxTe"));
    m_cxTe->setMinimumWidth(360);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_cxTe, 1);
    nameRow->addWidget(m_browse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_backup);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择备份后的文件名"), this));
    layout->addLayout(nameRow);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &BackupDialog::btnBrowseClick);
    connect(m_backup, &QPushButton::clicked, this, &BackupDialog::btnBackupClick);
    connect(m_close, &QPushButton::clicked, this, &BackupDialog::reject);

    // The folder is created up front so the proposed path and the save dialog start in a folder
    // that exists.
    if (!m_defaultFolder.isEmpty())
        QDir().mkpath(m_defaultFolder);
    m_cxTe->setText(
            QDir::toNativeSeparators(DatabaseBackup::proposedFilePath(m_defaultFolder, Clock::today())));
}

void BackupDialog::reject()
{
    // Escape and the close button both end here, so nothing closes the window while a copy is
    // running.
    if (!m_busy)
        QDialog::reject();
}

void BackupDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_backup->setEnabled(!busy);
    m_browse->setEnabled(!busy);
    m_close->setEnabled(!busy);
    m_cxTe->setReadOnly(busy);
    m_status->setText(busy ? QStringLiteral("正在备份，请稍候...") : QString());
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void BackupDialog::btnBrowseClick()
{
    QString chosen = dialogService().saveFileName(this, QStringLiteral("数据备份"), m_defaultFolder,
                                                  QStringLiteral("数据库文件(*.db)"));
    if (chosen.isEmpty())
        return;
    // A name without an extension gets .db: backup becomes backup.db, while backup.bak is left as
    // it is.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".db");
    m_cxTe->setText(QDir::toNativeSeparators(chosen));
}

void BackupDialog::btnBackupClick()
{
    // The field shows native separators. Converting back and trimming gives the path the copy
    // uses, so a name of only spaces counts as empty.
    const QString target = QDir::fromNativeSeparators(m_cxTe->text().trimmed());
    const QString caption = QStringLiteral("系统提示：");
    if (target.isEmpty()) {
        dialogService().warning(this, caption,
                                DatabaseBackup::failureMessage(QStringLiteral("请输入备份文件名")));
        return;
    }
    // Overwriting needs an explicit yes. No is the default button, so pressing Enter keeps the
    // existing file.
    if (QFileInfo::exists(target)
        && !dialogService().question(this, QStringLiteral("提示"), QStringLiteral("文件已经存在，是否覆盖？"),
                                     QMessageBox::No))
        return;
    setBusy(true);
    // The paths are captured by value so the worker does not read the window's members from its
    // thread.
    const QString source = m_databasePath;
    runInBackground<QString>(
            this, [source, target] { return DatabaseBackup::copy(source, target); },
            [this, caption](const QString& error) {
                setBusy(false);
                if (error.isEmpty())
                    dialogService().information(this, caption, QStringLiteral("备份成功！"));
                else
                    dialogService().error(this, caption, DatabaseBackup::failureMessage(error));
                Q_EMIT backupFinished(error.isEmpty());
            });
}
