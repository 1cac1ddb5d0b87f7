#!/usr/bin/env bash
# Runs an engine command and records how it ended, for the tools that play
# games through xboard: xboard does not notice an engine that dies, so they
# read the status file instead. Usage: engine-guard.sh STATUS_FILE COMMAND...
status_file="$1"; shift
# xboard interrupts its engines with SIGINT and ends them with SIGTERM after
# "quit": the guard outlives both to record how the engine ended (traps, not
# ignored signals, so the engine starts with the default dispositions).
trap ':' INT TERM
started=$(date +%s.%N)
"$@"
code=$?
printf '%s %s %s\n' "$code" "$started" "$(date +%s.%N)" >> "$status_file"
exit "$code"
