#pragma once

class QCoreApplication;
class QLocale;

// Installs the translation of the program's texts for the first of the locale's languages
// that has one; a language nearer the front that reads English wins, since the texts are
// written in English. True when a translation was installed.
//
// Qt's own catalogue is left out on purpose: its texts (a file's or a process's error) reach
// the history log's lines, which stay English.
bool InstallTranslator(QCoreApplication& application, const QLocale& locale);
