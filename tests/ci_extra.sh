#!/bin/sh
# Extra CI steps for the protocol layer.
#   tests/ci_extra.sh referee           install Debian's stockfish, the move
#                                       referee of the self-play test
#   tests/ci_extra.sh fuzz [SECONDS]    build the dispatcher fuzz target with
#                                       clang (ASan + UBSan) and run it briefly
# Without arguments both run, the fuzzer for 60 seconds. The soak test is a
# CTest test and runs with every build, the sanitizer build included.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

referee() {
  if command -v stockfish >/dev/null 2>&1 || [ -x /usr/games/stockfish ]; then return 0; fi
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq stockfish
}

fuzz() {
  sh "$root/tests/fuzz/run_fuzz.sh" "${1:-60}" "$root/build-fuzz"
}

case "${1:-all}" in
  referee) referee ;;
  fuzz) fuzz "${2:-60}" ;;
  all)
    referee
    fuzz 60
    ;;
  *)
    echo "usage: $0 [referee | fuzz [SECONDS]]" >&2
    exit 2
    ;;
esac
