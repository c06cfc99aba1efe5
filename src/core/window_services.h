#pragma once

#include <QString>

class BusyState;
class Dialogs;
class FailureReporter;
class SettingsStore;

// What the window's controllers share, handed to each in one piece. A controller is made of
// its Controls (the widgets it binds), the model it binds them to, and these.
struct WindowServices {
    SettingsStore& settings;
    Dialogs& dialogs;
    FailureReporter& reporter;
    BusyState& busy;
    QString programFolder; // where the files beside the program lie
};
