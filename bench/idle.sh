#!/usr/bin/env bash
# Idle cost: with auto backup on and the 24-hour row, how much of one processor core the
# program uses over a minute in which it only counts down (goal: under 0.1 %), once with its
# window on the screen and once hidden in the tray. Not part of the test suite.
#
# IDLE_SECONDS=n measures over n seconds; the first 15 seconds after each start are not
# counted.
source "$(dirname "$0")/program_session.sh"
seconds=${IDLE_SECONDS:-60}

mkdir -p "$work/files"
for name in a b c; do
    echo "$name" >"$work/files/$name.txt"
done
settings="[Tallowick]
OftenIndex=15
StartStopState=On
WhereOption=1
Path=$work/backups/
Files=\"$work/files/a.txt;$work/files/b.txt;$work/files/c.txt;\"
"
measure() {
    sleep 15
    local before after
    before=$(cpu_ticks "$program_pid")
    sleep "$seconds"
    after=$(cpu_ticks "$program_pid")
    awk -v what="$1" -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" '
        BEGIN {
            printf "%-22s %.2f s of processor time in %d s: %.3f %% of one core\n",
                what, ticks / hz, s, ticks / hz / s * 100
        }'
}
echo "Auto backup on, every 24 hours; goal: under 0.1 % of one core."
start_program "$settings"
measure "window on the screen:"
stop_program
start_program "${settings}Minimized=On
"
measure "window in the tray:"
