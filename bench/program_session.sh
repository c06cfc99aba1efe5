# Shared by the long-running measurements: builds the release program and runs it in a
# private home (settings, TEMP) on a private X server, so it never touches the user's own.
#
#   start_program SETTINGS_TEXT   starts it with that settings file; sets $program_pid
#   stop_program                  ends it as a logout would
#   rss_kib / descriptors / run_ns PID   what the kernel says of the process now
#
# Everything started here is ended by its id when the script exits.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/common.sh
install_missing_packages "${TALLOWICK_PACKAGES[@]}"
configure_and_build build/release Release -DTALLOWICK_TESTS=OFF >/dev/null
program=$PWD/build/release/tallowick

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/tallowick-measure-XXXXXX")
started_pids=()
end_everything() {
    for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
        kill "${started_pids[i]}" 2>/dev/null && wait "${started_pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap end_everything EXIT

# A private X server with a window manager and a tray host, as on a desktop.
start_desktop() {
    # -displayfd: the server picks a free display and writes its number when ready.
    Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/display" \
        2>"$work/xvfb.log" &
    started_pids+=($!)
    for _ in $(seq 200); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -1 "$work/display")"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    started_pids+=($!)
    trayer --edge top --align right --widthtype pixel --width 100 --height 24 \
        >"$work/trayer.log" 2>&1 &
    started_pids+=($!)
    sleep 1
}

start_program() {
    [ -n "${DISPLAY_STARTED:-}" ] || { start_desktop; DISPLAY_STARTED=1; }
    mkdir -p "$work/home/.config/Quennel" "$work/temp" "$work/backups"
    printf '%s' "$1" >"$work/home/.config/Quennel/Tallowick.conf"
    env -u WAYLAND_DISPLAY -u XAUTHORITY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        TEMP="$work/temp" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        NO_AT_BRIDGE=1 "$program" >"$work/tallowick.log" 2>&1 &
    program_pid=$!
    started_pids+=("$program_pid")
}

stop_program() {
    kill "$program_pid" && wait "$program_pid" 2>/dev/null || true
}

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
descriptors() { ls "/proc/$1/fd" | wc -l; }
# Processor time of all its threads so far, in nanoseconds (finer than the clock ticks of
# /proc/PID/stat, which a program that wakes briefly once a second would need hours to fill).
run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }
