#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Calls onFile with the name of each regular file in folder (a link is none, whatever it points
// to), in no particular order; with prefixes, only of the names that start with one of them,
// passed over before they are decoded or looked at. A missing folder holds none; any other
// failure to read it is thrown as Failure with the system's wording.
void ForEachRegularFile(const QString& folder, const std::function<void(QString&& name)>& onFile,
                        const QStringList& prefixes = {});
