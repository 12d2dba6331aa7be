#!/usr/bin/env bash
# Ostrel against the Debian text printers as a user sees them, on generated text files:
#   bash bench/compare.sh [BUILD_DIR]
# Every tool is timed as a whole process (Ostrel from its start to its exit, driven headless
# through automation); the runs are paired and interleaved, one round running every tool once,
# in the opposite order in the next round; every output is validated. Writes bench/RESULTS.md.
#   RUNS=N   rounds per file, 5 at least (5 by default)
#   FULL=1   runs paps and the ps2pdf pipelines on every file, not only on the 1 MB file (they are
#            by far the slowest, and Ghostscript takes longer still to check what paps writes)
#   JOBS=N   validations at once (half the cores by default, at most 8), a long PDF rendered in
#            up to N/2 parts; they run between files, never beside a timed run
# BUILD_DIR defaults to build-bench, an optimised tree of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
runs=${RUNS:-5}
full=${FULL:-0}
cores=$(nproc)
jobs_max=${JOBS:-$(( cores / 2 > 8 ? 8 : (cores / 2 < 1 ? 1 : cores / 2) ))}
export GS_PARTS=$(( jobs_max / 2 > 1 ? jobs_max / 2 : 1 ))
if ! [[ $runs =~ ^[0-9]+$ ]] || (( runs < 5 )); then
  echo "compare.sh: RUNS must be 5 or more" >&2
  exit 2
fi

# --- tools and the tree --------------------------------------------------------------------------
bash "$here/scripts/install-deps.sh"
missing=()
for p in enscript a2ps paps ghostscript poppler-utils; do
  dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_=""; [ "$(id -u)" = 0 ] || sudo_=sudo
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  mkdir -p "$build"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TESTS=OFF > "$build.configure.log"
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
case $build_type in
  Release | RelWithDebInfo | MinSizeRel) ;;
  *) echo "note: $build is a ${build_type:-plain} build; its figures say little" >&2 ;;
esac
cmake --build "$build" -j"$cores" --target ostrelbench benchtime samedoc textpages ost_test_tree > /dev/null
bin=$(cd "$build/testbin" && pwd)

work=$(mktemp -d /tmp/ostrel-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT
began=$(date +%s)
load_before=$(cut -d' ' -f1 /proc/loadavg)

# --- inputs --------------------------------------------------------------------------------------
# Mixed text: numbered lines, an indented line with tabs every 7th and a UTF-8 line every 11th.
mixed() {
  LC_ALL=C awk -v size="$1" 'BEGIN {
    for (i = 1; bytes < size; i++) {
      if (i % 11 == 0) s = sprintf("%6d  Grüße aus Köln, naïve café, Ærøskøbing — 42 €", i);
      else if (i % 7 == 0) s = sprintf("%6d\tindented\tby\ttabs: the quick brown fox", i);
      else s = sprintf("%6d  The quick brown fox jumps over the lazy dog; 0123456789 and more words.", i);
      print s; bytes += length(s) + 1;
    }
  }'
}
# Lines of 200 characters: a number, then words.
long() {
  LC_ALL=C awk -v size="$1" 'BEGIN {
    w = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. ";
    while (length(w) < 400) w = w w;
    for (i = 1; bytes < size; i++) { s = sprintf("%7d  %s", i, substr(w, 1 + i % 97, 191)); print s; bytes += 201 }
  }'
}
inputs=(text-1MB text-10MB lines200-40MB text-100MB)
declare -A kind=([text-1MB]=mixed [text-10MB]=mixed [lines200-40MB]=long [text-100MB]=mixed)
declare -A target=([text-1MB]=1000000 [text-10MB]=10000000 [lines200-40MB]=40000000 [text-100MB]=100000000)
declare -A bytes lines first_text last_word utf8_text
for in in "${inputs[@]}"; do
  "${kind[$in]}" "${target[$in]}" > "$work/$in.txt"
  bytes[$in]=$(stat -c %s "$work/$in.txt")
  lines[$in]=$(wc -l < "$work/$in.txt")
  last_word[$in]=$(tail -1 "$work/$in.txt" | awk '{ print $1 }')
  if [ "${kind[$in]}" = mixed ]; then
    first_text[$in]="The quick brown fox jumps over the lazy dog"
    utf8_text[$in]="Grüße aus Köln, naïve café"
  else
    first_text[$in]=$(head -1 "$work/$in.txt" | cut -c10-40)  # the words that line 1 shows first
    utf8_text[$in]=""
  fi
done

# --- the tools -----------------------------------------------------------------------------------
tools=(ostrel-ps enscript a2ps paps yard-ps ostrel-pdf enscript-pdf a2ps-pdf yard-pdf)
declare -A label=([ostrel-ps]=Ostrel [enscript]=enscript [a2ps]=a2ps [paps]=paps [yard-ps]="yardstick (textpages)"
  [ostrel-pdf]=Ostrel [enscript-pdf]="enscript \| ps2pdf" [a2ps-pdf]="a2ps \| ps2pdf" [yard-pdf]="yardstick (textpages)")
declare -A ext=([ostrel-ps]=ps [enscript]=ps [a2ps]=ps [paps]=ps [yard-ps]=ps
  [ostrel-pdf]=pdf [enscript-pdf]=pdf [a2ps-pdf]=pdf [yard-pdf]=pdf)
# The files each slow tool runs on unless FULL=1.
declare -A only_on=([paps]=" text-1MB " [enscript-pdf]=" text-1MB " [a2ps-pdf]=" text-1MB ")

# One timed run: "wall cpu peak_kb startup ok_delivered pages" on standard output and the document
# in $3, or a reason on standard error and status 1.
run_one() {
  local tool=$1 in=$2 out=$3 line
  case $tool in
    ostrel-ps | ostrel-pdf)
      local dir=$work/delivered driver=PSCRIPT
      [ "$tool" = ostrel-pdf ] && driver=PDF
      rm -rf "$dir" && mkdir "$dir"
      line=$("$bin/ostrelbench" print "$driver" "$in" "$dir") || return 1
      mv "${line#*output=}" "$out"
      line=${line% output=*}
      ;;
    enscript) line=$("$bin/benchtime" -t 1800 enscript -q -o "$out" "$in") || { echo "status ${line##*=}" >&2; return 1; } ;;
    a2ps) line=$("$bin/benchtime" -t 1800 a2ps -q --version-control=none -o "$out" "$in") || { echo "status ${line##*=}" >&2; return 1; } ;;
    paps) line=$("$bin/benchtime" -t 1800 -o "$out" paps "$in") || { echo "status ${line##*=}" >&2; return 1; } ;;
    yard-ps) line=$("$bin/benchtime" -t 1800 "$bin/textpages" ps "$in" "$out") || { echo "status ${line##*=}" >&2; return 1; } ;;
    yard-pdf) line=$("$bin/benchtime" -t 1800 "$bin/textpages" pdf "$in" "$out") || { echo "status ${line##*=}" >&2; return 1; } ;;
    enscript-pdf | a2ps-pdf)
      local first='enscript -q -o -'
      [ "$tool" = a2ps-pdf ] && first='a2ps -q --version-control=none -o -'
      line=$("$bin/benchtime" -t 1800 bash -o pipefail -c "$first \"\$1\" | ps2pdf - \"\$2\"" sh "$in" "$out") ||
        { echo "status ${line##*=}" >&2; return 1; }
      ;;
  esac
  local wall cpu peak_kb startup=- ok_delivered=- pages=-
  eval "$(tr ' ' '\n' <<< "$line" | grep -E '^(wall|cpu|peak_kb|startup|ok_delivered|pages)=[0-9.]+$')"
  echo "$wall $cpu $peak_kb $startup $ok_delivered $pages"
}

# Every run of the file once, then again in the opposite order, and so on.
round_order() {
  local r=$1 in=$2 t list=()
  for t in "${tools[@]}"; do
    if [ "$full" = 1 ] || [ -z "${only_on[$t]:-}" ] || [[ ${only_on[$t]} == *" $in "* ]]; then list+=("$t"); fi
  done
  if (( r % 2 == 0 )); then
    local i rev=()
    for ((i = ${#list[@]} - 1; i >= 0; i--)); do rev+=("${list[$i]}"); done
    list=("${rev[@]}")
  fi
  echo "${list[@]}"
}

# runs.tsv: file tool round result wall cpu peak_kb startup ok_delivered pages_said
: > "$work/runs.tsv"
: > "$work/verdicts.tsv"
echo "warming up (one untimed round on text-1MB)" >&2
mkdir -p "$work/out"
for t in $(round_order 1 text-1MB); do
  run_one "$t" "$work/text-1MB.txt" "$work/out/warm.${ext[$t]}" > /dev/null 2>&1 || true
done
rm -f "$work"/out/warm.*

# Validation of one file's outputs: the first good output of each tool in full, every other one
# either found to be the same document or validated in full too; several at once.
validate_file() {
  local in=$1 t r out ref pages want
  local -A refs=()
  pool() {
    while (( $(jobs -rp | wc -l) >= jobs_max )); do wait -n || true; done
    "$@" &
  }
  while IFS=$'\t' read -r f t r result _; do
    [ "$f" = "$in" ] || continue
    out=$work/out/$in.$t.$r.${ext[$t]}
    if [ "$result" != ok ]; then
      echo "invalid: the run failed: $result" > "$out.verdict"
      continue
    fi
    want=0
    [[ $t == ostrel-* || $t == yard-* ]] && want=$(( (lines[$in] + 46) / 47 ))
    ref=${refs[$t]:-}
    if [ -n "$ref" ] && "$bin/samedoc" "$ref" "$out"; then
      echo "same $ref" > "$out.verdict"
      continue
    fi
    [ -n "$ref" ] || refs[$t]=$out
    local args=("$out" "$want" "${first_text[$in]}" "${last_word[$in]}")
    [ "$t" = paps ] && args=("$out" "$want" - -)  # paps draws its text as shapes
    [[ $t == ostrel-* || $t == yard-* ]] && [ -n "${utf8_text[$in]}" ] && args+=("${utf8_text[$in]}")
    pool bash -c 'bash "$0" "$@" > "$1.verdict"' "$here/bench/validate.sh" "${args[@]}"
  done < "$work/runs.tsv"
  wait
  while IFS=$'\t' read -r f t r result wall cpu peak startup okdel said; do
    [ "$f" = "$in" ] || continue
    out=$work/out/$in.$t.$r.${ext[$t]}
    local v
    v=$(cat "$out.verdict")
    [[ $v == same\ * ]] && v=$(cat "${v#same }.verdict")
    # Ostrel's own page count must be the document's.
    if [[ $v == valid\ * && $said != - && $said != "${v#valid }" ]]; then v="invalid: $said pages said, ${v#valid } printed"; fi
    printf '%s\t%s\t%s\t%s\n' "$in" "$t" "$r" "$v" >> "$work/verdicts.tsv"
  done < "$work/runs.tsv"
  rm -f "$work"/out/"$in".*
}

for in in "${inputs[@]}"; do
  cat "$work/$in.txt" > /dev/null  # every tool reads it from the page cache, the first one too
  for ((r = 1; r <= runs; r++)); do
    for t in $(round_order "$r" "$in"); do
      out=$work/out/$in.$t.$r.${ext[$t]}
      if figures=$(run_one "$t" "$work/$in.txt" "$out" 2> "$work/why"); then
        read -r wall cpu peak startup okdel said <<< "$figures"
        printf '%s\t%s\t%s\tok\t%s\t%s\t%s\t%s\t%s\t%s\n' "$in" "$t" "$r" "$wall" "$cpu" "$peak" "$startup" "$okdel" "$said" >> "$work/runs.tsv"
      else
        printf '%s\t%s\t%s\t%s\t-\t-\t-\t-\t-\t-\n' "$in" "$t" "$r" "$(tr '\t\n' '  ' < "$work/why" | cut -c1-200)" >> "$work/runs.tsv"
      fi
    done
    echo "  $in: round $r of $runs done" >&2
  done
  echo "  $in: validating" >&2
  validate_file "$in"
done

# The hand-off: a second copy started while the first shows its main dialog.
: > "$work/handoffs.tsv"
for ((r = 1; r <= 2 * runs; r++)); do
  if line=$("$bin/ostrelbench" handoff "$work/text-1MB.txt" 2> "$work/why"); then
    printf '%s\t%s\n' "$(sed 's/.*startup=\([0-9.]*\).*/\1/' <<< "$line")" "${line##*handoff=}" >> "$work/handoffs.tsv"
  else
    printf 'failed\t%s\n' "$(tr '\n' ' ' < "$work/why")" >> "$work/handoffs.tsv"
  fi
done

ended=$(date +%s)
load_after=$(cut -d' ' -f1 /proc/loadavg)
for in in "${inputs[@]}"; do printf '%s\t%s\t%s\t%s\n' "$in" "${bytes[$in]}" "${lines[$in]}" "${kind[$in]}"; done > "$work/inputs.tsv"
for t in "${tools[@]}"; do printf '%s\t%s\t%s\n' "$t" "${label[$t]}" "${ext[$t]}"; done > "$work/tools.tsv"
version() { dpkg-query -W -f='${Version}' "$1" 2> /dev/null || echo "?"; }
commit=$(git -C "$here" rev-parse --short HEAD 2> /dev/null || echo "?")
git -C "$here" diff --quiet HEAD -- . ':!bench/RESULTS.md' 2> /dev/null || commit="$commit with local changes"

LC_ALL=C awk -F'\t' -f "$here/bench/report.awk" \
  -v date="$(date -u '+%Y-%m-%d %H:%M UTC')" -v cores="$cores" \
  -v cpu="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')" \
  -v load_before="$load_before" -v load_after="$load_after" -v minutes="$(( (ended - began + 30) / 60 ))" \
  -v runs="$runs" -v full="$full" -v commit="$commit" -v build_type="$build_type" \
  -v versions="enscript $(version enscript), a2ps $(version a2ps), paps $(version paps), Ghostscript $(version ghostscript) (ps2pdf and the validation), poppler-utils $(version poppler-utils) (pdfinfo, pdftotext)" \
  "$work/inputs.tsv" "$work/tools.tsv" "$work/runs.tsv" "$work/verdicts.tsv" "$work/handoffs.tsv" > "$here/bench/RESULTS.md"
cat "$here/bench/RESULTS.md"
