# bench/RESULTS.md from the figures of one run of bench/compare.sh, which passes its files:
#   inputs.tsv   file bytes lines kind
#   tools.tsv    tool label extension
#   runs.tsv     file tool round result wall cpu peak_kb startup ok_delivered pages_said
#   verdicts.tsv file tool round verdict
#   handoffs.tsv startup handoff (or "failed" and a reason)
# Sizes: input MB are 10^6 bytes, memory MiB 2^20 bytes.

function median(list,    n, v, i, j, x) {
    n = split(list, v, " ")
    if (n == 0) return ""
    for (i = 2; i <= n; i++) {
        x = v[i] + 0
        for (j = i - 1; j >= 1 && v[j] + 0 > x; j--) v[j + 1] = v[j]
        v[j + 1] = x
    }
    return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
function largest(list,    n, v, i, m) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) if (i == 1 || v[i] + 0 > m) m = v[i] + 0
    return n ? m : ""
}
function smallest(list,    n, v, i, m) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) if (i == 1 || v[i] + 0 < m) m = v[i] + 0
    return n ? m : ""
}
# The median over the rounds of B's whole time over A's: A's input MB/s over B's, paired.
function paired(f, a, b,    r, list) {
    list = ""
    for (r = 1; r <= runs; r++)
        if (((f, a, r) in wall) && ((f, b, r) in wall) && wall[f, a, r] > 0) list = list " " wall[f, b, r] / wall[f, a, r]
    return median(list)
}
function fmt(v, spec) { return v == "" ? "-" : sprintf(spec, v) }
function mb(f) { return bytes[f] / 1e6 }
function goal(text, v, want, above, shown) {
    printf "| %s | %s | %s |\n", text, shown, v == "" ? "not measured" : ((above ? v >= want : v <= want) ? "yes" : "**no**")
}

FILENAME ~ /inputs\.tsv$/ { files[++nfiles] = $1; bytes[$1] = $2; lines[$1] = $3; kind[$1] = $4; next }
FILENAME ~ /tools\.tsv$/ { tools[++ntools] = $1; label[$1] = $2; ext[$1] = $3; next }
FILENAME ~ /runs\.tsv$/ {
    key = $1 SUBSEP $2 SUBSEP $3
    ran[$1, $2] = 1
    result[key] = $4
    w[key] = $5; c[key] = $6; p[key] = $7; od[key] = $9
    if ($4 == "ok" && $8 != "-") starts = starts " " $8
    next
}
FILENAME ~ /verdicts\.tsv$/ {
    key = $1 SUBSEP $2 SUBSEP $3
    total[$1, $2]++
    if ($4 ~ /^valid /) {
        good[$1, $2]++
        wall[key] = w[key]
        walls[$1, $2] = walls[$1, $2] " " w[key]
        cpus[$1, $2] = cpus[$1, $2] " " c[key]
        peaks[$1, $2] = peaks[$1, $2] " " p[key]
        if (od[key] != "-") oks[$1, $2] = oks[$1, $2] " " od[key]
        pages[$1, $2] = substr($4, 7) + 0
    } else {
        why = $4
        if (!((($1, $2, why) in told))) { told[$1, $2, why] = 1; faults[$1] = faults[$1] "- " label[$2] " (" ext[$2] "), round " $3 ": " why "\n" }
    }
    next
}
FILENAME ~ /handoffs\.tsv$/ {
    if ($1 == "failed") { handoff_failed++; handoff_why = $2; next }
    starts = starts " " $1
    handoffs = handoffs " " $2
    nhand++
}

END {
    print "# Benchmark results"
    print ""
    printf "`bash bench/compare.sh` on %s, %d cores (%s),\n", date, cores, cpu
    printf "load average %s at the start and %s at the end, about %d minutes.\n", load_before, load_after, minutes
    printf "Ostrel at commit %s, a %s build, headless.\n", commit, build_type
    print ""
    print "Every figure here comes from this one run: absolute times move with the machine's load, the paired"
    print "ratios much less."
    print ""
    print "Every tool runs as one whole process: Ostrel is `win ostrel FILE` from just before its start to its"
    print "exit, through its main dialog, Ok, the document delivered to a `dir:` port, and Cancel, driven through"
    print "its automation socket. CPU and peak memory are the kernel's accounting of the process and the children"
    print "it waited for (for a pipeline: the CPU of all its processes, the peak of the largest one). Each file gets"
    printf "%d rounds, each running every tool once, in the opposite order in the next round. Figures are medians\n", runs
    print "over the valid runs, peaks the largest. Speeds are input MB (10^6 bytes) per second of whole time, since"
    print "the tools put different amounts on a page. The last column is the median over the rounds of Ostrel's"
    print "speed over the row's in the same round (above 1: Ostrel is faster), against Ostrel's PostScript for"
    print "PostScript rows and Ostrel's PDF for PDF rows."
    print ""
    print "The yardstick, `bench/yardstick/textpages.c`, writes Ostrel's default pages (the same page, kind of font,"
    print "47 lines a page, header and footer) with one text show per line, as directly as it can on one thread:"
    print "the practical limit. Its PostScript uses the printer-resident Courier; its PDF the standard Courier, not"
    print "embedded, each page compressed as Ostrel's are (libdeflate, level 1)."
    print ""

    print "## Goals"
    print ""
    print "| Goal | Figure | Met |"
    print "|---|---|---|"
    split("text-1MB 1 text-10MB 2 text-100MB 2", gs_, " ")
    for (i = 1; i <= 6; i += 2) {
        v = paired(gs_[i], "ostrel-ps", "enscript")
        goal("Ostrel's PostScript at least " gs_[i + 1] " times enscript's MB/s, " gs_[i], v, gs_[i + 1], 1, fmt(v, "%.2f times"))
    }
    split("text-10MB text-100MB", gp, " ")
    for (i = 1; i <= 2; i++) {
        v = paired(gp[i], "ostrel-pdf", "enscript")
        goal("Ostrel's PDF at least 1.5 times enscript's PostScript MB/s, " gp[i], v, 1.5, 1, fmt(v, "%.2f times"))
    }
    v = paired("text-100MB", "yard-ps", "ostrel-ps")
    goal("Ostrel's PostScript within 2 times the yardstick's time, text-100MB", v, 2, 0, fmt(v, "%.2f times"))
    v = paired("text-100MB", "yard-pdf", "ostrel-pdf")
    goal("Ostrel's PDF within 2 times the yardstick's time, text-100MB", v, 2, 0, fmt(v, "%.2f times"))
    v = median(starts)
    goal("Start to main dialog under 15 ms, headless (median of every start)", v, 0.015, 0, fmt(v * 1000, "%.1f ms"))
    worst = ""; shown = ""
    for (i = 1; i <= nfiles; i++) {
        m = largest(peaks[files[i], "ostrel-ps"] " " peaks[files[i], "ostrel-pdf"])
        if (m == "") continue
        shown = shown (shown == "" ? "" : ", ") files[i] " " sprintf("%.1f", m / 1024)
        if (worst == "" || m > worst) worst = m
    }
    goal("Ostrel's peak memory under 25 MiB on every file (largest run, MiB)", worst == "" ? "" : worst / 1024, 25, 0, shown == "" ? "-" : shown)
    print ""

    for (i = 1; i <= nfiles; i++) {
        f = files[i]
        printf "## %s: %.1f MB, %d lines of %s\n\n", f, mb(f), lines[f], kind[f] == "mixed" ? "mixed text with tabs and UTF-8" : "200 characters"
        print "| Output | Tool | Valid runs | Pages | Whole s | Ok to delivered s | CPU s | Input MB/s | Peak MiB | Ostrel's MB/s over this row's |"
        print "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"
        notrun = ""
        for (j = 1; j <= ntools; j++) {
            t = tools[j]
            if (!((f, t) in ran)) { notrun = notrun (notrun == "" ? "" : ", ") label[t] " (" ext[t] ")"; continue }
            ref = ext[t] == "ps" ? "ostrel-ps" : "ostrel-pdf"
            mw = median(walls[f, t])
            printf "| %s | %s | %d/%d | %s | %s | %s | %s | %s | %s | %s |\n", ext[t] == "ps" ? "PostScript" : "PDF", label[t],
                good[f, t], total[f, t], fmt(pages[f, t], "%d"), fmt(mw, "%.3f"), fmt(median(oks[f, t]), "%.3f"),
                fmt(median(cpus[f, t]), "%.3f"), mw == "" || mw == 0 ? "-" : sprintf("%.1f", mb(f) / mw),
                fmt(largest(peaks[f, t]) == "" ? "" : largest(peaks[f, t]) / 1024, "%.1f"),
                t == ref ? "-" : fmt(paired(f, ref, t), "%.2f")
        }
        print ""
        if (notrun != "") { print "Not run on this file (`FULL=1` runs them): " notrun "."; print "" }
        if (faults[f] != "") { print "Runs that count as failed:"; print ""; printf "%s", faults[f]; print "" }
    }

    print "## Start-up and hand-off"
    print ""
    n = split(starts, sv, " ")
    printf "Start to main dialog, headless, every Ostrel start of this run (%d): median %s, fastest %s, slowest %s.\n",
        n, fmt(median(starts) * 1000, "%.1f ms"), fmt(n ? smallest(starts) * 1000 : "", "%.1f ms"), fmt(largest(starts) * 1000, "%.1f ms")
    printf "Hand-off round trip, a second `win ostrel FILE` from its start to its exit while the first shows its main\n"
    printf "dialog, its entry then found in the first copy's queue (%d runs): median %s, slowest %s.\n", nhand,
        fmt(median(handoffs) * 1000, "%.1f ms"), fmt(largest(handoffs) * 1000, "%.1f ms")
    if (handoff_failed) printf "%d hand-offs failed (%s).\n", handoff_failed, handoff_why
    print ""

    print "## Validation"
    print ""
    print "Every output is checked: its page count (the DSC comments, which must agree with its page comments,"
    print "or pdfinfo; Ostrel's and the yardstick's must be the lines over 47, rounded up, and Ostrel's must be the"
    print "count its print job reported), Ghostscript renders every page without a message, and the text of the"
    print "first and last pages shows the file's first words and its last line number (Ostrel's and the"
    print "yardstick's page 1 also its UTF-8 text; paps draws its text as shapes, so there both pages must carry"
    print "ink). The first good output of each tool on each file is checked in full; any later one is either the"
    print "same document (equal but for the hexadecimal digits of the lines that write dates and document ids) or checked in full"
    print "too. A failed check makes its run count as failed, and failed runs are left out of every figure."
    print ""
    print "Versions: " versions "."
}

