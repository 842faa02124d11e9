/*
 * Routes each convenience dialog through the virtual message(), so a service installed with
 * setInstance() answers those dialogs too. instance() falls back to a QtDialogService that is
 * built on first use.
 */
#include "DialogService.h"

#include "QtDialogService.h"

namespace {
DialogService* installed = nullptr;
} // namespace

void DialogService::information(QWidget* parent, const QString& caption, const QString& text)
{
    message(parent, Icon::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

void DialogService::warning(QWidget* parent, const QString& caption, const QString& text)
{
    message(parent, Icon::Warning, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

void DialogService::error(QWidget* parent, const QString& caption, const QString& text)
{
    message(parent, Icon::Critical, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool DialogService::question(QWidget* parent, const QString& caption, const QString& text,
                             QMessageBox::StandardButton defaultButton)
{
    // Any answer other than Yes counts as false, including No or a closed box.
    return message(parent, Icon::Question, caption, text, QMessageBox::Yes | QMessageBox::No, defaultButton)
           == QMessageBox::Yes;
}

DialogService& DialogService::instance()
{
    static QtDialogService real;
    // The installed pointer is not owned, so the service must outlive its installation or be reset
    // with nullptr.
    return installed ? *installed : real;
}

void DialogService::setInstance(DialogService* service)
{
    installed = service;
}
