#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The one way the program shows message boxes, input boxes and file dialogs. Windows
// and controllers call dialogService(); tests install a scripted service that answers
// instead of a person.
class DialogService
{
public:
    enum class Icon { Information, Warning, Critical, Question };

    virtual ~DialogService() = default;

    virtual QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& caption,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    // Empty when the user cancels.
    virtual std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& label,
                                             const QString& initial, bool password) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;

    void information(QWidget* parent, const QString& caption, const QString& text);
    void warning(QWidget* parent, const QString& caption, const QString& text);
    void error(QWidget* parent, const QString& caption, const QString& text);
    // True when the user answers Yes.
    bool question(QWidget* parent, const QString& caption, const QString& text,
                  QMessageBox::StandardButton defaultButton = QMessageBox::Yes);

    // The service in force; the real dialogs unless a test installed another one.
    static DialogService& instance();
    // Installs a service (not owned); nullptr goes back to the real dialogs.
    static void setInstance(DialogService* service);
};

// The program's skinned message service.
inline DialogService& dialogService()
{
    return DialogService::instance();
}
