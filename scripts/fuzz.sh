#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan + UBSan) and runs every fuzz
# target for SECONDS each (default 60) on its corpus:
#
#   scripts/fuzz.sh [SECONDS] [--merge]
#
# New inputs go to a scratch folder under build/fuzz, so the corpora in the
# repository change only with --merge, which minimises each corpus together
# with what the run found (libFuzzer -merge=1) and writes it back. A crash is
# copied into the target's corpus as crash-<hash>, where the replay tests of
# the normal build (fuzz_replay_*) run it from then on; the script then exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
merge=0
for arg in "$@"; do
  case "$arg" in
    --merge) merge=1 ;;
    ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS] [--merge]" >&2; exit 2 ;;
    *) seconds=$arg ;;
  esac
done

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
list=build/fuzz/fuzz/fuzz_targets.txt
# The fuzz targets only: the programs and windows are no use here.
mapfile -t targets < <(awk '{ n = $1; sub(".*/", "", n); print n }' "$list")
cmake --build --preset fuzz --target "${targets[@]}"

scratch=build/fuzz/scratch
artifacts=build/fuzz/artifacts
mkdir -p "$scratch" "$artifacts"
failed=0
printf '%-26s %12s %10s  %s\n' target executions exec/s result
while read -r program corpus _; do
  [ -n "$program" ] || continue
  name=$(basename "$program")
  mkdir -p "$scratch/$name"
  log="$artifacts/$name.log"
  result=ok
  if ! "$program" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$artifacts/$name-" \
      "$scratch/$name" "$corpus" >"$log" 2>&1; then
    result=FAULT
    failed=1
    for crash in "$artifacts/$name"-crash-* "$artifacts/$name"-leak-* \
                 "$artifacts/$name"-timeout-* "$artifacts/$name"-oom-*; do
      [ -f "$crash" ] || continue
      cp "$crash" "$corpus/${crash##*/$name-}"
      result="FAULT: $corpus/${crash##*/$name-} (see $log)"
    done
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  printf '%-26s %12s %10s  %s\n' "$name" "${execs:--}" "${rate:--}" "$result"
  if [ "$merge" = 1 ] && [ "$result" = ok ]; then
    merged=$(mktemp -d)
    "$program" -merge=1 "$merged" "$corpus" "$scratch/$name" >>"$log" 2>&1
    find "$corpus" -maxdepth 1 -type f -delete
    cp "$merged"/* "$corpus"/
    rm -rf "$merged"
  fi
done <"$list"
exit "$failed"
