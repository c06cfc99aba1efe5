/*
 * Gathers the program folder, temporary folder and history log path once. An unusable temporary
 * folder leaves the last two empty and records why.
 */
#include "run_environment.h"

#include "history_log.h"
#include "platform.h"

RunEnvironment ResolveRunEnvironment() {
    RunEnvironment environment;
    environment.programFolder = ProgramFolder();
    const TemporaryFolder temporary = ResolveTemporaryFolder();
    if (!temporary.usable()) {
        environment.problem = temporary.error;
        return environment;
    }
    environment.temporaryFolder = temporary.path;
    environment.historyLogPath = ResolveHistoryLogPath(temporary);
    return environment;
}
