#pragma once

#include "Clock.h"
#include "PropertyEditorKind.h"

#include <QDate>
#include <QString>
#include <QVariant>

// How the editor row of one user-defined customer field looks: chosen from the field's
// value type ("0"-"6") and its stored value text.
struct ExtendedFieldRow
{
    PropertyEditorKind editor = PropertyEditorKind::Memo;
    // QString, double, QDate or bool; null for a check box whose stored value is empty
    // or unreadable, so that nothing is posted until the user ticks it.
    QVariant initialValue;
    // Edits are posted on every change; otherwise only when the editor is left.
    bool postsImmediately = true;
};

// today is what an empty date field shows. A number that cannot be read shows 0 and a
// date that cannot be read shows today; neither is written back unless the user edits.
ExtendedFieldRow extendedFieldRowFor(const QString& valueType, const QString& value,
                                     const QDate& today = Clock::today());

// The stored text of a row value, as the customer tables keep it.
QString extendedFieldValueText(const QVariant& value);
