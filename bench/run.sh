#!/usr/bin/env bash
# Runs every benchmark program of a build directory (default: build), then prints one
# table of ours / Lua 5.4 time ratios with their geometric mean: every bench program ends
# with lines "RATIO <workload> <ours/lua>", and the start-up row is measured here as
# whole programs. "MEMORY <what> <ours bytes> <lua bytes>" lines are shown below it.
set -euo pipefail
build=${1:-build}
out=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$out" "$work"' EXIT

# Each program runs from the build directory: a build through ccache with CCACHE_BASEDIR
# compiles with relative paths, and benchmarks that find the sources through __FILE__
# find them from there.
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  (cd "$build" && "./bench/$(basename "$b")") | tee -a "$out"
done

# Start-up: a warm start (the class cache filled by a first run) of a program that prints
# one line, against Lua starting the same program; mean wall time of 20 runs each.
varno="$build/varno"
if [ -x "$varno" ] && command -v lua5.4 >/dev/null; then
  printf 'print("hello");\n' >"$work/hello.varno"
  printf 'print("hello")\n' >"$work/hello.lua"
  "$varno" --headless --script "$work/hello.varno" >/dev/null
  mean_ms() {
    local start end
    start=$(date +%s%N)
    for _ in $(seq 20); do "$@" >/dev/null; done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 20 / 1000000 }' 
  }
  ours=$(mean_ms "$varno" --headless --script "$work/hello.varno")
  lua=$(mean_ms lua5.4 "$work/hello.lua")
  echo "start-up: ours ${ours} ms, Lua ${lua} ms"
  awk -v a="$ours" -v b="$lua" 'BEGIN { printf "RATIO start-up %.3f\n", a / b }' >>"$out"
fi

echo
# The colours a terminal gets are left out of what the table reads.
sed -i 's/\x1b\[[0-9;]*m//g' "$out"
awk '
  /^RATIO / {
    value = $NF; name = $2; for (i = 3; i < NF; i++) name = name " " $i
    if (value <= 0) next
    printf "%-40s %8.2f\n", name, value; sum += log(value); n++
  }
  /^MEMORY / { memory[++m] = sprintf("%-40s ours %5d B   Lua %5d B   %5.2f", "memory per live object (" $2 ")", $3, $4, $3 / $4) }
  BEGIN { printf "%-40s %8s\n", "workload", "ours/Lua" }
  END {
    if (n > 0) printf "%-40s %8.2f\n", "geometric mean (" n " workloads)", exp(sum / n)
    for (i = 1; i <= m; i++) print memory[i]
  }' "$out"
