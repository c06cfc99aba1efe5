#pragma once

#include "run_context.h"

// One zip run: the listed files gathered into a new archive, built from the earlier archive
// where there is one, checked, flushed and put in place of (or beside) it.
RunSummary RunZip(RunContext& run);
