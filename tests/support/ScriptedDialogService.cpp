/*
 * Acts as a fake dialog service. Every message and input box is recorded in m_shown and answered
 * from its own queue, while all file and folder dialogs share one queue of paths.
 */
#include "ScriptedDialogService.h"

QStringList ScriptedDialogService::texts() const
{
    QStringList result;
    for (const Shown& s : m_shown)
        result << s.text;
    return result;
}

void ScriptedDialogService::clear()
{
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    m_shown.clear();
}

QMessageBox::StandardButton ScriptedDialogService::message(QWidget*, Icon icon, const QString& caption,
                                                           const QString& text, QMessageBox::StandardButtons,
                                                           QMessageBox::StandardButton defaultButton)
{
    m_shown.append(Shown{icon, caption, text});
    return m_answers.isEmpty() ? defaultButton : m_answers.dequeue();
}

std::optional<QString> ScriptedDialogService::inputText(QWidget*, const QString& caption, const QString& label,
                                                        const QString&, bool)
{
    // Input boxes are recorded with the Question icon and their label as text; an empty queue
    // answers Cancel.
    m_shown.append(Shown{Icon::Question, caption, label});
    return m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
}

QString ScriptedDialogService::nextFile()
{
    // Once the queued paths run out, every later file dialog is answered with an empty path.
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedDialogService::openFileName(QWidget*, const QString&, const QString&, const QString&)
{
    return nextFile();
}

QStringList ScriptedDialogService::openFileNames(QWidget*, const QString&, const QString&, const QString&)
{
    const QString file = nextFile();
    // The multi-file dialog returns at most one path, and an empty list for an empty path.
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString ScriptedDialogService::saveFileName(QWidget*, const QString&, const QString&, const QString&)
{
    return nextFile();
}

QString ScriptedDialogService::existingDirectory(QWidget*, const QString&, const QString&)
{
    return nextFile();
}
