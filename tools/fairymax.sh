#!/usr/bin/env bash
# Debian's fairymax as an opponent. In force mode it reads xboard's "computer"
# (sent to an engine whose opponent is an engine) as a move and now and then
# crashes on it (exit status 139 after "new", "force", "computer"); the
# wrapper drops that one line and passes everything else on unchanged.
exec < <(grep --line-buffered -vx computer)
exec "${FAIRYMAX:-/usr/games/fairymax}" "$@"
