#!/usr/bin/env bash
# Writes the manual page of the `orvane` program with help2man, from the
# program's own --help and --version texts: the overview from `orvane
# --help`, then a COMMANDS section with each subcommand's --help.
#
# usage: make_man.sh PROGRAM OUTPUT
set -euo pipefail
program=$1 output=$2
include=$(mktemp)
trap 'rm -f "$include"' EXIT

commands=$("$program" --help | awk '/^Subcommands:/ {on = 1; next} on && /^  [a-z]/ {print $1} on && /^$/ {exit}')
{
  echo "[COMMANDS]"
  for command in $commands; do
    echo ".SS $command"
    echo ".nf"
    "$program" "$command" --help | sed 's/\\/\\\\/g; s/^\./\\\&./'
    echo ".fi"
  done
} >"$include"
help2man --no-info --section=1 --name="tables and indexes of dBASE-style files" \
  --include="$include" --output="$output" "$program"
