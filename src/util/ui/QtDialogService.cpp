/*
 * Implements the dialog service with real Qt dialogs. Message boxes get Chinese button captions,
 * and the text prompt tells a cancel apart from an empty input. The file and folder calls pass
 * straight to the static QFileDialog helpers, which return an empty string or list when the user
 * cancels.
 */
#include "QtDialogService.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

QMessageBox::StandardButton QtDialogService::message(QWidget* parent, Icon icon, const QString& caption,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    // Indexed by the Icon value, so the order of this table must match the Icon enumerators:
    // information, warning, critical, question.
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::Question};
    QMessageBox box(icons[static_cast<int>(icon)], caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // Standard buttons get Chinese captions; Yes and No keep &Y and &N, so Alt+Y and Alt+N still
    // choose them.
    static const std::pair<QMessageBox::StandardButton, const char*> buttonCaptions[] = {
            {QMessageBox::Ok, "确定"},    {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是(&Y)"},
            {QMessageBox::No, "否(&N)"},  {QMessageBox::Abort, "中止"},  {QMessageBox::Retry, "重试"},
            {QMessageBox::Ignore, "忽略"}};
    for (const auto& [button, buttonCaption] : buttonCaptions) {
        // box.button returns null for a button that is not in `buttons`, so only the requested
        // buttons are relabelled.
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(buttonCaption));
    }
    // For a box built from standard buttons, exec returns the StandardButton that closed it, hence
    // the cast.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> QtDialogService::inputText(QWidget* parent, const QString& caption,
                                                  const QString& label, const QString& initial, bool password)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // A rejected dialog gives nullopt, so an accepted empty text stays distinguishable from a
    // cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtDialogService::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList QtDialogService::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                           const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString QtDialogService::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString QtDialogService::existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}
