#!/usr/bin/env bash
# Soak: the real program on the 5-second row over 200 files for 10 minutes, printing its
# resident memory and open descriptors each minute, and how much the memory grew from the
# first minute to the last (goal: under 1 MiB). Not part of the test suite.
#
# SOAK_MINUTES=n runs n minutes; BENCH_DIR is where the files go (default $TMPDIR or /tmp).
source "$(dirname "$0")/program_session.sh"
minutes=${SOAK_MINUTES:-10}
files=200

mkdir -p "$work/files"
list=""
for i in $(seq -w 1 $files); do
    head -c 16384 /dev/urandom | base64 >"$work/files/file-$i.txt"
    list+="$work/files/file-$i.txt;"
done
# Without the date stamp each run replaces the backups of the run before.
start_program "[Tallowick]
OftenIndex=1
StartStopState=On
WhereOption=1
Include%20Date=Off
Path=$work/backups/
Files=\"$list\"
"
echo "Tallowick (pid $program_pid) backs up $files files every 5 seconds for $minutes minutes."
first=""
for minute in $(seq 1 "$minutes"); do
    sleep 60
    if ! kill -0 "$program_pid" 2>/dev/null; then
        echo "Tallowick ended early; its output:" >&2
        cat "$work/tallowick.log" >&2
        exit 1
    fi
    rss=$(rss_kib "$program_pid")
    lines=0
    [ -f "$work/temp/Tallowick.txt" ] && lines=$(wc -l <"$work/temp/Tallowick.txt")
    printf 'minute %2d: resident %6d KiB, %3d descriptors open, %4d runs made\n' \
        "$minute" "$rss" "$(descriptors "$program_pid")" $((lines / files))
    first=${first:-$rss}
done
growth=$((rss - first))
printf 'memory grew by %d KiB from minute 1 to minute %d (goal: under 1024 KiB)\n' \
    "$growth" "$minutes"
[ "$growth" -lt 1024 ]
