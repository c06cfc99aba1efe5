#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class BackupListModel;
class Dialogs;
class SettingsStore;

inline constexpr char kScrambleKey[] = "marigold";

// A keyed shift of byte values within 1..255: each byte plus the key's byte at its position,
// wrapping from 255 to 1. Unscrambling gives back every text whose bytes lie in 1..255.
QByteArray ScrambleText(QByteArrayView text, QByteArrayView key);
QByteArray UnscrambleText(QByteArrayView text, QByteArrayView key);

// The stored "Snapshot" form of text: its UTF-8 bytes scrambled with the key, one character
// per byte value, so that the settings file keeps every byte as it is.
QString ScrambleSnapshot(const QString& text);
QString UnscrambleSnapshot(const QString& stored);

// The folder of example files beside the program.
QString SampleFolder(const QString& programFolder);
// The user's own copies of the example files, $XDG_DATA_HOME/tallowick/Samples, for a program
// folder that cannot be written.
QString UserSampleFolder();

// Records the files of the sample folder, scrambled, as "Snapshot"; an empty record when the
// folder holds none or is missing.
void RecordSampleFiles(const QString& programFolder, SettingsStore& settings);

// True when some row's text is exactly text.
bool IsInList(const BackupListModel& list, const QString& text);

// Adds the recorded sample files that still exist and are not listed yet, says what the list
// refused, and offers to open the sample folder. When the sample folder cannot be written, a
// backup beside each file could not be made: the files are copied to the user's sample folder
// first (an existing copy is kept) and the copies are listed.
void LoadSampleFiles(BackupListModel& list, SettingsStore& settings, Dialogs& dialogs,
                     const QString& programFolder);
