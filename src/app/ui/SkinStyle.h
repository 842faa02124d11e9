#pragma once

#include <QColor>
#include <QIcon>
#include <QStringList>

// The two looks of the program, "Windows7" and "office2010": style sheets on Qt's
// Fusion style.
class SkinStyle
{
public:
    // The skin selector's entries; the index is the stored SkinIndex.
    static QStringList names();
    // Applies the skin to the whole application; an unknown index uses the second one.
    static void apply(int index);
    static QString styleSheet(int index);
    // The program's window icon: a speech bubble on the skins' blue.
    static QIcon applicationIcon();
    // The background of the main window's child-window area, which style sheets do not reach.
    static QColor workspaceColor(int index);
};
