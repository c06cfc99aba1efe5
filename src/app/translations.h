#pragma once

class QCoreApplication;
class QLocale;

// Installs the translation of the program's texts for the first of the locale's languages
// that has one, and Qt's own for its dialogs in the same language; a language nearer the front
// that reads English wins, since the texts are written in English. True when a translation was
// installed.
//
// Qt's texts of file and process errors stay English: they reach the history log's lines.
bool InstallTranslator(QCoreApplication& application, const QLocale& locale);
