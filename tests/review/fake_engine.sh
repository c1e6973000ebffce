#!/bin/sh
# A broken UCI engine for the review's failure tests. $1 says how it breaks:
#   die      (also with no argument) answers the handshake, then exits when asked to search
#   hang     reads everything and never answers
#   junk     answers every line with lines that are no UCI
#   binary   writes bytes that are no text
#   badmove  answers a search with a move that is no move of the position
#   silent   answers the handshake, then never answers a search
mode=${1:-die}
while read -r line; do
  case "$mode:$line" in
    hang:*) ;;
    junk:*) i=0; while [ $i -lt 600 ]; do echo "hello there $i"; i=$((i + 1)); done ;;
    binary:*) printf 'id name \001\002\003\n' ;;
    *:uci) echo "id name Fake"; echo "uciok" ;;
    *:isready) echo "readyok" ;;
    die:go*) exit 3 ;;
    badmove:go*) echo "info depth 1 score cp 10 pv a1a1"; echo "bestmove a7a5" ;;
    silent:go*) ;;
    *:quit) exit 0 ;;
  esac
done
