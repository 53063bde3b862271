#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for SECONDS (default 60),
# starting from the seeds in fuzz/seeds/<target> (for resources: the
# program's own compiled resources). Findings are written to
# out/fuzz/<target>/ and end the run with a non-zero exit.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     TARGET: script, registry, image,
#                                           help_page, resources, gdi, user,
#                                           dialog, menu, help
set -euo pipefail

usage() { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; }
case "${1:-}" in -h|--help) usage; exit 0 ;; esac

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2; }
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(script registry image help_page resources gdi user dialog menu help)

"$root/scripts/setup.sh" clang libclang-rt-14-dev
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVITRELO_FUZZ=ON -DVITRELO_SANITIZE=ON -DVITRELO_TESTS=OFF -DVITRELO_BENCH=OFF >/dev/null
cmake --build "$build"

status=0
for target in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$target" ] || { echo "fuzz: no target '$target'" >&2; exit 2; }
  out="$root/out/fuzz/$target"
  mkdir -p "$out/corpus"
  seeds="$root/fuzz/seeds/$target"
  if [ "$target" = resources ]; then
    seeds="$out/seeds"
    mkdir -p "$seeds" && cp "$build/res/vitrelo.res" "$seeds/"
  fi
  echo "fuzz: $target for ${seconds} s (findings in $out)"
  (cd "$out" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    corpus "$seeds") >"$out/log.txt" 2>&1 || { status=1; echo "fuzz: $target found a fault, see $out/log.txt" >&2; }
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$out/log.txt" | sed "s/^/fuzz: $target: /" || true
done
exit $status
