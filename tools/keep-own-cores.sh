#!/usr/bin/env bash
# An xboard engine that keeps the search threads of its own configuration:
# xboard tells every engine of a game the same number of cores (its
# -smpCores), so an opponent started through this wrapper has its "cores"
# lines dropped and everything else passed on unchanged. Used to play the
# engine with several threads against itself with one.
exec < <(grep --line-buffered -v '^cores ')
exec "$@"
