#!/usr/bin/env bash
# Drives the real program on an X server of its own, with a window manager,
# as a user does: real key presses and clicks sent by xdotool at a given
# pace, the X clipboard through xclip. What the program holds is read back
# through its own Ctrl+C copy of a table, or of a message box.
#
# usage: real_input.sh PROGRAM EXAMPLES_FOLDER CASE
# On failure a screenshot is left in the current folder as real-input-CASE.xwd.
set -euo pipefail

program=$1
examples=$2
case_name=$3

work=$(mktemp -d)
background=()
finish() {
    local i
    for ((i = ${#background[@]} - 1; i >= 0; i--)); do
        kill "${background[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

screen_size=1366x768
scale=1
# The program's locale; the tools read and write UTF-8 whatever the system has installed.
program_locale=ru_RU.UTF-8
export LC_ALL=C.UTF-8

# The program's windows by their title: the main window's has two blanks,
# message boxes' one. (xdotool's own name search misses Cyrillic titles.)
main_title='Производственная  функция Кобба-Дугласа'
box_title='Производственная функция Кобба-Дугласа'
program_window() {  # TITLE
    local candidate
    for candidate in $(xdotool search --onlyvisible --classname cobb-douglas 2>/dev/null); do
        if [ "$(xprop -id "$candidate" _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME(UTF8_STRING) = \"$1\"" ]; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}

fail() {
    echo "FAIL ($case_name): $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        xwd -root -silent -out "real-input-$case_name.xwd" 2>/dev/null || true
        echo "screenshot: $PWD/real-input-$case_name.xwd" >&2
    fi
    [ -s "$work/program.log" ] && sed 's/^/program: /' "$work/program.log" >&2
    exit 1
}

# Retries a command every 0.1 s for up to 30 s: slow on a loaded machine is
# not a failure, a state that never comes is.
wait_until() {
    local attempt
    for ((attempt = 0; attempt < 300; attempt++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

start_display() {
    Xvfb -displayfd 3 -screen 0 "${screen_size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    background+=($!)
    wait_until test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    background+=($!)
    wait_until sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
        || fail "openbox did not start"
}

# Starts the program with the given arguments and waits for its main window.
start_program() {
    mkdir -p "$work/home"
    LC_ALL="$program_locale" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=xcb \
        QT_SCALE_FACTOR="$scale" "$program" "$@" >"$work/program.log" 2>&1 &
    background+=($!)
    wait_until program_window "$main_title" || fail "the main window did not appear"
    window=$(program_window "$main_title")
    settle_window
}

# Waits until the window manager has framed and placed the window: its
# place stays the same over half a second. Then reads where its client area
# lies on the screen (xdotool's geometry counts the frame twice).
settle_window() {
    local before="" now attempt
    for ((attempt = 0; attempt < 60; attempt++)); do
        now=$(xwininfo -id "$window" | grep -E 'Absolute|Width|Height' | tr -d ' ')
        [ "$now" = "$before" ] && break
        before=$now
        sleep 0.5
    done
    [ "$now" = "$before" ] || fail "the window kept moving"
    window_x=$(sed -n 's/^Absoluteupper-leftX://p' <<<"$now")
    window_y=$(sed -n 's/^Absoluteupper-leftY://p' <<<"$now")
    window_width=$(sed -n 's/^Width://p' <<<"$now")
    window_height=$(sed -n 's/^Height://p' <<<"$now")
}

# Logical pixels of the window's client area to screen pixels.
to_screen() {
    awk -v value="$1" -v scale="$scale" 'BEGIN { printf "%d", value * scale }'
}

click_at() {  # X Y, in logical pixels of the client area
    # No --sync: it waits for a move that never comes when the pointer is there already.
    xdotool mousemove "$((window_x + $(to_screen "$1")))" "$((window_y + $(to_screen "$2")))" click 1
}

# The grids' data cells, from the layout: where the tables page starts
# below the menu bar and the tabs, the header height, rows of 24 pixels.
# shellcheck disable=SC2034  # read through cell_centre's name reference
observation_widths=(42 93 69 64)
# shellcheck disable=SC2034
calculation_widths=(40 64 64 64 64 64 64 64 64)
cell_centre() {  # GRID_LEFT WIDTHS_ARRAY COLUMN ROW
    local left=$1 column=$3 row=$4
    local -n widths=$2
    local i
    for ((i = 0; i < column; i++)); do
        left=$((left + widths[i]))
    done
    echo "$((left + widths[column] / 2)) $(($(table_top) + 24 * (row - 1) + 12))"
}
click_observation_cell() {  # COLUMN ROW
    # shellcheck disable=SC2046
    click_at $(cell_centre -3 observation_widths "$1" "$2")
}
click_calculation_cell() {
    # shellcheck disable=SC2046
    click_at $(cell_centre 289 calculation_widths "$1" "$2")
}

type_keys() {  # PACE_MS TEXT
    xdotool type --delay "$1" "$2"
}
press() {
    xdotool key --delay 80 "$@"
}

clipboard_replaced() {
    [ "$(xclip -o -selection clipboard 2>/dev/null)" != "nothing copied" ]
}

# What the clipboard holds once the program has replaced the marker put there before.
clipboard_after() {  # COMMAND...
    printf 'nothing copied' | xclip -i -selection clipboard >/dev/null 2>&1
    "$@"
    wait_until clipboard_replaced || fail "nothing reached the clipboard"
    xclip -o -selection clipboard
}

# The whole table shown by the grid that has the focus, copied as the program copies it.
copied_table() {
    clipboard_after press ctrl+a ctrl+c
}

# Closes the message box that is open, with Enter, as a user does.
close_message_box() {
    wait_until program_window "$box_title" || fail "no message box appeared"
    xdotool windowactivate --sync "$(program_window "$box_title")"
    press Return
    wait_until not program_window "$box_title" || fail "the message box stayed open"
}

no_message_box() {
    if program_window "$box_title" >/dev/null; then
        fail "a message box is open"
    fi
}

# Columns FIRST to LAST of the data rows of a copied table (its header row
# skipped), one row after another, each cell ended by a blank.
columns_of() {  # FIRST [LAST]
    tail -n +2 | cut -f"$(($1 + 1))-$((${2:-$1} + 1))" | tr '\t\n' '  '
}

expect_equal() {  # WHAT ACTUAL EXPECTED
    [ "$2" = "$3" ] || fail "$1: got «$2», expected «$3»"
    echo "ok: $1"
}

observation_file() {  # LINES...
    printf '%s\r\n' "$@" >"$work/observations.txt"
    echo "$work/observations.txt"
}

# --- Cases --------------------------------------------------------------------

# Typing into the cell just committed, and into the current cell clicked
# again, at once: every key lands in that cell and no other.
typing_into_the_current_cell() {  # PACE_MS
    local pace=$1
    start_program "$(observation_file 100:100:100 110:120:105 122:130:110 130:140:115)"
    click_observation_cell 1 3
    type_keys "$pace" 500
    press Return
    click_observation_cell 1 3
    type_keys "$pace" 112
    press Return
    click_observation_cell 1 2
    # Past the double-click interval: the second click is a click on the current cell.
    sleep 0.6
    click_observation_cell 1 2
    type_keys "$pace" 999
    press Return
    expect_equal "output Y after typing at $pace ms a key" "$(copied_table | columns_of 1)" "100 999 112 130 "
}

# F9 pressed while a cell is being edited computes with the text being typed.
f9_while_editing() {
    start_program "$(observation_file 2:1:1 3,5:2:1 8:8:)"
    click_observation_cell 3 3
    type_keys 50 2
    press F9
    no_message_box
    click_calculation_cell 1 1
    expect_equal "X of the three years" "$(copied_table | columns_of 1 | cut -d' ' -f1-4)" \
        "0,000000 0,693147 1,386294 2,079441"
}

# Ctrl+V in a cell editor, and over the first cell just after «Новая».
pasting_while_editing() {
    start_program "$(observation_file 1:1:1 2:2:2)"
    printf '7\t8\t9\n' | xclip -i -selection clipboard
    click_observation_cell 1 2
    type_keys 50 5
    press ctrl+v
    click_observation_cell 1 1
    expect_equal "observations after pasting into an editor" "$(copied_table | columns_of 1 3)" \
        "1 1 1 7 8 9 "

    # «Новая» in the toolbar, then a click on the first cell and Ctrl+V.
    click_at 60 "$((menu_height + 40))"
    printf '4\t5\t6\n' | xclip -i -selection clipboard
    click_observation_cell 1 1
    press ctrl+v
    expect_equal "observations pasted after «Новая»" "$(copied_table | columns_of 1 3)" "4 5 6 "
}

# The shipped example, written with decimal commas, under a locale whose
# separator is the full stop, and the reverse.
file_with_the_other_separator() {  # LOCALE FILE FIRST_Y
    program_locale=$1
    start_program "$2"
    # The notice that the numbers were read with this locale's separator.
    close_message_box
    press F9
    no_message_box
    click_observation_cell 1 1
    local table
    table=$(copied_table)
    expect_equal "first output Y as loaded" "$(columns_of 1 <<<"$table" | cut -d' ' -f1)" "$3"
    click_calculation_cell 1 1
    [ -n "$(copied_table | columns_of 1 | cut -d' ' -f1)" ] || fail "«Вычислить» filled no X"
    echo "ok: computed"
}

# At 125 % on 1366×768 the framed window lies on the screen.
window_on_a_small_scaled_screen() {
    scale=1.25
    start_program
    local extents left right top bottom
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')
    IFS=', ' read -r left right top bottom <<<"$extents"
    local screen_width=${screen_size%x*} screen_height=${screen_size#*x}
    echo "client ${window_width}x${window_height}+${window_x}+${window_y}, frame $extents"
    ((window_y - top >= 0)) || fail "the title bar is above the screen (client at y=$window_y, title $top)"
    ((window_x - left >= 0 && window_x + window_width + right <= screen_width)) || fail "the window is wider than the screen"
    ((window_y + window_height + bottom <= screen_height)) || fail "the window reaches below the screen"
    echo "ok: the framed window is on the screen"
}

not() {
    ! "$@"
}

# The first data row's top in the observation table, below the menu bar,
# the toolbar and the count field (112), the tabs and the header (41).
menu_height=18
table_top() {
    echo $((menu_height + 153))
}

start_display
case $case_name in
fast-typing) typing_into_the_current_cell 50 ;;
ordinary-typing) typing_into_the_current_cell 150 ;;
f9-while-editing) f9_while_editing ;;
pasting-while-editing) pasting_while_editing ;;
comma-file-under-en) file_with_the_other_separator en_US.UTF-8 "$examples/solow-1957.txt" 0.623 ;;
full-stop-file-under-ru) file_with_the_other_separator ru_RU.UTF-8 "$(observation_file 0.623:2.06:1 0.616:2.1:1)" 0,623 ;;
small-scaled-screen) window_on_a_small_scaled_screen ;;
*)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac
