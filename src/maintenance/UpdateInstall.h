#pragma once

#include <QString>

// Puts a downloaded executable in the place of the running one: the running one is
// kept under its own name followed by "old", the new one takes its name with the run
// bit set. Both moves are renames, so each either happens whole or not at all.
class UpdateInstall
{
public:
    // Whether the program may replace its own executable: only a portable install,
    // whose folder the user can write. Elsewhere the package manager owns the file.
    static bool canReplace(const QString& executablePath);
    // executablePath + "old".
    static QString previousPath(const QString& executablePath);

    // Swaps downloadedPath in for executablePath. On failure the running executable is
    // back under its name, the download is gone, and error says what failed.
    static bool swap(const QString& executablePath, const QString& downloadedPath, QString* error = nullptr);
};
