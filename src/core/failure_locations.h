#pragma once

#include <QString>

// Where a failure report says a failure happened. The texts are the handlers' names as every
// report has shown them, with one blank at the end: support's records are keyed on them, so
// they never change. The designer name of the control each handler belongs to is kept in them.
namespace FailureLocation {
inline const QString kPrefix = QStringLiteral("in Brennock2021/08/31.");

inline const QString StartUp = kPrefix + QStringLiteral("Form1.Form_Load ");
inline const QString Closing = kPrefix + QStringLiteral("Form1.Form_QueryUnload ");
// The list stored a second after it changed; a handler of this program's own.
inline const QString ListStore = kPrefix + QStringLiteral("Form1.ListStoreTimer ");
inline const QString BackupRun = kPrefix + QStringLiteral("IntervalSave.SaveAll ");
inline const QString CountdownTick = kPrefix + QStringLiteral("Form1.Timer1 ");
inline const QString IntervalChoice = kPrefix + QStringLiteral("Form1.ListView2_Click ");
inline const QString AutoBackupSwitch = kPrefix + QStringLiteral("Form1.PushButton5_Click ");
inline const QString BackupNow = kPrefix + QStringLiteral("Form1.PushButton6_Click ");
inline const QString AddFiles = kPrefix + QStringLiteral("Form1.PushButton7_Click ");
inline const QString AddFolder = kPrefix + QStringLiteral("Form1.PushButton4_Click ");
inline const QString ClearList = kPrefix + QStringLiteral("Form1.PushButton9_Click ");
inline const QString LoadSamples = kPrefix + QStringLiteral("Form1.PushButton10_Click ");
inline const QString BrowseFolder = kPrefix + QStringLiteral("Form1.PushButton1_Click ");
inline const QString ViewFolder = kPrefix + QStringLiteral("Form1.PushButton2_Click ");
inline const QString Help = kPrefix + QStringLiteral("Form1.PushButton11_Click ");
inline const QString ViewHistory = kPrefix + QStringLiteral("Form1.PushButton3_Click ");
inline const QString CopyHistory = kPrefix + QStringLiteral("Form1.PushButton8_Click ");
inline const QString ClearHistory = kPrefix + QStringLiteral("Form1.PushButton12_Click ");
// The option switches and the backup folder field.
inline const QString FixedFolderChoice = kPrefix + QStringLiteral("Form1.Option1_Click ");
inline const QString FileFolderChoice = kPrefix + QStringLiteral("Form1.Option2_Click ");
inline const QString NewFileChoice = kPrefix + QStringLiteral("Form1.Option3_Click ");
inline const QString OverwriteChoice = kPrefix + QStringLiteral("Form1.Option4_Click ");
inline const QString ZipSwitch = kPrefix + QStringLiteral("Form1.Check1_Click ");
inline const QString StampSwitch = kPrefix + QStringLiteral("Form1.Check6_Click ");
inline const QString LogOnSwitch = kPrefix + QStringLiteral("Form1.Check4_Click ");
inline const QString TraySwitch = kPrefix + QStringLiteral("Form1.Check8_Click ");
// A later control, named as it is in the form; the tray menu's item stores through it too.
inline const QString WatchChangesSwitch =
    kPrefix + QStringLiteral("Form1.watchChangesSwitch_Click ");
// The limits on copies, stored once a choice is settled.
inline const QString CopyLimitsChoice = kPrefix + QStringLiteral("Form1.copyLimits_Change ");
inline const QString FolderField = kPrefix + QStringLiteral("Form1.Text5_Change ");
// The folder scan behind "Add All File(s) In Folder", a module of its own.
inline const QString FolderScan =
    QStringLiteral("in Marrowby2021/08/31.AddFolder.GetSubDirectories2016 ");
} // namespace FailureLocation
