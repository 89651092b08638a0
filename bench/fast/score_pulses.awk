# SPDX-License-Identifier: MIT
# Reads a quorin-watch --format jsonl record and prints, as NAME=VALUE lines, the Pin 10 pulses it
# holds: how many high spells began and ended inside the record, and their widths in
# microseconds (shortest, mean, longest), from the times of the samples that saw each edge.
# usage: awk -f score_pulses.awk RECORD
function field(line, name,    at, rest) {
    at = index(line, "\"" name "\":")
    if (at == 0) return ""
    rest = substr(line, at + length(name) + 3)
    match(rest, /^[-0-9.]+/)
    return substr(rest, 1, RLENGTH)
}
/"kind":"(state|change)"/ {
    seconds = field($0, "seconds")
    pins = substr($0, index($0, "\"pins\":"))
    high = field(pins, "10")
    if (seen && high == 1 && last == 0) rose = seconds
    if (seen && high == 0 && last == 1 && rose != "") {
        width = (seconds - rose) * 1e6
        pulses++
        total += width
        if (shortest == "" || width < shortest) shortest = width
        if (width > longest) longest = width
        rose = ""
    }
    last = high
    seen = 1
}
END {
    printf "seen_pulses=%d\n", pulses
    if (pulses) {
        printf "seen_width_us_shortest=%.2f\nseen_width_us_mean=%.2f\nseen_width_us_longest=%.2f\n",
            shortest, total / pulses, longest
    }
}
