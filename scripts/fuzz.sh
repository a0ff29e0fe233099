#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan + UBSan) and runs every fuzz
# target for SECONDS each (default 60) on its corpus:
#
#   scripts/fuzz.sh [SECONDS] [--merge]
#
# New inputs go to a scratch folder under build/fuzz, so the corpora in the
# repository change only with --merge, which minimises each corpus together
# with what the run found (libFuzzer -merge=1) and writes it back, keeping the
# named seeds. A crash is copied into the target's corpus as crash-<hash>,
# where the replay tests of the normal build (fuzz_replay_*) run it from then
# on; the script then exits 1.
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
# Inputs libFuzzer found are named by their SHA-1; everything else in a
# corpus (the seeds written from the documented examples, crash-* regression
# inputs) was put there on purpose and stays.
found_name='^[0-9a-f]{40}$'
uses() { awk -v c="$1" '$2 == c' "$list" | wc -l; }

# Minimises CORPUS together with what the run found: the named files first,
# then only those found inputs that add coverage to them (-merge=1). A corpus
# that several targets read is only added to, so that no target loses inputs
# another one needs.
merge_corpus() {
  local program=$1 corpus=$2 found=$3 merged
  merged=$(mktemp -d)
  if [ "$(uses "$corpus")" -gt 1 ]; then
    "$program" -merge=1 "$corpus" "$found"
  else
    find "$corpus" -maxdepth 1 -type f | while read -r f; do
      basename "$f" | grep -Eq "$found_name" || cp "$f" "$merged/"
    done
    "$program" -merge=1 "$merged" "$corpus" "$found"
    find "$corpus" -maxdepth 1 -type f -regextype posix-extended \
      -regex ".*/[0-9a-f]{40}" -delete
    find "$merged" -maxdepth 1 -type f -exec cp -n {} "$corpus"/ \;
  fi
  rm -rf "$merged"
}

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
    merge_corpus "$program" "$corpus" "$scratch/$name" >>"$log" 2>&1
  fi
done <"$list"
exit "$failed"
