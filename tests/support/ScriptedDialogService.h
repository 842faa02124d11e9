#pragma once

#include "util/ui/DialogService.h"

#include <QList>
#include <QQueue>

// Answers dialogs the way a test tells it to and records every one it was shown.
// Install it with the Scope for the length of a test.
class ScriptedDialogService : public DialogService
{
public:
    struct Shown
    {
        Icon icon;
        QString caption;
        QString text;
    };

    // Answers for the coming message boxes, in order; without one, the default button.
    void pushAnswer(QMessageBox::StandardButton answer) { m_answers.enqueue(answer); }
    // Answers for the coming input boxes; std::nullopt stands for Cancel.
    void pushInput(std::optional<QString> text) { m_inputs.enqueue(std::move(text)); }
    // Answers for the coming file and folder dialogs; an empty text stands for Cancel.
    void pushFileName(const QString& path) { m_files.enqueue(path); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.constLast().text; }
    void clear();

    QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& label,
                                     const QString& initial, bool password) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;

    // Installs the service while it lives.
    class Scope
    {
    public:
        explicit Scope(ScriptedDialogService& service) { DialogService::setInstance(&service); }
        ~Scope() { DialogService::setInstance(nullptr); }
    };

private:
    QString nextFile();

    QQueue<QMessageBox::StandardButton> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_files;
    QList<Shown> m_shown;
};
