# Completes one typed line in a real interactive bash, with bash-completion loaded, on a
# pseudo-terminal that script(1) makes: bash splits the line into COMP_WORDS itself (a quoted
# word stays one word, quotes included; "=" and ":" break words) and readline puts the
# completion in, as for a user. Prints what the TAB gave (bash_capture.bash): MODE "matches"
# (the default): the candidates, one per line; "after": the command line after the TAB and
# $PATH, one line each; "time": the number of candidates and the completion function's wall
# time in milliseconds ("500 40.125").
# Usage: bash --norc --noprofile complete.bash SCRIPT LINE [MODE]
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mode=${3:-matches}
coproc shell { exec script -qfec "exec bash --norc --noprofile -i" /dev/null 2>&1; }
typed=$2$'\t'
if [[ $mode == after ]]; then typed+=$'\x18\x10'; fi
printf 'source %q %q %q\n%s' "$here/bash_capture.bash" "$1" "$mode" "$typed" >&"${shell[1]}"
# Everything up to the report's end; the report is what stands after its start.
IFS= read -r -d $'\x02' -t 30 -u "${shell[0]}" out
found=$?
# The shell has exited after its report, and script(1) ends once its input ends too. Without
# a report, the shell is ended with the terminal.
if ((found == 0)); then exec {shell[1]}>&-; else kill -KILL "$shell_PID"; fi
wait "$shell_PID" 2>/dev/null
if ((found != 0)) || [[ $out != *$'\x01'* ]]; then
  printf 'no completion output: %s\n' "$out" >&2
  exit 4
fi
out=${out##*$'\x01'}
printf '%s' "${out//$'\r'/}"
