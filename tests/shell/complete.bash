# Completes one typed line the way bash's programmable completion would, and prints the
# candidates (COMPREPLY), one per line; with MODE "time", the number of candidates and the
# completion function's wall time in milliseconds instead ("500 40.125").
# Usage: bash --norc --noprofile complete.bash SCRIPT LINE [MODE]
source /usr/share/bash-completion/bash_completion
source "$1"
line=$2
read -ra COMP_WORDS <<< "$line"
if [[ $line == *" " ]]; then COMP_WORDS+=(""); fi
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
COMP_LINE=$line
COMP_POINT=${#COMP_LINE}
# The function the script registered for the program.
spec=$(complete -p trovik)
fn=${spec##*-F }
fn=${fn%% *}
# compopt complains outside a real completion; the candidates are all that is looked at here.
start=$EPOCHREALTIME
"$fn" trovik "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
end=$EPOCHREALTIME
if [[ ${3:-} == time ]]; then
  us=$(( ${end/[.,]/} - ${start/[.,]/} ))
  printf '%d %d.%03d\n' "${#COMPREPLY[@]}" $(( us / 1000 )) $(( us % 1000 ))
  exit
fi
if (( ${#COMPREPLY[@]} )); then printf '%s\n' "${COMPREPLY[@]}"; fi
