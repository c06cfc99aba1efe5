#!/usr/bin/env bash
# Change watching: from a save (a new file renamed over the old one, as editors save) to the
# rename of its backup, with the 24-hour row so that only the watch can make the copy. Goal:
# the median under the quiet period (10 s) + 1 s. SAVES (default 20) files are each saved once,
# one after another, each after the previous one's backup came. Not part of the test suite.
source "$(dirname "$0")/program_session.sh"
saves=${SAVES:-20}

mkdir -p "$work/files"
files=""
for ((i = 1; i <= saves; i++)); do
    echo "first" >"$work/files/file$i.txt"
    files+="$work/files/file$i.txt;"
done
start_program "[Tallowick]
OftenIndex=15
StartStopState=On
WhereOption=1
Include%20Date=Off
OnChange=On
Minimized=On
Path=$work/backups/
Files=\"$files\"
"
sleep 5 # the window is up and its watches are set

python3 - "$work" "$saves" <<'PYTHON'
import os, statistics, sys, time
work, saves = sys.argv[1], int(sys.argv[2])
backups = os.path.join(work, "backups")
latencies = []
for i in range(1, saves + 1):
    name = f"file{i}.txt"
    source = os.path.join(work, "files", name)
    with open(source + ".new", "w") as new:
        new.write(f"saved {time.time()}\n")
    os.rename(source + ".new", source)
    saved = time.monotonic()
    # The backup is named when it is complete, so its name appearing is the moment.
    while not any(n.startswith(name) for n in os.listdir(backups)):
        if time.monotonic() - saved > 60:
            sys.exit(f"no backup of {name} within 60 s")
        time.sleep(0.002)
    latencies.append(time.monotonic() - saved)
print(f"save to backup, {saves} saves: median {statistics.median(latencies):.3f} s, "
      f"range {min(latencies):.3f}-{max(latencies):.3f} s; goal: under 11 s "
      "(quiet period 10 s + 1 s)")
PYTHON
stop_program
