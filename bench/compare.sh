#!/usr/bin/env bash
# Ostrel's print path against the Debian text printers, on generated text files:
#   bash bench/compare.sh [BUILD_DIR]      (RUNS=N for the number of runs, 3 by default)
# BUILD_DIR defaults to build-bench, an optimised tree of its own (a debug tree measures nothing).
# Writes the table to bench/RESULTS.md and prints it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-bench}" 2>/dev/null && pwd || echo "${1:-$here/build-bench}")
bash "$here/scripts/install-deps.sh"
runs=${RUNS:-3}

missing=()
for tool in enscript a2ps paps; do command -v $tool > /dev/null || missing+=($tool); done
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  sudo_=""; [ "$(id -u)" = 0 ] || sudo_=sudo
  $sudo_ apt-get install -y --no-install-recommends "${missing[@]}" > /dev/null
fi

[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
if grep -q '^CMAKE_BUILD_TYPE:STRING=\(Debug\|\)$' "$build/CMakeCache.txt"; then
  echo "note: $build is not an optimised build; its figures say little" >&2
fi
cmake --build "$build" -j"$(nproc)" --target ostrelbench ostrel win drv_pdf drv_pscript > /dev/null
export OST_BIN_DIR=$build/bin

work=$(mktemp -d /tmp/ostrel-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Text with an indented block every 7 lines and a UTF-8 line every 11.
generate() {
  awk -v n="$1" 'BEGIN {
    for (i = 1; i <= n; i++) {
      if (i % 11 == 0) printf "%6d  Grüße aus Köln, naïve café, Ærøskøbing — 42 €\n", i;
      else if (i % 7 == 0) printf "%6d\tindented\tby\ttabs: the quick brown fox\n", i;
      else printf "%6d  The quick brown fox jumps over the lazy dog; 0123456789 and more words.\n", i;
    }
  }' > "$2"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ps_pages() { grep -a '^%%Pages: [0-9]' "$1" | tail -1 | awk '{ print $2 }'; }

# One run of an outside tool: "pages wall cpu peak_kb".
run_tool() {
  local tool=$1 in=$2 out=$work/out.ps
  rm -f "$out"
  local t=$work/time.txt
  case $tool in
    enscript) /usr/bin/time -o "$t" -f '%e %U %S %M' enscript -q -o "$out" "$in" ;;
    a2ps) /usr/bin/time -o "$t" -f '%e %U %S %M' a2ps -q --version-control=none -o "$out" "$in" ;;
    paps) /usr/bin/time -o "$t" -f '%e %U %S %M' sh -c 'exec paps "$1" > "$2"' paps "$in" "$out" ;;
  esac
  read -r wall user sys peak < <(tail -1 "$t")
  echo "$(ps_pages "$out") $wall $(echo "$user + $sys" | bc) $peak"
}

# One run of Ostrel: the same four figures, and the start-up time.
run_ostrel() {
  local driver=$1 in=$2 out=$work/ostrel-out
  rm -rf "$out"; mkdir -p "$out"
  local line
  line=$("$build/bin/ostrelbench" print "$driver" "$in" "$out")
  eval "$line"
  echo "$pages $wall $cpu $peak_kb $startup"
}

declare -A result
rows=()
for lines in 20000 200000; do
  generate $lines "$work/text$lines.txt"
  for tool in "Ostrel PDF" "Ostrel PostScript" enscript a2ps paps; do
    : > "$work/runs"
    for ((r = 0; r < runs; r++)); do
      case $tool in
        "Ostrel PDF") run_ostrel PDF "$work/text$lines.txt" ;;
        "Ostrel PostScript") run_ostrel PSCRIPT "$work/text$lines.txt" ;;
        *) run_tool $tool "$work/text$lines.txt" ;;
      esac >> "$work/runs"
    done
    pages=$(awk '{ print $1 }' "$work/runs" | median)
    wall=$(awk '{ print $2 }' "$work/runs" | median)
    cpu=$(awk '{ print $3 }' "$work/runs" | median)
    peak=$(awk '{ print $4 }' "$work/runs" | median)
    if [[ $tool == Ostrel* ]]; then
      awk '{ print $5 }' "$work/runs" >> "$work/startups"
    fi
    result["$lines|$tool"]="$pages $wall $cpu $peak"
    rows+=("$lines|$tool")
    echo "  $lines lines, $tool: $pages pages, ${wall}s" >&2
  done
done

# The hand-off round trip, from a second start until its entry is in the first copy's queue.
: > "$work/handoffs"
for ((r = 0; r < runs * 3; r++)); do
  line=$("$build/bin/ostrelbench" handoff "$work/text20000.txt")
  eval "$line"
  echo "$handoff" >> "$work/handoffs"
  echo "$startup" >> "$work/startups"
done

{
  echo "# Benchmark results"
  echo
  echo "\`bash bench/compare.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')),"
  echo "median of $runs runs. Ostrel runs headless under \`win\`, from Ok to the delivered job; its CPU"
  echo "and peak memory are the program's own. Last column: the row's wall time over Ostrel's PostScript"
  echo "wall time for the same file (paps has no PDF output in this Debian version)."
  echo
  echo "| Lines | Tool | Pages | Wall s | CPU s | Pages/s | Peak MB | Wall / Ostrel |"
  echo "|---:|---|---:|---:|---:|---:|---:|---:|"
  for key in "${rows[@]}"; do
    lines=${key%%|*}; tool=${key#*|}
    read -r pages wall cpu peak <<< "${result[$key]}"
    read -r _ refwall _ _ <<< "${result["$lines|Ostrel PostScript"]}"
    awk -v l="$lines" -v t="$tool" -v p="$pages" -v w="$wall" -v c="$cpu" -v m="$peak" -v r="$refwall" 'BEGIN {
      printf "| %d | %s | %d | %.3f | %.3f | %.0f | %.1f | %.2f |\n", l, t, p, w, c, (w > 0 ? p / w : 0), m / 1024, (r > 0 ? w / r : 0) }'
  done
  echo
  echo "Start to main dialog shown (headless, median of every Ostrel start above): $(median < "$work/startups" | awk '{ printf "%.0f ms", $1 * 1000 }')."
  echo "Hand-off round trip, second start until its entry is in the first copy's queue (median of $((runs * 3))): $(median < "$work/handoffs" | awk '{ printf "%.0f ms", $1 * 1000 }')."
} > "$here/bench/RESULTS.md"
cat "$here/bench/RESULTS.md"
