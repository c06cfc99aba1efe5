#pragma once

#include <QString>

// Why a file was not backed up or restored, in the person's language. A run words its reasons in
// English, as the history log keeps them; the window, the tray and the notifications show them
// through this. A reason it does not know (the system's or the archiver's own words) stays as it
// is, and so do the names and paths a reason quotes.
QString ShownReason(const QString& reason);
