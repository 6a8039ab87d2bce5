#!/bin/sh
# Builds the command-dispatcher fuzz target with clang's libFuzzer (with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs it briefly.
#   tests/fuzz/run_fuzz.sh [SECONDS] [BUILD_DIR]
# Exits non-zero when the build fails or the fuzzer finds a crash.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-30}
out=${2:-$root/build-fuzz}
mkdir -p "$out/corpus" "$out/obj"
cd "$root"

flags="-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I$root"
objs=""
for src in $(find core io board movegen book eval store tree search engine -name '*.cpp' ! -path engine/main.cpp | sort) tests/fuzz/uci_fuzz.cpp; do
  obj="$out/obj/$(echo "$src" | tr '/' '_').o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find core io board movegen book eval store tree search engine -name '*.h' -newer "$obj")" ]; then
    rm -f "$obj"  # a failed compile must not leave an old object to link
    clang++ $flags -c "$src" -o "$obj" &
  fi
  objs="$objs $obj"
  # At most JOBS compilers at a time, six unless JOBS says otherwise.
  while [ "$(jobs -p | wc -l)" -ge "${JOBS:-6}" ]; do sleep 0.2; done
done
wait
clang++ -fsanitize=fuzzer,address,undefined $objs -o "$out/uci_fuzz"

# A few seeds of every command, so the fuzzer starts from real dialogue.
seed() { printf '%b' "$2" > "$out/corpus/seed_$1"; }
seed uci 'uci\nisready\n'
seed options 'setoption name Hash value 8\nsetoption name Ponder value false\nsetoption name PONDER VALUE TRUE\n'
seed game 'ucinewgame\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\neval\nfv\n'
seed fen 'position fen r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1 moves e5d6 e8g8 b7a8q\nfv\n'
seed go 'position startpos\ngo wtime 60000 btime 60000 winc 1000 binc 1000 movestogo 30\ngo infinite\n'
seed mate 'position startpos moves f2f3 e7e5 g2g4 d8h4\neval\nfv\n'
# The byte 0377 and a count k make (k + 1) * 512 bytes of the byte after
# them: the longest line kept, and lines a little and far longer.
seed longest '\0377\0177x\nisready\n'
seed overlong 'position startpos moves e2e4\n\0377\0177xucinewgame\r\n\0377\0377 quit\neval\n'

"$out/uci_fuzz" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=20 \
  -dict="$root/tests/fuzz/uci.dict" -artifact_prefix="$out/" "$out/corpus"
