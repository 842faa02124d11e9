#pragma once

#include <QString>

// The files and folders the start-up looks after in the program home.
class StartupFiles
{
public:
    // Rewrites version.txt with one line, the file version (an empty line when there
    // is none). False when the file could not be written.
    static bool writeVersionFile(const QString& homePath, const QString& fileVersion);

    // Creates Config/ and then log/ when missing. On failure returns false and error
    // holds "无法创建" + the home + the folder + "目录"; later folders are not tried.
    static bool createDirectories(const QString& homePath, QString* error);

    // Deletes the executable an update left behind: the running executable's full path
    // followed by "old". A file that cannot be deleted is left alone.
    static void removeLeftoverExecutable(const QString& executablePath);
};
