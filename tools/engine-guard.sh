#!/usr/bin/env bash
# Runs an engine command and records how it ended, for the tools that play
# games through xboard: xboard does not notice an engine that dies, so they
# read the status file instead. Usage: engine-guard.sh STATUS_FILE COMMAND...
status_file="$1"; shift
# xboard interrupts its engines with SIGINT: the guard outlives it (a trap,
# not an ignored signal, so the engine still gets the default disposition).
trap ':' INT
started=$(date +%s.%N)
"$@"
code=$?
printf '%s %s %s\n' "$code" "$started" "$(date +%s.%N)" >> "$status_file"
exit "$code"
