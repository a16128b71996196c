# Sourced by complete.zsh inside the interactive zsh: loads the completion system and the
# script under test, binds TAB to completion, and reports between the bytes 0x01 and 0x02
# what the TAB did, then exits. MODE "matches" (the default): every match the completion
# functions add. MODE "after": the command line once the TAB's completion is in, then $PATH,
# one line each (printed by C-x C-p, which complete.zsh types after the TAB). MODE "time":
# the number of matches and the TAB's wall time in milliseconds ("500 41.2"), with the
# completion functions left as they are. The completion system keeps its defaults otherwise
# (candidates with one description are listed together, as a user sees them).
# Usage: source zsh_capture.zsh SCRIPT DUMP [MODE]
PROMPT= RPROMPT= PS2=
autoload -U compinit && compinit -u -d $2
source $1
bindkey '^I' complete-word
zstyle ':completion:*' insert-tab false
zstyle ':completion:*' list-separator ''

if [[ ${3:-matches} == after ]]; then
  __capture_after() { print -rn -- $'\x01'"$BUFFER"$'\n'"$PATH"$'\x02'; exit }
  zle -N __capture_after
  bindkey '^X^P' __capture_after
  return
fi

if [[ ${3:-matches} == time ]]; then
  zmodload zsh/datetime
  # From the start of the completion widget until its matches are all in, listing excluded.
  __capture_begin() { __capture_t0=$EPOCHREALTIME; print -rn -- $'\x01' }
  __capture_end() {
    printf '%d %.3f\x02' $compstate[nmatches] $(( (EPOCHREALTIME - __capture_t0) * 1000 ))
    exit
  }
  compprefuncs=(__capture_begin)
  comppostfuncs=(__capture_end)
  return
fi

__capture_begin() { print -rn -- $'\x01' }
__capture_end() { print -rn -- $'\x02'; exit }
compprefuncs=(__capture_begin)
comppostfuncs=(__capture_end)

# compadd as a function wraps the builtin: it asks the builtin which of the offered words
# match what was typed (-A), prints them with their listing strings (-d), then adds them.
compadd() {
  # Calls that only query or filter pass straight through.
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then
    builtin compadd "$@"
    return
  fi
  setopt localoptions extendedglob
  local -a __hits __dscr
  if (( ${@[(I)-d]} )); then
    local __d=${@[${@[(i)-d]}+1]}
    if [[ $__d == \(* ]]; then eval "__dscr=$__d"; else __dscr=("${(@P)__d}"); fi
  fi
  builtin compadd -A __hits -D __dscr "$@"
  local i value shown
  for (( i = 1; i <= $#__hits; i++ )); do
    value=${(Q)__hits[i]}
    shown=${__dscr[i]}
    shown=${shown#"$value"}
    shown=${shown##[[:space:]]##}
    if [[ -n $shown ]]; then print -r -- "$value"$'\t'"$shown"; else print -r -- "$value"; fi
  done
  builtin compadd "$@"
}
