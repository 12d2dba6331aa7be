#!/usr/bin/env bash
# Whether one printed document of bench/compare.sh is valid:
#   bash bench/validate.sh FILE PAGES FIRST LAST [UTF8]
# FILE is PostScript (.ps) or PDF (.pdf). PAGES is the page count it must have, or 0 for any (at
# least one, and for PostScript as many pages as its page comments say). FIRST is a text that
# page 1 must show and LAST a word that the last page must show; "-" for both when the output
# draws its text as shapes, which are then checked for ink instead. UTF8, when given, is a text
# that page 1 must also show. Ghostscript must render every page without a word.
# Prints "valid PAGES" or "invalid: WHY".
set -uo pipefail
file=$1 want=$2 first=$3 last=$4 utf8=${5:-}
gs_=(gs -q -dNOPAUSE -dBATCH -dSAFER)

invalid() { echo "invalid: $*"; exit 0; }

[ -s "$file" ] || invalid "no output"
case $file in
  *.pdf)
    pages=$(pdfinfo "$file" 2> /dev/null | awk '/^Pages:/ { print $2 }')
    [ -n "$pages" ] || invalid "pdfinfo cannot read it"
    ;;
  *)
    pages=$(LC_ALL=C grep -a '^%%Pages: *[0-9]' "$file" | tail -1 | awk '{ print $2 }')
    [ -n "$pages" ] || invalid "no page count in its comments"
    marks=$(LC_ALL=C grep -ac '^%%Page: ' "$file")
    [ "$marks" = "$pages" ] || invalid "$pages pages said, $marks page comments"
    ;;
esac
[ "$pages" -ge 1 ] || invalid "no page"
[ "$want" = 0 ] || [ "$pages" = "$want" ] || invalid "$pages pages, $want expected"

# Every page through Ghostscript, which must end well and say nothing: it repairs a damaged PDF
# and skips a broken stream with only a message. A long PDF is rendered in GS_PARTS page ranges
# side by side (PostScript cannot skip pages cheaply).
parts=${GS_PARTS:-1}
[[ $file == *.pdf ]] && (( pages >= 1000 * parts )) || parts=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
per=$(( (pages + parts - 1) / parts ))
for ((from = 1; from <= pages; from += per)); do
  to=$(( from + per - 1 < pages ? from + per - 1 : pages ))
  range=()
  (( parts == 1 )) || range=(-dFirstPage=$from -dLastPage=$to)
  { "${gs_[@]}" -sDEVICE=nullpage "${range[@]}" "$file" > "$scratch/$from" 2>&1; echo $? >> "$scratch/$from"; } &
done
wait
for said in "$scratch"/*; do
  if [ "$(tail -1 "$said")" != 0 ] || [ "$(wc -l < "$said")" != 1 ]; then
    invalid "Ghostscript says: $(head -1 "$said" | cut -c1-120), status $(tail -1 "$said")"
  fi
done

page_text() {
  case $file in
    *.pdf) pdftotext -f "$1" -l "$1" "$file" - 2> /dev/null ;;
    *) "${gs_[@]}" -sDEVICE=txtwrite -dFirstPage="$1" -dLastPage="$1" -o - "$file" 2> /dev/null ;;
  esac
}

if [ "$first" = - ]; then
  for p in 1 "$pages"; do
    box=$("${gs_[@]}" -sDEVICE=bbox -dFirstPage="$p" -dLastPage="$p" "$file" 2>&1 | awk '/^%%BoundingBox:/ { print $4 * $5; exit }')
    [ "${box:-0}" -gt 0 ] || invalid "no ink on page $p"
  done
else
  text=$(page_text 1)
  grep -qF -- "$first" <<< "$text" || invalid "page 1 does not show \"$first\""
  [ -z "$utf8" ] || grep -qF -- "$utf8" <<< "$text" || invalid "page 1 does not show \"$utf8\""
  text=$(page_text "$pages")
  grep -qw -- "$last" <<< "$text" || invalid "page $pages does not show \"$last\""
fi
echo "valid $pages"
