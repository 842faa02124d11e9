#pragma once

// The editors a property-grid row can have.
enum class PropertyEditorKind {
    Text,     // one line
    Password, // one line, shown masked
    Memo,     // several lines
    Number,   // a floating-point number (the "calculator" editor)
    Date,
    Hyperlink, // text that opens as a web or mail address
    CheckBox,  // a boolean
};
