#pragma once

#include <QString>

// Creates or replaces destination with the bytes of source. The destination is only
// replaced once the whole copy has been written, so a failure (missing source, full
// disk, unwritable folder) leaves an existing destination as it was. On failure
// returns false and, when error is given, a message naming the file at fault.
bool copyFileContents(const QString& source, const QString& destination, QString* error = nullptr);
