#!/usr/bin/env bash
# The built dbtour in a real terminal: a detached tmux session of 80 x 25 runs
# it in a fresh directory, the keys of one full tour are sent, and the
# captured screen is checked at several stages; both files must be gone at
# the end. Then Ctrl-C at a prompt, and a terminal that is too small.
# Usage: dbtour_tmux_test.sh PATH_TO_DBTOUR
set -u
dbtour=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }

work=$(mktemp -d)
socket="dbtour-test-$$"
failures=0
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT

# start NAME COLUMNS ROWS: runs dbtour in session NAME; its exit status is
# shown as EXIT=N when it ends.
start() {
  mkdir -p "$work/$1"
  tm new-session -d -s "$1" -x "$2" -y "$3" -c "$work/$1" \
    "env TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 '$dbtour'; echo EXIT=\$?; sleep 600"
}
screen_of() { tm capture-pane -p -t "$1"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# wait_for NAME TEXT: waits up to 20 s for TEXT to be on the screen.
wait_for() {
  for _ in $(seq 200); do
    screen_of "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  fail "never saw '$2'"
  screen_of "$1"
  return 1
}
# expect_row NAME ROW TEXT: row ROW (1-based) of the screen begins with TEXT
# (within 10 s, as the terminal may still be drawing).
expect_row() {
  local row
  for _ in $(seq 100); do
    row=$(screen_of "$1" | sed -n "${2}p")
    [[ "$row" == "$3"* ]] && return 0
    sleep 0.1
  done
  fail "row $2 is '$row', expected it to begin with '$3'"
}
keys() { tm send-keys -t "$1" "${@:2}"; }
# entry NAME TEXT: types TEXT and Enter.
entry() {
  [ -n "$2" ] && tm send-keys -t "$1" -l -- "$2"
  tm send-keys -t "$1" Enter
}

# --- One full tour ---------------------------------------------------------------
start tour 80 25
wait_for tour "DEMONSTRATION OF FILE ACCESS LIBRARY CALLS" || exit 1
expect_row tour 1 "╔════"
expect_row tour 24 "╚════"
screen_of tour | grep -qF "Press any key to continue..." || fail "no prompt on the title screen"
keys tour F5                                  # any key, a function key too
wait_for tour "Introduction to Orvane"
expect_row tour 1 "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒ DEMONSTRATION OF Orvane CALLS ▒"
keys tour Down                                # and a cursor key
wait_for tour "Here is the file in its natural (record number) order."
expect_row tour 9 " 1. MARGARETHOLLOWAY    14 BIRCHWOOD LANE"
expect_row tour 15 " 7. AGNES   BRIGHTWATER"
[ -f "$work/tour/ADDRDBF@.DMO" ] || fail "no table file after stage 1"
keys tour Space
wait_for tour " Field #  Field Name    Type     Length"
expect_row tour 3 "DATA  FILE:ADDRDBF@.DBF       RECORD LENGTH:       77       LAST UPDATE:"
expect_row tour 4 "INDEX FILE:ADDRNDX@.NDX       TOTAL RECORDS:        7       DATA FIELDS:       7"
keys tour Space
wait_for tour "Enter a Field Name to use as an Index Key:"
entry tour "NOSUCH"
wait_for tour "NOSUCH  cannot be used to build Index keys."
entry tour "LNAME"
wait_for tour "Here is the file indexed in LNAME order."
expect_row tour 9 " 2. DENNIS  ABERNATHY"
expect_row tour 15 " 3. ROSALINDVOSS"
keys tour Space
wait_for tour "Enter some Data into the New Record"
for value in LUCILLE BANNERMAN "88 ORCHARD WAY" DOVER DE 19901 "(302)555-0110"; do
  entry tour "$value"
done
wait_for tour "We have evaluated and added the New Record's Key."
expect_row tour 10 "this is it ═►"
expect_row tour 4 "INDEX FILE:ADDRNDX@.NDX       TOTAL RECORDS:        8"
keys tour Space
wait_for tour "Enter the first few characters of a Key:"
entry tour "ZZZ"
wait_for tour "Matching Key Not Found"
entry tour "MAR"
wait_for tour "You may now Edit this record."
for value in "" AARON "" "" "" "" ""; do entry tour "$value"; done
wait_for tour "We have written the Edited Record to the file."
expect_row tour 9 " 6. THEODOREAARON"
keys tour Space
wait_for tour "And updated the Index File with the Revised Key."
expect_row tour 9 "this is it ═►"
keys tour Space
wait_for tour "Enter a Data Expression to List:"
entry tour ""
wait_for tour "Listing: STR\$(recno())+' Name: ' + CAPS(fname+' '+lname) + phone"
expect_row tour 9 "                    6 Name: Theodore Aaron       (520)555-0123"
keys tour Space
wait_for tour "Orvane will now close and delete the files."
keys tour Space
wait_for tour "ADDRDBF@.DBF has been closed and deleted."
screen_of tour | grep -qF "ADDRNDX@.NDX has been closed and deleted." || fail "index not reported deleted"
[ -z "$(ls -A "$work/tour")" ] || fail "files left after stage 13: $(ls -A "$work/tour")"
keys tour Space
wait_for tour "Thank You"
keys tour Space
wait_for tour "EXIT=0"

# --- Ctrl-C at a prompt: the terminal is given back, the table closed and kept ---------
start quit 80 25
wait_for quit "DEMONSTRATION OF FILE ACCESS LIBRARY CALLS"
keys quit Space Space Space Space
wait_for quit "Enter a Field Name to use as an Index Key:"
keys quit C-c
wait_for quit "EXIT=130"
[ "$(tm display-message -p -t quit '#{alternate_on}')" = "0" ] || fail "terminal not restored after Ctrl-C"
[ -f "$work/quit/ADDRDBF@.DMO" ] || fail "the table was not kept after Ctrl-C"

# --- A terminal that is too small ----------------------------------------------
start small 60 20
wait_for small "needs a terminal of at least 80 columns and 25 rows"
wait_for small "EXIT=1"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "dbtour in tmux: every check passed"
