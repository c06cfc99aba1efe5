#pragma once

#include <QString>

#include <functional>

// Calls onFile with the name of each regular file in folder (a link is none, whatever it points
// to), in no particular order. A missing folder holds none; any other failure to read it is
// thrown as Failure with the system's wording.
void ForEachRegularFile(const QString& folder, const std::function<void(QString&& name)>& onFile);
