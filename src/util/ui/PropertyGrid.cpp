/*
 * Shows named properties in a two-column table, with a caption item beside an editor widget chosen
 * by PropertyEditorKind. m_rows keeps each row's state at the same index as its table row.
 * setValue shows a value with the editor's signals blocked and records what the editor reads back
 * as the posted value. User edits mark a row dirty, and post() emits valuePosted only for a valid
 * value that differs from the posted one. Posting happens on editingFinished, on focus loss, in
 * postPendingEdits(), or at once for rows set to post immediately.
 */
#include "PropertyGrid.h"

#include "util/ExtendedFieldRow.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDoubleValidator>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Only addresses a browser or mail program handles are opened; a stored value must
// never start a local file or program.
QUrl hyperlinkUrl(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QUrl url(t, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp")
        || scheme == QLatin1String("mailto"))
        return url;
    // Any other scheme written with "://", such as a file URL, gives an empty URL, which the open
    // action never hands on.
    if (!scheme.isEmpty() && t.contains(QLatin1String("://")))
        return {};
    if (t.contains(QLatin1Char('@')) && !t.contains(QLatin1Char('/')))
        return QUrl(QStringLiteral("mailto:") + t, QUrl::TolerantMode);
    return QUrl(QStringLiteral("http://") + t, QUrl::TolerantMode);
}

QString numberText(double v)
{
    // Uses 'g' format with up to 15 significant digits, so 0.1 shows as 0.1 and whole numbers show
    // no decimal point.
    return QString::number(v, 'g', 15);
}

} // namespace

PropertyGrid::PropertyGrid(QWidget* parent)
    : QWidget(parent)
    , m_table(new QTableWidget(0, 2, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The items are never edited or selected; all input goes through the cell widgets.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
}

PropertyGrid::~PropertyGrid() = default;

int PropertyGrid::addRow(const QString& name, const QString& caption, PropertyEditorKind kind,
                         const QVariant& value, bool postsImmediately)
{
    // The new row's index is the current row count, which keeps m_rows and the table rows in step.
    const int row = static_cast<int>(m_rows.size());
    m_table->insertRow(row);
    auto* captionItem = new QTableWidgetItem(caption);
    captionItem->setFlags(Qt::ItemIsEnabled);
    captionItem->setBackground(palette().color(QPalette::Window));
    m_table->setItem(row, 0, captionItem);
    Row r;
    r.name = name;
    r.kind = kind;
    r.postsImmediately = postsImmediately;
    r.editor = createEditor(kind);
    m_rows.append(r);
    m_table->setCellWidget(row, 1, r.editor);
    // Runs after the append, because setValue looks the row up in m_rows.
    setValue(row, value);
    return row;
}

int PropertyGrid::rowCount() const
{
    return static_cast<int>(m_rows.size());
}

int PropertyGrid::indexOf(const QString& name) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).name == name)
            return i;
    }
    return -1;
}

QString PropertyGrid::rowName(int row) const
{
    // QList::value returns a default Row for an out-of-range index, so an unknown row reads as an
    // empty name. editorKind, postsImmediately, isReadOnly, value and editor read bad rows the
    // same way.
    return m_rows.value(row).name;
}

void PropertyGrid::clear()
{
    m_rows.clear();
    // Removing the rows also removes their cell widgets, which the table owns.
    m_table->setRowCount(0);
}

QString PropertyGrid::caption(int row) const
{
    const QTableWidgetItem* item = m_table->item(row, 0);
    return item ? item->text() : QString();
}

void PropertyGrid::setCaption(int row, const QString& caption)
{
    if (QTableWidgetItem* item = m_table->item(row, 0))
        item->setText(caption);
}

int PropertyGrid::rowHeight(int row) const
{
    return m_table->rowHeight(row);
}

void PropertyGrid::setRowHeight(int row, int height)
{
    if (row >= 0 && row < rowCount() && height > 0)
        m_table->setRowHeight(row, height);
}

PropertyEditorKind PropertyGrid::editorKind(int row) const
{
    return m_rows.value(row).kind;
}

void PropertyGrid::setEditorKind(int row, PropertyEditorKind kind)
{
    if (row < 0 || row >= rowCount())
        return;
    Row& r = m_rows[row];
    r.kind = kind;
    // The new editor starts with no posted value and nothing pending, so value() stays invalid
    // until setValue is called again.
    r.posted = QVariant();
    r.dirty = false;
    QWidget* previous = r.editor;
    r.editor = createEditor(kind);
    m_table->setCellWidget(row, 1, r.editor);
    // The view would only delete it later; until then it would still show.
    delete previous;
    // Carries the row's read-only state over to the new editor.
    applyReadOnly(row);
}

bool PropertyGrid::postsImmediately(int row) const
{
    return m_rows.value(row).postsImmediately;
}

void PropertyGrid::setPostsImmediately(int row, bool immediately)
{
    if (row >= 0 && row < rowCount())
        m_rows[row].postsImmediately = immediately;
}

bool PropertyGrid::isReadOnly(int row) const
{
    return m_rows.value(row).readOnly;
}

void PropertyGrid::setReadOnly(int row, bool readOnly)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows[row].readOnly = readOnly;
    applyReadOnly(row);
}

QVariant PropertyGrid::value(int row) const
{
    return m_rows.value(row).posted;
}

QVariant PropertyGrid::value(const QString& name) const
{
    return value(indexOf(name));
}

void PropertyGrid::setValue(int row, const QVariant& value)
{
    if (row < 0 || row >= rowCount())
        return;
    showValue(row, value);
    Row& r = m_rows[row];
    r.dirty = false;
    // A null value leaves the row with no posted value. Otherwise the posted value is what the
    // editor reads back: a Number row given 3 posts the double 3, and a Text row given an integer
    // posts its text.
    r.posted = value.isNull() ? QVariant() : editorValue(row);
}

void PropertyGrid::postPendingEdits()
{
    for (int row = 0; row < rowCount(); ++row)
        post(row);
}

QWidget* PropertyGrid::editor(int row) const
{
    return m_rows.value(row).editor;
}

QWidget* PropertyGrid::createEditor(PropertyEditorKind kind)
{
    QWidget* editor = nullptr;
    switch (kind) {
    case PropertyEditorKind::Text:
    case PropertyEditorKind::Password:
    case PropertyEditorKind::Number:
    case PropertyEditorKind::Hyperlink: {
        auto* line = new QLineEdit;
        if (kind == PropertyEditorKind::Password)
            line->setEchoMode(QLineEdit::Password);
        if (kind == PropertyEditorKind::Number) {
            auto* validator = new QDoubleValidator(line);
            validator->setLocale(QLocale::c());
            // C locale with standard notation means a decimal point and no exponent, matching the
            // C-locale parse in editorValue.
            validator->setNotation(QDoubleValidator::StandardNotation);
            line->setValidator(validator);
        }
        if (kind == PropertyEditorKind::Hyperlink) {
            QPalette p = line->palette();
            p.setColor(QPalette::Text, QColor(0x00, 0x33, 0xCC));
            line->setPalette(p);
            QFont f = line->font();
            f.setUnderline(true);
            line->setFont(f);
            QAction* open = line->addAction(style()->standardIcon(QStyle::SP_ArrowRight),
                                            QLineEdit::TrailingPosition);
            open->setToolTip(QStringLiteral("打开链接"));
            connect(open, &QAction::triggered, line, [line] {
                // Only a valid URL from hyperlinkUrl is handed to the desktop; a rejected scheme
                // comes back empty and nothing opens.
                const QUrl url = hyperlinkUrl(line->text());
                if (url.isValid())
                    QDesktopServices::openUrl(url);
            });
        }
        // textEdited fires only for the user's typing, so a setText from code never marks the row
        // dirty.
        connect(line, &QLineEdit::textEdited, this, [this, line] { edited(line); });
        connect(line, &QLineEdit::editingFinished, this, [this, line] { post(rowOfEditor(line)); });
        editor = line;
        break;
    }
    case PropertyEditorKind::Memo: {
        auto* memo = new QPlainTextEdit;
        // The memo has no editingFinished signal. Letting Tab move focus away gives it a focus
        // loss that posts, besides postPendingEdits or immediate posting.
        memo->setTabChangesFocus(true);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { edited(memo); });
        editor = memo;
        break;
    }
    case PropertyEditorKind::Date: {
        auto* date = new QDateEdit;
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        connect(date, &QDateEdit::dateChanged, this, [this, date] { edited(date); });
        connect(date, &QDateEdit::editingFinished, this, [this, date] { post(rowOfEditor(date)); });
        editor = date;
        break;
    }
    case PropertyEditorKind::CheckBox: {
        auto* check = new QCheckBox;
        connect(check, &QCheckBox::toggled, this, [this, check] { edited(check); });
        editor = check;
        break;
    }
    }
    // Each editor reports its focus loss here, and the grid posts any pending edit of that row.
    editor->installEventFilter(this);
    return editor;
}

int PropertyGrid::rowOfEditor(const QObject* editor) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).editor == editor)
            return i;
    }
    return -1;
}

void PropertyGrid::edited(QObject* editor)
{
    const int row = rowOfEditor(editor);
    // An editor that belongs to no row, such as one replaced by setEditorKind, is ignored.
    if (row < 0)
        return;
    m_rows[row].dirty = true;
    if (m_rows.at(row).postsImmediately)
        post(row);
}

void PropertyGrid::post(int row)
{
    if (row < 0 || row >= rowCount() || !m_rows.at(row).dirty)
        return;
    const QVariant v = editorValue(row);
    // Unparsable Number text yields an invalid value. The row stays dirty, so a later post retries
    // once the text parses.
    if (!v.isValid())
        return;
    Row& r = m_rows[row];
    r.dirty = false;
    // Re-posting an unchanged value emits nothing, so typing a digit and deleting it clears the
    // row without a signal.
    if (r.posted.isValid() && r.posted == v)
        return;
    r.posted = v;
    Q_EMIT valuePosted(row, v);
}

QVariant PropertyGrid::editorValue(int row) const
{
    const Row& r = m_rows.at(row);
    switch (r.kind) {
    case PropertyEditorKind::Text:
    case PropertyEditorKind::Password:
    case PropertyEditorKind::Hyperlink:
        // These static casts rely on createEditor having built the widget for this same kind;
        // setEditorKind changes both together.
        return static_cast<QLineEdit*>(r.editor)->text();
    case PropertyEditorKind::Number: {
        const QString text = static_cast<QLineEdit*>(r.editor)->text().trimmed();
        if (text.isEmpty())
            return 0.0;
        bool ok = false;
        const double v = QLocale::c().toDouble(text, &ok);
        return ok ? QVariant(v) : QVariant();
    }
    case PropertyEditorKind::Memo:
        return static_cast<QPlainTextEdit*>(r.editor)->toPlainText();
    case PropertyEditorKind::Date:
        return static_cast<QDateEdit*>(r.editor)->date();
    case PropertyEditorKind::CheckBox:
        return static_cast<QCheckBox*>(r.editor)->isChecked();
    }
    return {};
}

void PropertyGrid::showValue(int row, const QVariant& value)
{
    const Row& r = m_rows.at(row);
    // Blocks the editor's change signals, so showing a value neither marks the row dirty nor posts
    // it.
    const QSignalBlocker blocker(r.editor);
    switch (r.kind) {
    case PropertyEditorKind::Text:
    case PropertyEditorKind::Password:
    case PropertyEditorKind::Hyperlink:
        static_cast<QLineEdit*>(r.editor)->setText(value.toString());
        break;
    case PropertyEditorKind::Number:
        static_cast<QLineEdit*>(r.editor)->setText(value.isNull() ? QString() : numberText(value.toDouble()));
        break;
    case PropertyEditorKind::Memo:
        static_cast<QPlainTextEdit*>(r.editor)->setPlainText(value.toString());
        break;
    case PropertyEditorKind::Date:
        static_cast<QDateEdit*>(r.editor)->setDate(value.toDate());
        break;
    case PropertyEditorKind::CheckBox:
        static_cast<QCheckBox*>(r.editor)->setChecked(value.toBool());
        break;
    }
}

void PropertyGrid::applyReadOnly(int row)
{
    const Row& r = m_rows.at(row);
    if (auto* line = qobject_cast<QLineEdit*>(r.editor))
        line->setReadOnly(r.readOnly);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(r.editor))
        memo->setReadOnly(r.readOnly);
    else if (auto* date = qobject_cast<QDateEdit*>(r.editor))
        date->setReadOnly(r.readOnly);
    else if (auto* check = qobject_cast<QCheckBox*>(r.editor)) {
        // QCheckBox has no read-only mode. Mouse clicks pass through it, and with no focus the
        // keyboard cannot toggle it.
        check->setAttribute(Qt::WA_TransparentForMouseEvents, r.readOnly);
        check->setFocusPolicy(r.readOnly ? Qt::NoFocus : Qt::StrongFocus);
    }
}

bool PropertyGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A watched object that is no longer in any row gives -1, which post ignores. The event is
    // still passed on.
    if (event->type() == QEvent::FocusOut)
        post(rowOfEditor(watched));
    return QWidget::eventFilter(watched, event);
}

void setupExtendedFieldRow(PropertyGrid& grid, int row, const QString& caption, const QString& valueType,
                           int height, const QString& value, const QDate& today)
{
    const ExtendedFieldRow field = extendedFieldRowFor(valueType, value, today);
    grid.setCaption(row, caption);
    grid.setRowHeight(row, height);
    // The editor is rebuilt only when the kind changes, because setEditorKind drops the posted
    // value and any pending edit.
    if (grid.editorKind(row) != field.editor)
        grid.setEditorKind(row, field.editor);
    grid.setPostsImmediately(row, field.postsImmediately);
    // This runs last, so the value lands in the final editor and becomes the posted value after
    // setEditorKind cleared it.
    grid.setValue(row, field.initialValue);
}
