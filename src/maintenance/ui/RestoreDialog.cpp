/*
 * Runs the restore window: a folder field and the list of backup files in that folder, refreshed
 * by Browse and when editing of the field ends. Restore joins the selected name to the folder
 * field, disables the window and runs DatabaseRestore::restore on a background thread. It passes
 * wrapped hooks that run stopWork and resumeWork on the window's thread while the worker waits.
 * The completion handler shows the message and emits restoreFinished, and only after a successful
 * restore it closes the window and calls the quit callback.
 */
#include "RestoreDialog.h"

#include "BackgroundJob.h"
#include "util/ui/DialogService.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

RestoreDialog::RestoreDialog(QString homePath, QString defaultFolder, DatabaseRestore::Hooks hooks,
                             std::function<void()> quit, QWidget* parent)
    : QDialog(parent)
    , m_homePath(std::move(homePath))
    , m_hooks(std::move(hooks))
    , m_quit(std::move(quit))
    , m_cxTe(new QLineEdit(this))
    , m_fileList(new QListWidget(this))
    , m_status(new QLabel(this))
    , m_restore(new QPushButton(QStringLiteral("恢复"), this))
    , m_browse(new QPushButton(QStringLiteral("浏览"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("TFrmRestore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    m_cxTe->setObjectName(QStringLiteral("cxTe"));
    m_cxTe->setMinimumWidth(360);
    m_fileList->setObjectName(QStringLiteral("FileListBox1"));
    m_fileList->setMinimumHeight(180);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_cxTe, 1);
    folderRow->addWidget(m_browse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_close);
    auto* hint =
            new QLabel(QStringLiteral("操作提示：先选择备份文件存放目录，然后选择备份文件进行恢复"), this);
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择备份文件存放的目录"), this));
    layout->addLayout(folderRow);
    layout->addWidget(new QLabel(QStringLiteral("备份文件列表"), this));
    layout->addWidget(m_fileList, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &RestoreDialog::btnBrowseClick);
    connect(m_restore, &QPushButton::clicked, this, &RestoreDialog::btnRestoreClick);
    connect(m_close, &QPushButton::clicked, this, &RestoreDialog::reject);
    // editingFinished fires on Enter or when focus leaves the field, so a typed folder is listed
    // without pressing Browse.
    connect(m_cxTe, &QLineEdit::editingFinished, this,
            [this] { showFolder(QDir::fromNativeSeparators(m_cxTe->text().trimmed())); });

    // Fills the list at once, before the user acts.
    showFolder(defaultFolder);
}

void RestoreDialog::showFolder(const QString& folder)
{
    // The field is rewritten in native form and the list is rebuilt from scratch on every call.
    m_cxTe->setText(QDir::toNativeSeparators(folder));
    m_fileList->clear();
    m_fileList->addItems(DatabaseRestore::backupFiles(folder));
}

void RestoreDialog::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void RestoreDialog::setBusy(bool busy)
{
    m_busy = busy;
    // The list is disabled too, so the selection cannot change while a restore runs.
    for (QWidget* control : {static_cast<QWidget*>(m_restore), static_cast<QWidget*>(m_browse),
                             static_cast<QWidget*>(m_close), static_cast<QWidget*>(m_fileList)})
        control->setEnabled(!busy);
    m_cxTe->setReadOnly(busy);
    m_status->setText(busy ? QStringLiteral("正在恢复，请稍候...") : QString());
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void RestoreDialog::btnBrowseClick()
{
    const QString folder =
            dialogService().existingDirectory(this, QStringLiteral("请选择备份文件存放的目录"),
                                              QDir::fromNativeSeparators(m_cxTe->text().trimmed()));
    if (!folder.isEmpty())
        showFolder(folder);
}

void RestoreDialog::btnRestoreClick()
{
    const QString caption = QStringLiteral("系统提示：");
    QListWidgetItem* selected = m_fileList->currentItem();
    // currentItem alone is not enough, because an item can be current without being selected.
    if (!selected || !selected->isSelected()) {
        dialogService().warning(this, caption, QStringLiteral("请选择要恢复的备份文件！"));
        return;
    }
    // The path joins the folder field with the item's text: folder D:/bak and item x.db give
    // D:/bak/x.db.
    const QString backup =
            QDir(QDir::fromNativeSeparators(m_cxTe->text().trimmed())).filePath(selected->text());
    setBusy(true);
    // The engine lives on this thread: the hooks are run here while the worker waits.
    DatabaseRestore::Hooks onWindowThread;
    // A wrapper exists only when that hook was supplied, so a missing hook stays missing for the
    // restore. BlockingQueuedConnection runs the hook on this object's thread and makes the worker
    // wait for it. Called from the window's own thread it would deadlock, so only the worker may
    // call it.
    if (m_hooks.stopWork)
        onWindowThread.stopWork = [this] {
            QMetaObject::invokeMethod(this, m_hooks.stopWork, Qt::BlockingQueuedConnection);
        };
    if (m_hooks.resumeWork)
        onWindowThread.resumeWork = [this] {
            QMetaObject::invokeMethod(this, m_hooks.resumeWork, Qt::BlockingQueuedConnection);
        };
    // Copied by value so the worker never reads the window's members.
    const QString home = m_homePath;
    runInBackground<DatabaseRestore::Result>(
            this,
            [home, backup, onWindowThread] { return DatabaseRestore::restore(home, backup, onWindowThread); },
            [this, caption](const DatabaseRestore::Result& result) {
                // Back on the window's thread: the controls are restored before the message box
                // appears.
                setBusy(false);
                if (result.outcome == DatabaseRestore::Outcome::Restored)
                    dialogService().information(this, caption, result.message());
                else
                    dialogService().warning(this, caption, result.message());
                Q_EMIT restoreFinished(result.outcome);
                // accept() ends the modal exec() before m_quit ends the program. A failed restore
                // leaves the window open for another try.
                if (result.outcome == DatabaseRestore::Outcome::Restored) {
                    accept();
                    if (m_quit)
                        m_quit();
                }
            });
}
