#pragma once

#include <QString>

// What a backup run needs from its surroundings, worked out once at start-up.
struct RunEnvironment {
    QString temporaryFolder; // empty when it cannot be used: then no zip run
    QString programFolder;   // where 7za may lie
    QString historyLogPath;  // empty: no history lines
    QString problem;         // why the temporary folder cannot be used; empty when it can
};

RunEnvironment ResolveRunEnvironment();
