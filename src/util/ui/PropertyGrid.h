#pragma once

#include "util/Clock.h"
#include "util/PropertyEditorKind.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <QWidget>

class QTableWidget;

// A two-column list of named rows, each with a caption and one editor (text, password,
// memo, number, date, hyperlink or check box). Every row keeps a posted value: what the
// owner reads with value() and is told about through valuePosted(). A row that posts
// immediately posts on every edit; any other row posts when its editor is left (or
// Return is pressed in a one-line editor), or when postPendingEdits() is called.
class PropertyGrid : public QWidget
{
    Q_OBJECT

public:
    explicit PropertyGrid(QWidget* parent = nullptr);
    ~PropertyGrid() override;

    // Returns the new row's index. The value is shown and counts as posted.
    int addRow(const QString& name, const QString& caption, PropertyEditorKind kind,
               const QVariant& value = {}, bool postsImmediately = true);
    int rowCount() const;
    // -1 when there is no row of that name.
    int indexOf(const QString& name) const;
    QString rowName(int row) const;
    void clear();

    QString caption(int row) const;
    void setCaption(int row, const QString& caption);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    PropertyEditorKind editorKind(int row) const;
    // Replaces the row's editor; the posted value becomes null.
    void setEditorKind(int row, PropertyEditorKind kind);
    bool postsImmediately(int row) const;
    void setPostsImmediately(int row, bool immediately);
    bool isReadOnly(int row) const;
    void setReadOnly(int row, bool readOnly);

    // The posted value: QString, double, QDate or bool by the editor kind; null when
    // nothing was set or posted.
    QVariant value(int row) const;
    QVariant value(const QString& name) const;
    // Shows and posts the value without emitting valuePosted.
    void setValue(int row, const QVariant& value);
    // Posts every edit not yet posted (before saving, say).
    void postPendingEdits();

    QWidget* editor(int row) const;

Q_SIGNALS:
    void valuePosted(int row, const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row
    {
        QString name;
        PropertyEditorKind kind = PropertyEditorKind::Text;
        bool postsImmediately = true;
        bool readOnly = false;
        bool dirty = false;
        QVariant posted;
        QWidget* editor = nullptr;
    };

    QWidget* createEditor(PropertyEditorKind kind);
    int rowOfEditor(const QObject* editor) const;
    void edited(QObject* editor);
    void post(int row);
    QVariant editorValue(int row) const;
    void showValue(int row, const QVariant& value);
    void applyReadOnly(int row);

    QTableWidget* m_table;
    QList<Row> m_rows;
};

// Sets up the editor row of one user-defined customer field from its value type
// ("0"-"6") and stored value text; an empty date shows `today`.
void setupExtendedFieldRow(PropertyGrid& grid, int row, const QString& caption, const QString& valueType,
                           int height, const QString& value, const QDate& today = Clock::today());
