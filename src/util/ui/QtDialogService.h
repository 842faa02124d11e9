/*
 * Declares the DialogService implementation that shows real modal Qt dialogs, each parented to the
 * given widget and returning the user's choice.
 */
#pragma once

#include "DialogService.h"

// The real dialogs.
class QtDialogService : public DialogService
{
public:
    QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    // Returns nullopt when the prompt is cancelled; `password` hides the typed characters.
    std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& label,
                                     const QString& initial, bool password) override;
    // The file and folder pickers return an empty string, or an empty list, when cancelled.
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
};
