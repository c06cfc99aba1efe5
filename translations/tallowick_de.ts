<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Autostart</name>
    <message>
        <source>The start-up entry %1 cannot be written: %2.</source>
        <translation>Der Autostart-Eintrag %1 kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>The start-up entry %1 cannot be deleted: %2.</source>
        <translation>Der Autostart-Eintrag %1 kann nicht gelöscht werden: %2.</translation>
    </message>
    <message>
        <source>The start-up value %1 under %2 cannot be written: the registry refused access.</source>
        <translation>Der Autostart-Wert %1 unter %2 kann nicht geschrieben werden: Die Registrierung hat den Zugriff verweigert.</translation>
    </message>
    <message>
        <source>The start-up value %1 under %2 cannot be deleted: the registry refused access.</source>
        <translation>Der Autostart-Wert %1 unter %2 kann nicht gelöscht werden: Die Registrierung hat den Zugriff verweigert.</translation>
    </message>
</context>
<context>
    <name>BackupFolderField</name>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte Ordner auswählen:</translation>
    </message>
    <message>
        <source>There is no backup folder to show: the field is empty.</source>
        <translation>Es gibt keinen Sicherungsordner zum Anzeigen: Das Feld ist leer.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; does not exist.</source>
        <translation>Den Ordner „%1“ gibt es nicht.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be opened: no application of this desktop opened it.</source>
        <translation>Der Ordner „%1“ konnte nicht geöffnet werden: Kein Programm dieser Arbeitsumgebung hat ihn geöffnet.</translation>
    </message>
</context>
<context>
    <name>BackupListController</name>
    <message>
        <source>Add File(s) - Hold Ctrl to select multiple files</source>
        <translation>Datei(en) hinzufügen – Strg gedrückt halten, um mehrere Dateien auszuwählen</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Dateiendung der zu ladenden Dateien eingeben:<byte value="xd"/><byte value="xd"/>(* für alle Dateien, txt für alle txt-Dateien, doc für alle doc-Dateien usw.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte Ordner auswählen:</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Remove the file from the list?</source>
        <translation>Die Datei aus der Liste entfernen?</translation>
    </message>
    <message>
        <source>Remove all %1 files from the list?</source>
        <translation>Alle %1 Dateien aus der Liste entfernen?</translation>
    </message>
</context>
<context>
    <name>BackupListModel</name>
    <message>
        <source>its path contains &quot;;&quot;, which the list cannot store</source>
        <translation>ihr Pfad „;“ enthält, das die Liste nicht speichern kann</translation>
    </message>
    <message>
        <source>File(s) To Backup</source>
        <translation>Zu sichernde Datei(en)</translation>
    </message>
    <message>
        <source>Last backup failed: %1</source>
        <translation>Letzte Sicherung fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>BackupListView</name>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Dateien hierher ziehen und ablegen. Ein Doppelklick entfernt einen Eintrag. Die Linie | nach rechts aus dem Fenster ziehen, um die vollen Namen zu sehen.</translation>
    </message>
    <message>
        <source>&amp;Versions...</source>
        <translation>&amp;Sicherungen...</translation>
    </message>
    <message>
        <source>Show &amp;Backup Folder</source>
        <translation>Sicherungs&amp;ordner zeigen</translation>
    </message>
    <message>
        <source>&amp;Remove From List</source>
        <translation>Aus der Liste &amp;entfernen</translation>
    </message>
</context>
<context>
    <name>BackupNow</name>
    <message>
        <source>The backup folder %1 is not present: it was a drive of its own at the last backup and is not mounted now. Nothing was backed up.</source>
        <translation>Der Sicherungsordner %1 ist nicht vorhanden: Bei der letzten Sicherung war er ein eigenes Laufwerk, das jetzt nicht eingehängt ist. Es wurde nichts gesichert.</translation>
    </message>
    <message>
        <source>%1 (%2at line %3)</source>
        <translation>%1 (%2Zeile %3)</translation>
    </message>
    <message>
        <source>No backup folder chosen: the stored backup folder (&quot;Path&quot;) is empty.</source>
        <translation>Kein Sicherungsordner gewählt: Der gespeicherte Sicherungsordner („Path“) ist leer.</translation>
    </message>
    <message>
        <source>%1: zip backups and the history log are off.</source>
        <translation>%1: Zip-Sicherungen und das Verlaufsprotokoll sind ausgeschaltet.</translation>
    </message>
    <message>
        <source>Backed up %1 of %2 file(s)</source>
        <translation>%1 von %2 Datei(en) gesichert</translation>
    </message>
    <message>
        <source>; %1 problem(s)</source>
        <translation>; %1 Problem(e)</translation>
    </message>
    <message>
        <source>; history log: %1</source>
        <translation>; Verlaufsprotokoll: %1</translation>
    </message>
</context>
<context>
    <name>BackupRun</name>
    <message>
        <source>Waiting for the backup folder %1</source>
        <translation>Warte auf den Sicherungsordner %1</translation>
    </message>
    <message>
        <source>Zip backup not made: no usable temporary folder.</source>
        <translation>Zip-Sicherung nicht erstellt: kein nutzbarer temporärer Ordner.</translation>
    </message>
    <message>
        <source>%1 could not be used and is kept as %2</source>
        <translation>%1 war nicht verwendbar und bleibt als %2 erhalten</translation>
    </message>
    <message>
        <source>Auto Backup stopped at %1</source>
        <translation>Automatische Sicherung angehalten am %1</translation>
    </message>
    <message>
        <source>Auto Backup finished with %1 problem(s) at %2</source>
        <translation>Automatische Sicherung am %2 mit %1 Problem(en) beendet</translation>
    </message>
    <message>
        <source>Auto Backup Complete at %1</source>
        <translation>Automatische Sicherung abgeschlossen am %1</translation>
    </message>
    <message>
        <source> - the history log could not be written: %1</source>
        <translation> – das Verlaufsprotokoll konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source> - %1</source>
        <translation> – %1</translation>
    </message>
    <message>
        <source> - see the history log</source>
        <translation> – siehe Verlaufsprotokoll</translation>
    </message>
    <message>
        <source>No files added to backup.</source>
        <translation>Keine Dateien zum Sichern hinzugefügt.</translation>
    </message>
    <message>
        <source>No backup folder chosen.</source>
        <translation>Kein Sicherungsordner gewählt.</translation>
    </message>
    <message>
        <source> - the history log is full and could not be moved to %1: %2</source>
        <translation> – das Verlaufsprotokoll ist voll und konnte nicht nach %1 verschoben werden: %2</translation>
    </message>
</context>
<context>
    <name>BackupRunner</name>
    <message>
        <source>A backup is already running.</source>
        <translation>Eine Sicherung läuft bereits.</translation>
    </message>
</context>
<context>
    <name>ChangeWatcher</name>
    <message>
        <source>the folder does not exist yet</source>
        <translation>der Ordner existiert noch nicht</translation>
    </message>
    <message>
        <source>the system&apos;s limit of watched folders is reached</source>
        <translation>die Höchstzahl überwachter Ordner des Systems ist erreicht</translation>
    </message>
    <message>
        <source>the folder is on a network file system</source>
        <translation>der Ordner liegt auf einem Netzwerk-Dateisystem</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 und %2 weitere</translation>
    </message>
    <message>
        <source>Changes to 1 file are not watched: %1; the interval backs it up.</source>
        <translation>Änderungen an 1 Datei werden nicht überwacht: %1; das Intervall sichert sie.</translation>
    </message>
    <message>
        <source>Changes to %1 files are not watched: %2; the interval backs them up.</source>
        <translation>Änderungen an %1 Dateien werden nicht überwacht: %2; das Intervall sichert sie.</translation>
    </message>
</context>
<context>
    <name>ChromeController</name>
    <message>
        <source>The skin %1 cannot be read: %2</source>
        <translation>Der Skin %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Questions? Please contact Team Quennel at %1</source>
        <translation>Fragen? Bitte wenden Sie sich an Team Quennel unter %1</translation>
    </message>
    <message>
        <source>Backs up a list of files at a fixed interval.</source>
        <translation>Sichert eine Liste von Dateien in festen Abständen.</translation>
    </message>
    <message>
        <source>Licence: GNU General Public License, version 3 or later. It comes with no warranty.</source>
        <translation>Lizenz: GNU General Public License, Version 3 oder später. Ohne jede Gewährleistung.</translation>
    </message>
    <message>
        <source>The user guide: the command &quot;man tallowick&quot;, and the README in /usr/share/doc/tallowick/.</source>
        <translation>Die Anleitung: der Befehl „man tallowick“ und die README-Datei in /usr/share/doc/tallowick/.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Backs up a list of files at a fixed interval. Without an option it opens its window.</source>
        <translation>Sichert eine Liste von Dateien in einem festen Abstand. Ohne Option öffnet es sein Fenster.</translation>
    </message>
    <message>
        <source>Print these options and exit.</source>
        <translation>Diese Optionen ausgeben und beenden.</translation>
    </message>
    <message>
        <source>Back up the stored list once with the stored options, without a window, and exit: 0 when every file was backed up, 1 when a file had a problem, 2 when a stored setting cannot be used.</source>
        <translation>Die gespeicherte Liste einmal mit den gespeicherten Optionen ohne Fenster sichern und beenden: 0, wenn jede Datei gesichert wurde, 1, wenn eine Datei ein Problem hatte, 2, wenn eine gespeicherte Einstellung nicht verwendbar ist.</translation>
    </message>
    <message>
        <source>%1: %2 Try &quot;%1 --help&quot;.
</source>
        <translation>%1: %2 Versuchen Sie „%1 --help“.
</translation>
    </message>
    <message>
        <source>%1: Unexpected argument &apos;%2&apos;. Try &quot;%1 --help&quot;.
</source>
        <translation>%1: Unerwartetes Argument „%2“. Versuchen Sie „%1 --help“.
</translation>
    </message>
    <message>
        <source>Tallowick needs a graphical session to show its window (no display found); &quot;tallowick --backup-now&quot; backs up the stored list without one.</source>
        <translation>Tallowick braucht eine grafische Sitzung, um sein Fenster zu zeigen (keine Anzeige gefunden); „tallowick --backup-now“ sichert die gespeicherte Liste ohne sie.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Zeigt die Versionsinformationen an.</translation>
    </message>
    <message>
        <source>--version needs the number of a version.</source>
        <translation>--version braucht die Nummer einer Sicherung.</translation>
    </message>
    <message>
        <source>List every backup of FILE, newest content first, one per line: its number, the time its content was last modified, its size in bytes and where it lies (an archive&apos;s member after a tab). Exit 0 when there is one, 1 when there is none.</source>
        <translation>Jede Sicherung von DATEI auflisten, den neuesten Inhalt zuerst, eine je Zeile: ihre Nummer, die Zeit der letzten Änderung ihres Inhalts, ihre Größe in Bytes und wo sie liegt (das Mitglied eines Archivs nach einem Tabulator). Ende mit 0, wenn es eine gibt, mit 1, wenn es keine gibt.</translation>
    </message>
    <message>
        <source>With --version N: restore backup N of FILE, as --versions numbers them, as a copy beside FILE, and print the path written. Exit 0 when it is written, 1 when not.</source>
        <translation>Mit --version N: Sicherung N von DATEI, wie --versions sie nummeriert, als Kopie neben DATEI wiederherstellen und den geschriebenen Pfad ausgeben. Ende mit 0, wenn sie geschrieben ist, sonst mit 1.</translation>
    </message>
    <message>
        <source>With --restore: write the copy at PATH, which must not exist yet.</source>
        <translation>Mit --restore: die Kopie nach PFAD schreiben, der noch nicht bestehen darf.</translation>
    </message>
    <message>
        <source>With --restore: write the backup over FILE itself, after keeping FILE&apos;s current content as a new backup.</source>
        <translation>Mit --restore: die Sicherung über DATEI selbst schreiben, nachdem ihr jetziger Inhalt als neue Sicherung aufbewahrt ist.</translation>
    </message>
    <message>
        <source>Only one of --backup-now, --versions and --restore at a time.</source>
        <translation>Nur eine von --backup-now, --versions und --restore auf einmal.</translation>
    </message>
    <message>
        <source>--to and --over go with --restore.</source>
        <translation>--to und --over gehören zu --restore.</translation>
    </message>
    <message>
        <source>Either --to or --over, not both.</source>
        <translation>Entweder --to oder --over, nicht beide.</translation>
    </message>
    <message>
        <source>--restore needs --version N.</source>
        <translation>--restore braucht --version N.</translation>
    </message>
    <message>
        <source>The version number must be 1 or more, not &quot;%1&quot;.</source>
        <translation>Die Nummer der Sicherung muss 1 oder mehr sein, nicht &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--to needs a path.</source>
        <translation>--to braucht einen Pfad.</translation>
    </message>
    <message>
        <source>FILE is empty.</source>
        <translation>DATEI ist leer.</translation>
    </message>
</context>
<context>
    <name>CopyLimitChoices</name>
    <message>
        <source>The newest copy of each file is always kept.</source>
        <translation>Die neueste Kopie jeder Datei bleibt immer erhalten.</translation>
    </message>
    <message>
        <source>Backup copies are never deleted.</source>
        <translation>Sicherungskopien werden nie gelöscht.</translation>
    </message>
    <message>
        <source>Limits On Copies</source>
        <translation>Grenzen für Kopien</translation>
    </message>
    <message>
        <source>The next backup deletes %1 of the backup archives there are now, to keep within this limit. The newest archive is always kept.

Set this limit?</source>
        <translation>Die nächste Sicherung löscht %1 der vorhandenen Sicherungsarchive, um diese Grenze einzuhalten. Das neueste Archiv bleibt immer erhalten.

Diese Grenze festlegen?</translation>
    </message>
    <message>
        <source>The next backup deletes %1 of the backup copies there are now, of %2 file(s), to keep within this limit. The newest copy of each file is always kept.

Set this limit?</source>
        <translation>Die nächste Sicherung löscht %1 der vorhandenen Sicherungskopien von %2 Datei(en), um diese Grenze einzuhalten. Die neueste Kopie jeder Datei bleibt immer erhalten.

Diese Grenze festlegen?</translation>
    </message>
</context>
<context>
    <name>Countdown</name>
    <message>
        <source>Next backup will occur in %1</source>
        <translation>Nächste Sicherung in %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show %1</source>
        <translation>%1 anzeigen</translation>
    </message>
</context>
<context>
    <name>FailureAnnouncer</name>
    <message>
        <source>%1: backups work again</source>
        <translation>%1: Sicherungen funktionieren wieder</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>%1: backup problems</source>
        <translation>%1: Probleme bei der Sicherung</translation>
    </message>
</context>
<context>
    <name>FailureReport</name>
    <message>
        <source>%1<byte value="xd"/>
%2at line %3<byte value="xd"/><byte value="xd"/>Please email screenshot of this message to %4</source>
        <translation>%1<byte value="xd"/>
%2Zeile %3<byte value="xd"/><byte value="xd"/>Bitte senden Sie ein Bildschirmfoto dieser Meldung per E-Mail an %4</translation>
    </message>
    <message>
        <source>%1<byte value="xd"/>
%2at line %3</source>
        <translation>%1<byte value="xd"/>
%2Zeile %3</translation>
    </message>
    <message>
        <source>History log: %1</source>
        <translation>Verlaufsprotokoll: %1</translation>
    </message>
    <message>
        <source>Please keep a screenshot of this message.</source>
        <translation>Bitte bewahren Sie ein Bildschirmfoto dieser Meldung auf.</translation>
    </message>
</context>
<context>
    <name>HistoryController</name>
    <message>
        <source>There isn&apos;t a history to view because actions have not been performed yet.</source>
        <translation>Es gibt noch keinen Verlauf anzuzeigen, weil noch keine Aktionen ausgeführt wurden.</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the history log and start over?</source>
        <translation>Möchten Sie das Verlaufsprotokoll wirklich löschen und neu beginnen?</translation>
    </message>
    <message>
        <source>The history log could not be deleted: %1

The backup list was left as it is.</source>
        <translation>Das Verlaufsprotokoll konnte nicht gelöscht werden: %1

Die Sicherungsliste bleibt unverändert.</translation>
    </message>
</context>
<context>
    <name>HistoryLog</name>
    <message>
        <source>it is a symbolic link</source>
        <translation>es ist eine symbolische Verknüpfung</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is another user&apos;s file</source>
        <translation>es ist die Datei eines anderen Benutzers</translation>
    </message>
    <message>
        <source>it is linked to another file</source>
        <translation>es ist mit einer anderen Datei verknüpft</translation>
    </message>
</context>
<context>
    <name>HistoryViewer</name>
    <message>
        <source>&amp;Problems only</source>
        <translation>Nur &amp;Probleme</translation>
    </message>
    <message>
        <source>&amp;Open in Text Editor</source>
        <translation>Im Texteditor ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>History Log</source>
        <translation>Verlaufsprotokoll</translation>
    </message>
    <message>
        <source>History log lines</source>
        <translation>Zeilen des Verlaufsprotokolls</translation>
    </message>
    <message>
        <source>Find (Ctrl+F)</source>
        <translation>Suchen (Strg+F)</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Reading the history log...</source>
        <translation>Das Verlaufsprotokoll wird gelesen...</translation>
    </message>
    <message>
        <source>The history log cannot be read: %1</source>
        <translation>Das Verlaufsprotokoll kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not found.</source>
        <translation>„%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>No problems in the history log.</source>
        <translation>Keine Probleme im Verlaufsprotokoll.</translation>
    </message>
    <message>
        <source>The history log is empty.</source>
        <translation>Das Verlaufsprotokoll ist leer.</translation>
    </message>
    <message>
        <source>%1 lines with problems</source>
        <translation>%1 Zeilen mit Problemen</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 Zeilen</translation>
    </message>
    <message>
        <source>No application could open the history log. It is the file:

%1</source>
        <translation>Kein Programm konnte das Verlaufsprotokoll öffnen. Es ist die Datei:

%1</translation>
    </message>
    <message>
        <source>1 line with a problem</source>
        <translation>1 Zeile mit einem Problem</translation>
    </message>
    <message>
        <source>1 line</source>
        <translation>1 Zeile</translation>
    </message>
</context>
<context>
    <name>IntervalTable</name>
    <message>
        <source>Backup every 5 seconds</source>
        <translation>Sicherung alle 5 Sekunden</translation>
    </message>
    <message>
        <source>Backup every 15 seconds</source>
        <translation>Sicherung alle 15 Sekunden</translation>
    </message>
    <message>
        <source>Backup every 30 seconds</source>
        <translation>Sicherung alle 30 Sekunden</translation>
    </message>
    <message>
        <source>Backup every 1 minute</source>
        <translation>Sicherung jede Minute</translation>
    </message>
    <message>
        <source>Backup every 5 minutes</source>
        <translation>Sicherung alle 5 Minuten</translation>
    </message>
    <message>
        <source>Backup every 10 minutes</source>
        <translation>Sicherung alle 10 Minuten</translation>
    </message>
    <message>
        <source>Backup every 15 minutes</source>
        <translation>Sicherung alle 15 Minuten</translation>
    </message>
    <message>
        <source>Backup every 20 minutes</source>
        <translation>Sicherung alle 20 Minuten</translation>
    </message>
    <message>
        <source>Backup every 30 minutes</source>
        <translation>Sicherung alle 30 Minuten</translation>
    </message>
    <message>
        <source>Backup every 1 hour</source>
        <translation>Sicherung jede Stunde</translation>
    </message>
    <message>
        <source>Backup every 2 hours</source>
        <translation>Sicherung alle 2 Stunden</translation>
    </message>
    <message>
        <source>Backup every 4 hours</source>
        <translation>Sicherung alle 4 Stunden</translation>
    </message>
    <message>
        <source>Backup every 8 hours</source>
        <translation>Sicherung alle 8 Stunden</translation>
    </message>
    <message>
        <source>Backup every 16 hours</source>
        <translation>Sicherung alle 16 Stunden</translation>
    </message>
    <message>
        <source>Backup every 24 hours</source>
        <translation>Sicherung alle 24 Stunden</translation>
    </message>
</context>
<context>
    <name>LastResultLine</name>
    <message>
        <source>No backup has run yet.</source>
        <translation>Es lief noch keine Sicherung.</translation>
    </message>
    <message>
        <source>Problems</source>
        <translation>Probleme</translation>
    </message>
    <message>
        <source>Last backup</source>
        <translation>Letzte Sicherung</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tallowick</source>
        <translation>Tallowick</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Dateien hierher ziehen und ablegen. Ein Doppelklick entfernt einen Eintrag. Die Linie | nach rechts aus dem Fenster ziehen, um die vollen Namen zu sehen.</translation>
    </message>
    <message>
        <source>File(s) To Backup</source>
        <translation>Zu sichernde Datei(en)</translation>
    </message>
    <message>
        <source>Add File(s)</source>
        <translation>Datei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Add All File(s) In Folder</source>
        <translation>Alle Dateien im Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Beispieldateien laden</translation>
    </message>
    <message>
        <source>How often would you like to backup?</source>
        <translation>Wie oft möchten Sie sichern?</translation>
    </message>
    <message>
        <source>Backup Folder Option</source>
        <translation>Sicherungsordner</translation>
    </message>
    <message>
        <source>Save all backups to this location:</source>
        <translation>Alle Sicherungen an diesem Ort speichern:</translation>
    </message>
    <message>
        <source>Text1</source>
        <translation>Text1</translation>
    </message>
    <message>
        <source>Backup folder</source>
        <translation>Sicherungsordner</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Choose backup folder</source>
        <translation>Sicherungsordner auswählen</translation>
    </message>
    <message>
        <source>View This Folder</source>
        <translation>Diesen Ordner anzeigen</translation>
    </message>
    <message>
        <source>Save all backups to the same folder as the open files</source>
        <translation>Jede Sicherung im Ordner ihrer Datei speichern</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Backup all files as one zip file</source>
        <translation>Alle Dateien in einer Zip-Datei sichern</translation>
    </message>
    <message>
        <source>Create new file on backup</source>
        <translation>Bei jeder Sicherung eine neue Datei anlegen</translation>
    </message>
    <message>
        <source>Overwrite old backup file on backup</source>
        <translation>Alte Sicherungsdatei bei jeder Sicherung überschreiben</translation>
    </message>
    <message>
        <source>Include date/time stamp in filename when creating backup file</source>
        <translation>Datum und Uhrzeit in den Namen der Sicherungsdatei aufnehmen</translation>
    </message>
    <message>
        <source>Load this software on Windows startup</source>
        <translation>Dieses Programm beim Windows-Start laden</translation>
    </message>
    <message>
        <source>Start in system tray</source>
        <translation>Im Infobereich starten</translation>
    </message>
    <message>
        <source>Also back up a file shortly after it changes</source>
        <translation>Eine Datei auch kurz nach jeder Änderung sichern</translation>
    </message>
    <message>
        <source>Turn On Auto Backup</source>
        <translation>Automatische Sicherung einschalten</translation>
    </message>
    <message>
        <source>Backup Now (Test)</source>
        <translation>Jetzt sichern (Test)</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>View History Log</source>
        <translation>Verlaufsprotokoll anzeigen</translation>
    </message>
    <message>
        <source>Copy History To Clipboard</source>
        <translation>Verlauf in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Clear History Log</source>
        <translation>Verlaufsprotokoll löschen</translation>
    </message>
    <message>
        <source>Next backup will occur in 00:00:00</source>
        <translation>Nächste Sicherung in 00:00:00</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsbalken</translation>
    </message>
    <message>
        <source>Time until the next backup</source>
        <translation>Zeit bis zur nächsten Sicherung</translation>
    </message>
    <message>
        <source>Backup Folder and Options</source>
        <translation>Sicherungsordner und Optionen</translation>
    </message>
    <message>
        <source>Load this software on startup</source>
        <translation>Dieses Programm bei der Anmeldung laden</translation>
    </message>
    <message>
        <source>%1

Zip backups and the history log are off until this is mended.</source>
        <translation>%1

Zip-Sicherungen und das Verlaufsprotokoll bleiben ausgeschaltet, bis das behoben ist.</translation>
    </message>
    <message>
        <source>No temporary folder: zip backups and the history log are off.</source>
        <translation>Kein temporärer Ordner: Zip-Sicherungen und das Verlaufsprotokoll sind ausgeschaltet.</translation>
    </message>
    <message>
        <source>has been minimized to the system tray.<byte value="xd"/>
Click on the blue &apos;Q&apos; icon (Q for Quennel) to bring the software back.</source>
        <translation>wurde in den Infobereich minimiert.<byte value="xd"/>
Klicken Sie auf das blaue „Q“-Symbol (Q für Quennel), um das Programm zurückzuholen.</translation>
    </message>
    <message>
        <source>No backup folder is chosen.</source>
        <translation>Es ist kein Sicherungsordner gewählt.</translation>
    </message>
    <message>
        <source>The backup folder %1 does not exist.</source>
        <translation>Den Sicherungsordner %1 gibt es nicht.</translation>
    </message>
    <message>
        <source>No application opens the folder %1.</source>
        <translation>Kein Programm öffnet den Ordner %1.</translation>
    </message>
    <message>
        <source>Keep at most</source>
        <translation>Höchstens</translation>
    </message>
    <message>
        <source>Keep at most a number of copies of each file</source>
        <translation>Höchstens eine Anzahl Kopien jeder Datei behalten</translation>
    </message>
    <message>
        <source>Copies of each file kept</source>
        <translation>Behaltene Kopien jeder Datei</translation>
    </message>
    <message>
        <source>copies of each file</source>
        <translation>Kopien jeder Datei behalten</translation>
    </message>
    <message>
        <source>Delete copies older than</source>
        <translation>Kopien löschen, die älter sind als</translation>
    </message>
    <message>
        <source>Delete copies older than a number of days</source>
        <translation>Kopien löschen, die älter als eine Anzahl Tage sind</translation>
    </message>
    <message>
        <source>Days a copy is kept</source>
        <translation>Tage, die eine Kopie behalten wird</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tage</translation>
    </message>
</context>
<context>
    <name>MessageBoxReporter</name>
    <message>
        <source>Application Error</source>
        <translation>Anwendungsfehler</translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>The desktop folder is unknown</source>
        <translation>Der Desktop-Ordner ist unbekannt</translation>
    </message>
</context>
<context>
    <name>Refusals</name>
    <message>
        <source>it has bad characters in the filename</source>
        <translation>ihr Dateiname ungültige Zeichen enthält</translation>
    </message>
    <message>
        <source>%1<byte value="xd"/><byte value="xd"/>was not added because %2.</source>
        <translation>%1<byte value="xd"/><byte value="xd"/>wurde nicht hinzugefügt, weil %2.</translation>
    </message>
    <message>
        <source>%1 files were not added:</source>
        <translation>%1 Dateien wurden nicht hinzugefügt:</translation>
    </message>
    <message>
        <source>%1 because %2.</source>
        <translation>%1, weil %2.</translation>
    </message>
</context>
<context>
    <name>RunReason</name>
    <message>
        <source>source file not found</source>
        <translation>Quelldatei nicht gefunden</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>no destination chosen</source>
        <translation>kein Ziel gewählt</translation>
    </message>
    <message>
        <source>no date stamp form chosen</source>
        <translation>keine Form des Datumsstempels gewählt</translation>
    </message>
    <message>
        <source>destination folder not found</source>
        <translation>Zielordner nicht gefunden</translation>
    </message>
    <message>
        <source>the backup was stopped</source>
        <translation>die Sicherung wurde angehalten</translation>
    </message>
    <message>
        <source>the source file kept changing during the copy</source>
        <translation>die Quelldatei änderte sich während des Kopierens immer wieder</translation>
    </message>
    <message>
        <source>the source file kept changing while it was packed</source>
        <translation>die Quelldatei änderte sich während des Packens immer wieder</translation>
    </message>
    <message>
        <source>every numbered backup name is taken</source>
        <translation>jeder nummerierte Sicherungsname ist vergeben</translation>
    </message>
    <message>
        <source>every numbered archive name is taken</source>
        <translation>jeder nummerierte Archivname ist vergeben</translation>
    </message>
    <message>
        <source>every numbered name is taken</source>
        <translation>jeder nummerierte Name ist vergeben</translation>
    </message>
    <message>
        <source>the archiver 7za was not found</source>
        <translation>das Packprogramm 7za wurde nicht gefunden</translation>
    </message>
    <message>
        <source>the archiver could not be started: %1</source>
        <translation>das Packprogramm konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>the archiver ended abnormally</source>
        <translation>das Packprogramm endete unerwartet</translation>
    </message>
    <message>
        <source>the archiver warned</source>
        <translation>das Packprogramm gab eine Warnung aus</translation>
    </message>
    <message>
        <source>the archiver ended with code %1</source>
        <translation>das Packprogramm endete mit Code %1</translation>
    </message>
    <message>
        <source>it is not a readable zip archive</source>
        <translation>es ist kein lesbares Zip-Archiv</translation>
    </message>
    <message>
        <source>the work folder %1 could not be created</source>
        <translation>der Arbeitsordner %1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>the work folder&apos;s lock %1 could not be made</source>
        <translation>die Sperre %1 des Arbeitsordners konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>another running copy of Tallowick is using the work folder</source>
        <translation>eine andere laufende Kopie von Tallowick benutzt den Arbeitsordner</translation>
    </message>
    <message>
        <source>none of the files could be gathered</source>
        <translation>keine der Dateien konnte gesammelt werden</translation>
    </message>
    <message>
        <source>the folder %1 could not be created</source>
        <translation>der Ordner %1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>the new archive was not usable: %1</source>
        <translation>das neue Archiv war nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>the new archive does not hold the files it should</source>
        <translation>das neue Archiv enthält nicht die Dateien, die es enthalten sollte</translation>
    </message>
    <message>
        <source>no usable temporary folder</source>
        <translation>kein nutzbarer temporärer Ordner</translation>
    </message>
    <message>
        <source>no usable temporary folder to unpack the member in</source>
        <translation>kein nutzbarer temporärer Ordner zum Entpacken des Eintrags</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>den Ordner %1 gibt es nicht</translation>
    </message>
    <message>
        <source>the archive %1 no longer exists</source>
        <translation>das Archiv %1 gibt es nicht mehr</translation>
    </message>
    <message>
        <source>the backup %1 no longer exists</source>
        <translation>die Sicherung %1 gibt es nicht mehr</translation>
    </message>
    <message>
        <source>the backup %1 is not a regular file</source>
        <translation>die Sicherung %1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the backup %1 changed since it was listed</source>
        <translation>die Sicherung %1 hat sich seit dem Auflisten geändert</translation>
    </message>
    <message>
        <source>the current content of %1 could not be kept: %2</source>
        <translation>der jetzige Inhalt von %1 konnte nicht aufbewahrt werden: %2</translation>
    </message>
    <message>
        <source>%1 exists already</source>
        <translation>%1 gibt es schon</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>%1 changed while it was read</source>
        <translation>%1 hat sich beim Lesen geändert</translation>
    </message>
    <message>
        <source>%1 could not be unpacked from %2: %3</source>
        <translation>%1 konnte nicht aus %2 entpackt werden: %3</translation>
    </message>
</context>
<context>
    <name>SampleFiles</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll dieses Programm den Ordner öffnen, in dem diese Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie mit ihnen arbeiten)?</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be opened: no application of this desktop opened it.</source>
        <translation>Der Ordner „%1“ konnte nicht geöffnet werden: Kein Programm dieser Arbeitsumgebung hat ihn geöffnet.</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>it cannot be copied to %1: %2</source>
        <translation>sie kann nicht nach %1 kopiert werden: %2</translation>
    </message>
</context>
<context>
    <name>Scheduler</name>
    <message>
        <source>Auto Backup is Turned Off.</source>
        <translation>Automatische Sicherung ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>Backup is running in background...</source>
        <translation>Sicherung läuft im Hintergrund...</translation>
    </message>
    <message>
        <source>Backing up files...</source>
        <translation>Dateien werden gesichert...</translation>
    </message>
    <message>
        <source>Next backup at %1</source>
        <translation>Nächste Sicherung um %1</translation>
    </message>
    <message>
        <source>Next backup on %1 at %2</source>
        <translation>Nächste Sicherung am %1 um %2</translation>
    </message>
    <message>
        <source>Invalid interval index %1: there is no such row</source>
        <translation>Ungültiger Intervallindex %1: Diese Zeile gibt es nicht</translation>
    </message>
    <message>
        <source>Auto backup is off</source>
        <translation>Automatische Sicherung ist aus</translation>
    </message>
    <message>
        <source>No backup interval is selected</source>
        <translation>Kein Sicherungsintervall ausgewählt</translation>
    </message>
    <message>
        <source>Scheduled backup skipped: %1</source>
        <translation>Geplante Sicherung ausgelassen: %1</translation>
    </message>
    <message>
        <source>%1 %2 of %3</source>
        <translation>%1 %2 von %3</translation>
    </message>
    <message>
        <source>Watching 1 file for changes</source>
        <translation>1 Datei wird auf Änderungen überwacht</translation>
    </message>
    <message>
        <source>Watching %1 files for changes</source>
        <translation>%1 Dateien werden auf Änderungen überwacht</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source> - the history log could not be written: %1</source>
        <translation> – das Verlaufsprotokoll konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Backup of changed files skipped: %1</source>
        <translation>Sicherung geänderter Dateien übersprungen: %1</translation>
    </message>
</context>
<context>
    <name>SchedulerController</name>
    <message>
        <source>Turn On Auto Backup</source>
        <translation>Automatische Sicherung einschalten</translation>
    </message>
    <message>
        <source>Turn Off Auto Backup</source>
        <translation>Automatische Sicherung ausschalten</translation>
    </message>
    <message>
        <source>How often would you like to backup?</source>
        <translation>Wie oft möchten Sie sichern?</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>it did not read back the same</source>
        <translation>sie ließ sich nicht unverändert zurücklesen</translation>
    </message>
    <message>
        <source>; a copy that may not be whole is at %1</source>
        <translation>; eine womöglich unvollständige Kopie liegt unter %1</translation>
    </message>
    <message>
        <source>a new file could not be written</source>
        <translation>eine neue Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Tallowick cannot read its settings file
%1
%2
The file is left as it is. Default settings are in use; changes made now are not saved.</source>
        <translation>Tallowick kann seine Einstellungsdatei nicht lesen
%1
%2
Die Datei bleibt unverändert. Es gelten die Standardeinstellungen; jetzt vorgenommene Änderungen werden nicht gespeichert.</translation>
    </message>
    <message>
        <source>Tallowick could not read all of its settings file
%1

</source>
        <translation>Tallowick konnte seine Einstellungsdatei nicht vollständig lesen
%1

</translation>
    </message>
    <message>
        <source>The settings that could be read are in use; changes made now are not saved.</source>
        <translation>Die lesbaren Einstellungen gelten; jetzt vorgenommene Änderungen werden nicht gespeichert.</translation>
    </message>
    <message>
        <source>It could not be copied aside (%1), so it is left as it is. </source>
        <translation>Sie konnte nicht beiseitekopiert werden (%1) und bleibt daher unverändert. </translation>
    </message>
    <message>
        <source>It was copied unchanged to
%1

</source>
        <translation>Sie wurde unverändert kopiert nach
%1

</translation>
    </message>
    <message>
        <source>It could not be replaced by a readable file (%1), so it is left as it is. </source>
        <translation>Sie konnte nicht durch eine lesbare Datei ersetzt werden (%1) und bleibt daher unverändert. </translation>
    </message>
    <message>
        <source>The settings that could be read are kept; the others are back to their defaults.</source>
        <translation>Die lesbaren Einstellungen bleiben erhalten; die übrigen sind auf ihre Standardwerte zurückgesetzt.</translation>
    </message>
    <message>
        <source>Could not save the setting &quot;%1&quot;: %2 is not a valid settings file; it is left as it is</source>
        <translation>Die Einstellung „%1“ konnte nicht gespeichert werden: %2 ist keine gültige Einstellungsdatei; sie bleibt unverändert</translation>
    </message>
    <message>
        <source>Could not save the setting &quot;%1&quot;: %2 cannot be written</source>
        <translation>Die Einstellung „%1“ konnte nicht gespeichert werden: %2 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Could not save the setting &quot;%1&quot;: %2 is not a valid settings file</source>
        <translation>Die Einstellung „%1“ konnte nicht gespeichert werden: %2 ist keine gültige Einstellungsdatei</translation>
    </message>
    <message>
        <source>Type mismatch: &quot;%1&quot; is not a whole number</source>
        <translation>Typen unverträglich: „%1“ ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>Overflow: %1 is outside -32768 to 32767</source>
        <translation>Überlauf: %1 liegt außerhalb von -32768 bis 32767</translation>
    </message>
</context>
<context>
    <name>StepGuard</name>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>StoredOptions</name>
    <message>
        <source>The stored backup folder is %1 characters long; a path has at most %2</source>
        <translation>Der gespeicherte Sicherungsordner ist %1 Zeichen lang; ein Pfad hat höchstens %2</translation>
    </message>
    <message>
        <source>%1 is outside 0 to %2</source>
        <translation>%1 liegt außerhalb von 0 bis %2</translation>
    </message>
    <message>
        <source>The stored setting &quot;%1&quot; is read as 0, no limit: %2</source>
        <translation>Die gespeicherte Einstellung „%1“ wird als 0 gelesen, ohne Grenze: %2</translation>
    </message>
</context>
<context>
    <name>StoredRunOptions</name>
    <message>
        <source>The stored setting &quot;%1&quot; cannot be used: %2</source>
        <translation>Die gespeicherte Einstellung „%1“ ist nicht verwendbar: %2</translation>
    </message>
</context>
<context>
    <name>TemporaryFolder</name>
    <message>
        <source>The temporary folder %1 cannot be created: %2</source>
        <translation>Der temporäre Ordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>The temporary folder %1 cannot be used: %2</source>
        <translation>Der temporäre Ordner %1 ist nicht verwendbar: %2</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>er ist eine symbolische Verknüpfung</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation>er ist kein Ordner</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>er gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>other users can open it</source>
        <translation>andere Benutzer können ihn öffnen</translation>
    </message>
    <message>
        <source>The temporary folder %1 is not safe to use: %2.</source>
        <translation>Der temporäre Ordner %1 ist nicht sicher: %2.</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Backup Now</source>
        <translation>Jetzt sichern</translation>
    </message>
    <message>
        <source>Turn On Auto Backup</source>
        <translation>Automatische Sicherung einschalten</translation>
    </message>
    <message>
        <source>Turn Off Auto Backup</source>
        <translation>Automatische Sicherung ausschalten</translation>
    </message>
    <message>
        <source>Also back up a file shortly after it changes</source>
        <translation>Eine Datei auch kurz nach jeder Änderung sichern</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Last backup: %1</source>
        <translation>Letzte Sicherung: %1</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>%1 öffnen</translation>
    </message>
</context>
<context>
    <name>VersionTableModel</name>
    <message>
        <source>%1 in %2</source>
        <translation>%1 in %2</translation>
    </message>
    <message>
        <source> (may be another listed file&apos;s of the same name)</source>
        <translation> (kann einer anderen Datei der Liste mit demselben Namen gehören)</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Backup made</source>
        <translation>Sicherung erstellt</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Ort</translation>
    </message>
</context>
<context>
    <name>Versions</name>
    <message>
        <source>No backup of %1 was found.</source>
        <translation>Keine Sicherung von %1 gefunden.</translation>
    </message>
    <message>
        <source>Version %1 may be another listed file&apos;s: the archive holds more than one file of this name.</source>
        <translation>Sicherung %1 kann einer anderen Datei der Liste gehören: Das Archiv enthält mehr als eine Datei dieses Namens.</translation>
    </message>
    <message>
        <source>%1 has no version %2: %3 backup(s) were found.</source>
        <translation>%1 hat keine Sicherung %2: %3 Sicherung(en) gefunden.</translation>
    </message>
    <message>
        <source>Not restored: %1</source>
        <translation>Nicht wiederhergestellt: %1</translation>
    </message>
    <message>
        <source>The history log could not be written: %1</source>
        <translation>Das Verlaufsprotokoll konnte nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>VersionsWindow</name>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Show in &amp;Folder</source>
        <translation>Im O&amp;rdner zeigen</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Restore as &amp;Copy</source>
        <translation>Als &amp;Kopie wiederherstellen</translation>
    </message>
    <message>
        <source>Restore Over O&amp;riginal...</source>
        <translation>Über das &amp;Original wiederherstellen...</translation>
    </message>
    <message>
        <source>Versions of %1</source>
        <translation>Sicherungen von %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>The folder of %1 could not be shown.</source>
        <translation>Der Ordner von %1 konnte nicht gezeigt werden.</translation>
    </message>
    <message>
        <source>Not opened: %1</source>
        <translation>Nicht geöffnet: %1</translation>
    </message>
    <message>
        <source>No application opens %1.</source>
        <translation>Kein Programm öffnet %1.</translation>
    </message>
    <message>
        <source>A backup is being made: restoring waits until it has finished.</source>
        <translation>Eine Sicherung läuft: Wiederherstellen wartet, bis sie fertig ist.</translation>
    </message>
    <message>
        <source>Looking for backups...</source>
        <translation>Sicherungen werden gesucht...</translation>
    </message>
    <message>
        <source>modified %1</source>
        <translation>geändert %1</translation>
    </message>
    <message>
        <source>missing now</source>
        <translation>fehlt jetzt</translation>
    </message>
    <message>
        <source>Replace
%1 (%2)
with the backup
%3 (modified %4)?

Its current content is kept as a new backup first, so this can be undone in this window.</source>
        <translation>%1 (%2)
ersetzen durch die Sicherung
%3 (geändert %4)?

Ihr jetziger Inhalt wird zuerst als neue Sicherung aufbewahrt, so lässt sich das in diesem Fenster rückgängig machen.</translation>
    </message>
    <message>
        <source>Restore Over Original</source>
        <translation>Über das Original wiederherstellen</translation>
    </message>
    <message>
        <source>No backups of this file were found.</source>
        <translation>Keine Sicherungen dieser Datei gefunden.</translation>
    </message>
    <message>
        <source>%1 backup(s) found.</source>
        <translation>%1 Sicherung(en) gefunden.</translation>
    </message>
    <message>
        <source>Not read: %1</source>
        <translation>Nicht gelesen: %1</translation>
    </message>
    <message>
        <source>Not restored: %1</source>
        <translation>Nicht wiederhergestellt: %1</translation>
    </message>
    <message>
        <source>%1 was restored.</source>
        <translation>%1 wurde wiederhergestellt.</translation>
    </message>
    <message>
        <source>Its previous content was kept as %1.</source>
        <translation>Ihr bisheriger Inhalt wurde als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>Restored as %1.</source>
        <translation>Wiederhergestellt als %1.</translation>
    </message>
    <message>
        <source>The history log could not be written: %1</source>
        <translation>Das Verlaufsprotokoll konnte nicht geschrieben werden: %1</translation>
    </message>
</context>
</TS>
