#pragma once

#include "run_context.h"

// One per-file run: each listed file copied to its backup name, flushed and renamed in place.
RunSummary RunPerFile(RunContext& run);
