#!/usr/bin/env bash
# Builds a fuzz target with clang in build-fuzz/ and runs it for the given number of seconds
# (default 60) on a copy of its seed corpus, then lists what it found, one line per cause.
#   Usage: fuzz/run-fuzz.sh [seconds [target] [more libFuzzer flags]]
# target, one per family of invariants (fuzz/CMakeLists.txt):
#   fuzz_analyze_page    the page analysis and its work files (the default; seeds in fuzz/corpus/)
#   fuzz_loaded_pictures the analysis with the pictures the engine loaded (seeds in fuzz/corpus/)
#   fuzz_late_pictures   the later versions as those pictures arrive after it (fuzz/corpus/)
#   fuzz_source_views    the views of the source, as shown and as served (seeds in fuzz/corpus/)
#   fuzz_picture_choice  choosing, ordering and naming the pictures (seeds in fuzz/corpus/)
#   fuzz_page_walk       the next page, photo page links and a walk over pages (seeds in fuzz/corpus/)
#   fuzz_rtf             the help window's rich-text reader (seeds in fuzz/corpus-rtf/)
#   fuzz_saved_pictures  the list of saved pictures opened from any file (fuzz/corpus-saved/)
#   fuzz_history         the history of pages visited opened from any file (fuzz/corpus-history/)
#   fuzz_bookmarks       the bookmarks opened from any file and changed (fuzz/corpus-bookmarks/)
#   fuzz_page_read       the reader of the page read's answer (seeds in fuzz/corpus-page-read/)
#   fuzz_picture_channel the reader of the frames' picture messages (seeds in
#                        fuzz/corpus-picture-channel/)
#   fuzz_session_file    the session file read from any file (seeds in fuzz/corpus-session/)
#   fuzz_picture_facts   a picture's type, size and metadata read from any bytes (seeds in
#                        fuzz/corpus-picture-facts/)
#   fuzz_picture_decoder the viewer's decoder on any bytes, for a box the input chooses (seeds in
#                        fuzz/corpus-picture-decoder/)
# VELMORA_FUZZ_BUILD names another build folder than build-fuzz/.
# The fuzzer keeps going after a crash or a broken invariant (one worker process, restarted after
# each), so one bug does not hide the others. Each failing input is saved as
# build-fuzz/fuzz-artifacts-<family>/crash-* (fuzz-artifacts/ for fuzz_analyze_page); replay one
# with
#   build-fuzz/fuzz/fuzz_analyze_page build-fuzz/fuzz-artifacts/crash-...
# The grown corpus stays in build-fuzz/fuzz-corpus[-<family>]/ for the next run. Exit status: 0
# when this run found nothing, 1 when it saved failing inputs, 2 on bad usage. A million inputs:
#   fuzz/run-fuzz.sh 7200 fuzz_source_views -runs=1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "usage: fuzz/run-fuzz.sh [seconds [target] [libFuzzer flags]]   (seconds: a whole number above 0)" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))

# The target, when the next argument names one (anything else is a libFuzzer flag). The reader
# runs in linear time, so an input that takes seconds is a fault worth keeping.
name=fuzz_analyze_page
if (($# > 0)) && [[ $1 != -* ]]; then
  name=$1
  shift
fi
case $name in
  fuzz_analyze_page) seeds=corpus dict=analyze_page.dict suffix= timeout=25 ;;
  fuzz_loaded_pictures) seeds=corpus dict=analyze_page.dict suffix=-loaded timeout=25 ;;
  fuzz_late_pictures) seeds=corpus dict=analyze_page.dict suffix=-late timeout=25 ;;
  fuzz_source_views) seeds=corpus dict=analyze_page.dict suffix=-views timeout=25 ;;
  fuzz_picture_choice) seeds=corpus dict=analyze_page.dict suffix=-choice timeout=25 ;;
  fuzz_page_walk) seeds=corpus dict=analyze_page.dict suffix=-walk timeout=25 ;;
  fuzz_rtf) seeds=corpus-rtf dict=rtf.dict suffix=-rtf timeout=5 ;;
  fuzz_saved_pictures) seeds=corpus-saved dict=saved_pictures.dict suffix=-saved timeout=10 ;;
  fuzz_history) seeds=corpus-history dict=history.dict suffix=-history timeout=10 ;;
  fuzz_bookmarks) seeds=corpus-bookmarks dict=bookmarks.dict suffix=-bookmarks timeout=10 ;;
  fuzz_page_read) seeds=corpus-page-read dict=messages.dict suffix=-page-read timeout=5 ;;
  fuzz_picture_channel)
    seeds=corpus-picture-channel dict=messages.dict suffix=-picture-channel timeout=5
    ;;
  fuzz_session_file) seeds=corpus-session dict=session.dict suffix=-session timeout=5 ;;
  fuzz_picture_facts)
    seeds=corpus-picture-facts dict=picture_facts.dict suffix=-picture-facts timeout=5
    ;;
  fuzz_picture_decoder)
    seeds=corpus-picture-decoder dict=picture_facts.dict suffix=-picture-decoder timeout=10
    ;;
  *)
    echo "run-fuzz: unknown target \"$name\" (fuzz_analyze_page, fuzz_loaded_pictures," \
      "fuzz_late_pictures, fuzz_source_views, fuzz_picture_choice, fuzz_page_walk, fuzz_rtf," \
      "fuzz_saved_pictures, fuzz_history, fuzz_bookmarks, fuzz_session_file, fuzz_page_read," \
      "fuzz_picture_channel, fuzz_picture_facts or fuzz_picture_decoder)" >&2
    exit 2
    ;;
esac

build=${VELMORA_FUZZ_BUILD:-"$root/build-fuzz"}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF -DVELMORA_WERROR=ON >/dev/null
cmake --build "$build" --target "$name"
target="$build/fuzz/$name"

corpus="$build/fuzz-corpus$suffix"
artifacts="$build/fuzz-artifacts$suffix"
mkdir -p "$corpus" "$artifacts"
cp -n "$root/fuzz/$seeds"/* "$corpus"/
started="$artifacts/.started"
touch "$started"

# While fuzzing, AddressSanitizer records no stack for each allocation (a tenth of the time goes
# there otherwise); the replay below gives the full report of each failing input.
replayAsan=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:malloc_context_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
fuzzingStarted=$SECONDS
"$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_len=65536 -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=4096 \
  -dict="$root/fuzz/$dict" -artifact_prefix="$artifacts/" "$@" "$corpus" || status=$?

# What this run found: each new failing input replayed, grouped by the first line that names
# the cause (a broken invariant, an exception, a sanitizer report, a timeout).
mapfile -t found < <(find "$artifacts" -maxdepth 1 -type f \
  \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) \
  -newer "$started" | sort)
echo
if ((${#found[@]} == 0)); then
  # -runs=N can end the run before its time.
  echo "run-fuzz: no failing input in $((SECONDS - fuzzingStarted)) s (libFuzzer status $status)"
  exit 0
fi
echo "run-fuzz: ${#found[@]} failing input(s) saved in $artifacts; causes:"
for input in "${found[@]}"; do
  cause=$(ASAN_OPTIONS=$replayAsan "$target" -timeout="$timeout" "$input" 2>&1 |
    grep -m1 -E '\*\*\* invariant broken|what\(\):|ERROR: AddressSanitizer|runtime error|ERROR: LeakSanitizer|ERROR: libFuzzer: (timeout|out-of-memory)' |
    sed -E 's/^.*(\*\*\* invariant broken: |what\(\): +|ERROR: )//' | cut -c1-160 || true)
  printf '%s\t%s\n' "${cause:-unknown (replay it to see)}" "$(basename "$input")"
done | sort | awk -F'\t' '{ n[$1]++; if (!($1 in example)) example[$1] = $2 }
  END { for (c in n) printf "  %4d x %s\n         e.g. %s\n", n[c], c, example[c] }'
exit 1
