#pragma once

#include "messaging/PhraseLibrary.h"

#include <QDialog>
#include <QSqlDatabase>
#include <optional>

class QLineEdit;
class QTableWidget;
class QToolButton;

// The phrase library ("短语库管理"): categories on the left, the phrases of the current
// category on the right, each list with its own record navigator (insert, delete, post,
// cancel) and quick search. An edited row is stored when it is posted or when another
// row of its list becomes current; an edit still open when the window closes is lost.
class PhraseLibraryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PhraseLibraryDialog(const QSqlDatabase& db, QWidget* parent = nullptr);

    // The text of the current phrase, what a caller puts in place of its message text
    // after an OK close; empty when the current category has no phrase.
    QString chosenMessage() const;

    // The two lists with their navigators, each navigator as insert, delete, post, cancel.
    struct Navigator
    {
        QToolButton* insert = nullptr;
        QToolButton* remove = nullptr;
        QToolButton* post = nullptr;
        QToolButton* cancel = nullptr;
    };
    QTableWidget* groupGrid() const { return m_groups; }
    QTableWidget* phraseGrid() const { return m_phrases; }
    QLineEdit* groupSearch() const { return m_groupSearch; }
    QLineEdit* phraseSearch() const { return m_phraseSearch; }
    const Navigator& groupNavigator() const { return m_groupNavigator; }
    const Navigator& phraseNavigator() const { return m_phraseNavigator; }

private:
    enum class List { Groups, Phrases };

    Navigator makeNavigator(List list);
    QTableWidget* grid(List list) const { return list == List::Groups ? m_groups : m_phrases; }
    std::optional<int>& editedRow(List list) { return list == List::Groups ? m_groupEdit : m_phraseEdit; }

    void loadGroups();
    void loadPhrases();
    std::optional<int> currentGroupId() const;
    static std::optional<int> rowId(const QTableWidget* table, int row);
    void fill(QTableWidget* table, const QList<std::pair<int, QString>>& rows);

    void insertRow(List list);
    void removeRows(List list);
    // Stores the edited row; false when it could not be stored (the user was told).
    bool post(List list);
    void cancelEdit(List list);
    void currentRowChanged(List list, int previousRow);
    void setEditing(List list, std::optional<int> row);

    QSqlDatabase m_db;
    PhraseLibrary m_library;
    QTableWidget* m_groups;
    QTableWidget* m_phrases;
    QLineEdit* m_groupSearch;
    QLineEdit* m_phraseSearch;
    Navigator m_groupNavigator;
    Navigator m_phraseNavigator;
    std::optional<int> m_groupEdit;
    std::optional<int> m_phraseEdit;
    bool m_loading = false;
};
