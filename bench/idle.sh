#!/usr/bin/env bash
# Idle cost: with auto backup on and the 24-hour row, how much of one processor core the
# program uses while it only counts down (goal: under 0.1 %), once with its window on the
# screen and once hidden in the tray. Beside it, on the same display and at the same time,
# runs the reference: a bare Qt window whose one label changes its text each second, the
# least any window showing a countdown does. Not part of the test suite.
#
# The first 15 seconds after each start are not counted; then IDLE_SLICES (default 6) slices
# of IDLE_SECONDS (default 10) seconds each are measured, and their median is printed.
# IDLE_ROWS=watching measures only the rows of change watching over 10,000 files.
source "$(dirname "$0")/program_session.sh"
slices=${IDLE_SLICES:-6}
seconds=${IDLE_SECONDS:-10}
reference=$PWD/build/release/bench_idle_reference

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

# Per cent of one core used by each PID, one line per slice.
slice_percentages() {
    local slice pid before=() after=()
    for ((slice = 0; slice < slices; slice++)); do
        for pid in "$@"; do before+=("$(run_ns "$pid")"); done
        sleep "$seconds"
        for pid in "$@"; do after+=("$(run_ns "$pid")"); done
        local line=""
        for i in "${!before[@]}"; do
            line+=" $(awk -v d=$((after[i] - before[i])) -v s="$seconds" \
                'BEGIN { printf "%.4f", d / 1e9 / s * 100 }')"
        done
        echo "$line"
        before=() after=()
    done
}
median_of_column() { sort -g -k"$1" | awk -v c="$1" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'; }

# measure LABEL: the program and the reference side by side.
measure() {
    env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 "$reference" >/dev/null 2>&1 &
    local reference_pid=$!
    started_pids+=("$reference_pid")
    sleep 15
    local table program_median reference_median
    table=$(slice_percentages "$program_pid" "$reference_pid")
    kill "$reference_pid" && wait "$reference_pid" 2>/dev/null || true
    program_median=$(median_of_column 1 <<<"$table")
    reference_median=$(median_of_column 2 <<<"$table")
    awk -v what="$1" -v p="$program_median" -v r="$reference_median" 'BEGIN {
        printf "%-22s %.3f %% of one core; reference %.3f %%; ratio %.2f\n", what, p, r, p / r
    }'
}
echo "Medians of $slices slices of $seconds s."
if [ "${IDLE_ROWS:-all}" != watching ]; then
    echo "Auto backup on, every 24 hours; goal: under 0.1 % of one core."
    start_program "$settings"
    measure "window on the screen:"
    stop_program
    start_program "${settings}Minimized=On
"
    measure "window in the tray:"
    stop_program
fi

# Change watching over 10,000 files in 1,000 folders while nothing changes: the option on with
# the 24-hour row, against the 5-second row without it, which looks at every file each time.
mkdir -p "$work/many"
many_files=$(cd "$work/many" && for ((folder = 0; folder < 1000; folder++)); do
    mkdir "$folder"
    for ((file = 0; file < 10; file++)); do
        echo "$folder $file" >"$folder/$file.txt"
        printf '%s;' "$work/many/$folder/$file.txt"
    done
done)
many_settings="[Tallowick]
StartStopState=On
WhereOption=1
Include%20Date=Off
Minimized=On
Path=$work/backups/
Files=\"$many_files\"
"
measure_alone() {
    sleep 15
    local table
    table=$(slice_percentages "$program_pid")
    awk -v what="$1" -v p="$(median_of_column 1 <<<"$table")" \
        'BEGIN { printf "%-22s %.3f %% of one core\n", what, p }'
}
echo "10,000 files in 1,000 folders, nothing changing; goal for watching: under 0.1 % of one core."
start_program "${many_settings}OftenIndex=15
OnChange=On
"
measure_alone "watching, every 24 h:"
# The watches really set: one per folder, in the kernel's record of the program's inotify.
echo "                       $(cat /proc/"$program_pid"/fdinfo/* 2>/dev/null | grep -c '^inotify wd:') folders watched"
stop_program
start_program "${many_settings}OftenIndex=1
OnChange=Off
"
measure_alone "every 5 seconds:"
