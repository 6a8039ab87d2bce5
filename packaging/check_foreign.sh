#!/bin/sh
# The checks of a program this machine runs only through an emulator (the
# ARM64 one under qemu-user), where the test suite would take too long:
# every position of tests/data/perft.epd to a depth of at most 3 million
# leaves against its recorded counts, then the bench, whose node count must
# be the one recorded for every build (the search gives the same tree on
# every architecture).
#
#   sh packaging/check_foreign.sh "LAUNCHER" PROGRAM
set -eu
launcher=$1
program=$2
cd "$(dirname "$0")/.."
failed=0
positions=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  fen=${line%% ;*}
  # The deepest recorded count of at most 3 million leaves.
  best_depth=""
  best_count=""
  for pair in $(echo "$line" | tr ';' '\n' | sed -n 's/^D\([0-9][0-9]*\) \([0-9][0-9]*\) *$/\1:\2/p'); do
    d=${pair%%:*}
    c=${pair#*:}
    [ "$c" -le 3000000 ] && { best_depth=$d; best_count=$c; }
  done
  [ -n "$best_depth" ] || continue
  positions=$((positions + 1))
  got=$($launcher "$program" perft "$best_depth" "$fen" | sed -n 's/^total: //p')
  if [ "$got" != "$best_count" ]; then
    echo "perft $best_depth of $fen: $got, recorded $best_count"
    failed=1
  fi
done <tests/data/perft.epd
echo "perft: $positions positions checked"
want=$(head -n 1 tests/data/bench_signature)
got=$($launcher "$program" bench | sed -n 's/^Nodes searched: //p')
echo "bench: $got nodes, recorded $want"
[ "$got" = "$want" ] || failed=1
exit $failed
