#!/usr/bin/env bash
# Times Tallowick's backup runs against reference tools on data sets made here, and prints
# per workload the median of each side and their ratio.
#
#   bench/run.sh           one 1 GiB file, 1,000 files of 1 MiB, 10,000 files of 4 KiB, and a
#                          folder of 100,000 backups of 1,000 files
#   bench/run.sh --quick   a 64 MiB file, 100 files of 1 MiB, 1,000 files of 4 KiB, 10,000
#                          backups of 100 files
#   bench/run.sh [--quick] big|mid|small|versions...   only the sets named
#
# RUNS=n sets the runs per workload (by default 15 for every row of the 4 KiB files and 9 for
# the per-file rows of the 1 MiB files, whose short runs move by 15 % and more from one run to
# the next; 3 elsewhere); BENCH_DIR the folder the data sets go in
# (default $TMPDIR or /tmp; it must have room for about four copies of the data, and twelve of
# the small files);
# BENCH_VERBOSE=1 prints every run's times as well; ROWS=REGEX times only the rows whose label
# matches it (the data sets and the backups the rows start from are made all the same).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
install_missing_packages "${TALLOWICK_PACKAGES[@]}" rsync
configure_and_build build/bench Release -DTALLOWICK_TESTS=OFF -DTALLOWICK_BENCH=ON >/dev/null
bench=$PWD/build/bench/tallowick_bench
window_bench=$PWD/build/bench/bench_versions_window

if [ "${1:-}" = --quick ]; then
    shift
    all=("big:1:64" "mid:100:1" "small:1000:0" "versions:100:0")
else
    all=("big:1:1024" "mid:1000:1" "small:10000:0" "versions:1000:0")
fi
sets=()
for set in "${all[@]}"; do
    if [ $# -eq 0 ] || [[ " $* " == *" ${set%%:*} "* ]]; then
        sets+=("$set")
    fi
done

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/tallowick-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Text that compresses about as well as ordinary documents do.
text_bytes() {
    (set +o pipefail; head -c $(($1 * 3 / 4 + 4096)) /dev/urandom | base64 -w 100 | head -c "$1")
}

# make_set NAME COUNT MIB (MIB 0: 4 KiB files)
make_set() {
    local name=$1 count=$2 mib=$3 size
    size=$((mib > 0 ? mib * 1024 * 1024 : 4096))
    mkdir -p "$work/src/$name"
    (cd "$work/src/$name" && text_bytes $((count * size)) \
        | split -b "$size" -a 5 -d --additional-suffix=.txt - "$name-")
    find "$work/src/$name" -type f | sort > "$work/$name.list"
}

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

# Our side: the run's own time, which the bench program prints, and the time of its whole
# process (start-up and exit included), as "RUN PROCESS".
run_and_process_seconds() {
    local start end run
    start=$(date +%s.%N)
    run=$("$@" | tail -n 1)
    end=$(date +%s.%N)
    awk -v r="$run" -v s="$start" -v e="$end" 'BEGIN { printf "%.6f %.6f\n", r, e - s }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Each side starts from a settled disk: the removals and writes of the other side done.
settle() {
    sync
    sleep 1
}

fresh() {
    rm -rf "$@"
    mkdir -p "$@"
    settle
}

ours_perfile() { "$bench" perfile "$work/$1.list" "$2" "$work/temp"; }
ours_perfile_new() { "$bench" perfile-new "$work/$1.list" "$2" "$work/temp"; }
ours_zip() { "$bench" zip "$work/$1.list" "$2" "$work/temp"; }
cp_and_sync() { cp --reflink=auto --preserve=timestamps "$work/src/$1"/* "$2"/ && sync; }
rsync_and_sync() { rsync -a --whole-file "$work/src/$1"/ "$2"/ && sync; }
sevenzip_direct() { 7za a "$2/direct.zip" "@$work/$1.list"; }

# Gives every source of a set a new modification time, whole seconds apart from the last one,
# so that rsync's quick check (which compares whole seconds) sees every file as changed. The
# times lie far in the past, so that none is ever that of a file just made.
stamp=$(($(date +%s) - 1000000))
touch_all() {
    stamp=$((stamp + 2))
    find "$work/src/$1" -type f -exec touch -d "@$stamp" {} +
}

# Gives every EVERYth source of a set (in list order) a new modification time; always the
# same files, so each side finds exactly those changed since its own last run. 0: none.
touch_some() {
    local name=$1 every=$2
    stamp=$((stamp + 2))
    if ((every > 0)); then
        awk -v n="$every" 'NR % n == 0' "$work/$name.list" | xargs -r -d '\n' touch -d "@$stamp"
    fi
}

# The program itself, as a person or a script starts it, with settings of its own.
program=$PWD/build/bench/tallowick
ours_versions() {
    XDG_CONFIG_HOME="$work/config" TEMP="$work/temp" "$program" --versions "$1"
}
# find prints the same names; the program's own time to print them is part of its side.
find_versions() { find "$2" -maxdepth 1 -name "$(basename "$1") *"; }

# Our side as a whole process, its start-up and exit included.
versions_timed() { seconds ours_versions "$1"; }

# versions_rows COUNT: COUNT sources with 100 stamped backups each in one folder, their list
# and backup folder stored as the program's settings; lists the versions of one of them.
versions_rows() {
    local count=$1 folder=$work/versions-backups list=$work/versions.list
    mkdir -p "$folder" "$work/config/Quennel"
    # Stamps of 100 runs a few minutes apart over two days, in the forms a run gives them.
    awk -v folder="$folder" '{
        n = split($0, parts, "/"); name = parts[n]
        for (v = 0; v < 100; v++) {
            minutes = 600 + v * 17; hour = int(minutes / 60) % 24; day = 6 + int(minutes / 1440)
            h12 = hour % 12; if (h12 == 0) h12 = 12
            printf "%s/%s Date Dec %d 2026 Time %02d %02d %02d %s.txt\n", folder, name, day,
                h12, minutes % 60, v % 60, (hour < 12 ? "AM" : "PM")
        }
    }' "$list" | xargs -d '\n' touch
    {
        echo "[Tallowick]"
        printf 'Files="%s;"\n' "$(paste -sd ';' "$list")"
        echo "Path=$folder"
        echo "WhereOption=1"
    } >"$work/config/Quennel/Tallowick.conf"
    sync
    local file
    file=$(sed -n "$((count / 2))p" "$list")
    local found
    found=$(ours_versions "$file" | wc -l)
    [ "$found" -eq 100 ] || { echo "--versions found $found versions, not 100" >&2; exit 1; }
    pair "$((count * 100)) backups of $count files, --versions / find" "<=1.50" \
        ":" "versions_timed $file" "find_versions $file $folder"
    window_row "$((count * 100)) backups, the window opens with its rows" "$list" "$file" "$folder"
}

# window_row LABEL LIST FILE FOLDER: the versions window of FILE over FOLDER, from the request
# to the window drawn with its rows, $runs times; the program runs already when a person asks,
# so the bench program's start-up is not part of it. No reference tool: the goal is a time.
window_row() {
    local label=$1 times=() rows seconds
    if [ -n "${ROWS:-}" ] && ! [[ $label =~ $ROWS ]]; then
        return 0
    fi
    for ((i = 1; i <= runs; i++)); do
        read -r rows seconds <<<"$(QT_QPA_PLATFORM=offscreen "$window_bench" "$2" "$3" "$4" 2>/dev/null)"
        [ "$rows" -eq 100 ] || { echo "the window showed $rows versions, not 100" >&2; exit 1; }
        times+=("$seconds")
    done
    if [ -n "${BENCH_VERBOSE:-}" ]; then
        echo "    window: ${times[*]}"
    fi
    printf '%-48s %4d %9.3f %9s %7s  %-6s\n' "$label" "$runs" \
        "$(printf '%s\n' "${times[@]}" | median)" "-" "-" "<0.30 s"
}

# pair LABEL GOAL PREPARE OURS REFERENCE [SECOND_REFERENCE]: runs both sides $runs times,
# alternating which goes first, PREPARE before each, and prints one row: our run's own time
# against the reference command's, and then our time as a whole process.
pair() {
    local label=$1 goal=$2 prepare=$3 ours=$4 reference=$5 second=${6:-}
    local o=() p=() r=() s=() run process
    if [ -n "${ROWS:-}" ] && ! [[ $label =~ $ROWS ]]; then
        return 0
    fi
    for ((i = 1; i <= runs; i++)); do
        if ((i % 2)); then
            eval "$prepare"
            read -r run process <<<"$(eval "run_and_process_seconds $ours")"
            eval "$prepare"
            r+=("$(eval "seconds $reference")")
        else
            eval "$prepare"
            r+=("$(eval "seconds $reference")")
            eval "$prepare"
            read -r run process <<<"$(eval "run_and_process_seconds $ours")"
        fi
        o+=("$run")
        p+=("$process")
        if [ -n "$second" ]; then
            eval "$prepare"
            s+=("$(eval "seconds $second")")
        fi
    done
    if [ -n "${BENCH_VERBOSE:-}" ]; then
        echo "    ours: ${o[*]}  as a process: ${p[*]}  reference: ${r[*]}  ${s[*]:+in-place cp: ${s[*]}}"
    fi
    local om pm rm sm ratio extra
    om=$(printf '%s\n' "${o[@]}" | median)
    pm=$(printf '%s\n' "${p[@]}" | median)
    rm=$(printf '%s\n' "${r[@]}" | median)
    ratio=$(awk -v a="$om" -v b="$rm" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    extra=$(awk -v a="$pm" -v b="$rm" 'BEGIN { printf "  as a process %.3f s, %.2f", a, (b > 0 ? a / b : 0) }')
    if [ -n "$second" ]; then
        sm=$(printf '%s\n' "${s[@]}" | median)
        extra+=$(awk -v a="$om" -v b="$sm" 'BEGIN { printf "; %.2f x in-place cp + sync (%.3f s)", a / b, b }')
    fi
    printf '%-48s %4d %9.3f %9.3f %7s  %-6s%s\n' "$label" "$runs" "$om" "$rm" "$ratio" "$goal" "$extra"
}

mkdir -p "$work/temp"
echo "Making data sets in $work ..."
for set in "${sets[@]}"; do
    IFS=: read -r name count mib <<<"$set"
    make_set "$name" "$count" "$mib"
done
sync

printf '\n%-48s %4s %9s %9s %7s  %s\n' "workload (medians)" "runs" "ours s" "ref s" "ratio" "goal"
for set in "${sets[@]}"; do
    IFS=: read -r name count mib <<<"$set"
    if [ "$name" = versions ]; then
        runs=${RUNS:-15}
        versions_rows "$count"
        continue
    fi
    # Short runs move more from one run to the next; the archiver's own time moves by up to a
    # fifth, more than what the small-file zip row compares.
    case $name in
        small) runs=${RUNS:-15} zip_runs=${RUNS:-25} ;;
        mid) runs=${RUNS:-9} zip_runs=${RUNS:-3} ;;
        *) runs=${RUNS:-3} zip_runs=${RUNS:-3} ;;
    esac
    what="$count x $( ((mib > 0)) && echo "${mib} MiB" || echo "4 KiB")"
    d=$work/dest
    pair "$what per-file, empty dest / cp+sync" "<=1.10" \
        "fresh $d/ours $d/cp" "ours_perfile $name $d/ours" "cp_and_sync $name $d/cp"
    # Over the previous run's backups: every source changed since, so every file is copied.
    mkdir -p "$d/ours" "$d/rsync" # made by the row above, unless ROWS left it out
    ours_perfile "$name" "$d/ours" >/dev/null && rsync -a "$work/src/$name"/ "$d/rsync"/ \
        && mkdir -p "$d/cp" && sync
    pair "$what per-file, over backups / rsync+sync" "<=1.00" \
        "touch_all $name && settle" \
        "ours_perfile $name $d/ours" "rsync_and_sync $name $d/rsync" "cp_and_sync $name $d/cp"
    # The steady state of a running program: its backups up to date but for the sources
    # changed since the last run (every 100th of the small files; the big file not at all).
    # The reference is rsync's quick check, which also skips a file of unchanged size and
    # modification time.
    every=
    case $name in
        small) every=100 changed="1 % changed" ;;
        big) every=0 changed="unchanged" ;;
    esac
    if [ -n "$every" ]; then
        ours_perfile "$name" "$d/ours" >/dev/null && rsync_and_sync "$name" "$d/rsync" >/dev/null
        pair "$what per-file, $changed / rsync+sync" "<=1.00" \
            "touch_some $name $every && settle" \
            "ours_perfile $name $d/ours" "rsync_and_sync $name $d/rsync"
    fi
    # The same with a new stamped copy each run, each run a new process (as after a restart)
    # that remembers nothing and finds the last copies by their names: no unchanged file is
    # copied again.
    if [ "$name" = small ]; then
        mkdir -p "$d/new"
        ours_perfile_new "$name" "$d/new" >/dev/null && rsync_and_sync "$name" "$d/rsync" >/dev/null
        before=$(find "$d/new" -type f | wc -l)
        pair "$what per-file, new file each run, $changed / rsync+sync" "<=1.00" \
            "touch_some $name $every && settle" \
            "ours_perfile_new $name $d/new" "rsync_and_sync $name $d/rsync"
        made=$(($(find "$d/new" -type f | wc -l) - before))
        echo "    copies made over $runs runs: $made ($((count / every)) changed files a run)"
    fi
    # The same steady state with "Create new file on backup" and at most 5 copies of each file,
    # over 5 copies of each already there, against the same runs without a limit, one process
    # each side as a running program; and the limited folder's files and disk use after the
    # first and the last round, which must not grow.
    label="$what new file each run, KeepCopies=5"
    if [ "$name" = small ] && { [ -z "${ROWS:-}" ] || [[ $label =~ $ROWS ]]; }; then
        read -r lm nm fc lc fk lk <<<"$("$bench" limits "$work/$name.list" "$d/limits" \
            "$work/temp" 5 20 100 | tail -n 1)"
        printf '%-48s %4d %9.3f %9.3f %7s  %-6s  reference: the same runs without a limit; %s\n' \
            "$label" 20 "$lm" "$nm" "$(awk -v a="$lm" -v b="$nm" 'BEGIN { printf "%.2f", a / b }')" \
            "<=1.10" "$fc -> $lc files, $fk -> $lk KiB"
        rm -rf "$d/limits"
    fi
    runs=$zip_runs pair "$what zip / 7za a direct" "<=1.05" \
        "fresh $d/zip-ours $d/zip-ref" "ours_zip $name $d/zip-ours" "sevenzip_direct $name $d/zip-ref"
    rm -rf "$d" "$work/temp/temp_rodevazidu"
done
