# Sourced by complete.bash inside the interactive bash: loads bash-completion and the script
# under test, wraps the completion function that the script registered for `trovik`, and
# reports between the bytes 0x01 and 0x02 what the TAB did, then exits. MODE "matches" (the
# default): the candidates the function left in COMPREPLY, one per line. MODE "after": the
# command line once readline has put the TAB's completion in, then $PATH, one line each
# (printed by C-x C-p, which complete.bash types after the TAB). MODE "time": the number of
# candidates and the function's wall time in milliseconds ("500 40.125").
# Usage: source bash_capture.bash SCRIPT [MODE]
PS1= PS2=
unset HISTFILE
source /usr/share/bash-completion/bash_completion
source "$1"
__capture_mode=${2:-matches}

# The function the script registered, called by a wrapper registered with the same options.
__capture_spec=$(complete -p trovik)
__capture_fn=${__capture_spec##*-F }
__capture_fn=${__capture_fn%% *}
eval "${__capture_spec/-F $__capture_fn /-F __capture_complete }"

__capture_complete() {
  local start=$EPOCHREALTIME
  "$__capture_fn" "$@"
  local end=$EPOCHREALTIME
  case $__capture_mode in
    time)
      local us=$((${end/[.,]/} - ${start/[.,]/}))
      printf '\x01%d %d.%03d\x02' "${#COMPREPLY[@]}" $((us / 1000)) $((us % 1000))
      exit
      ;;
    matches)
      printf '\x01'
      if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}"; fi
      printf '\x02'
      exit
      ;;
  esac
}

__capture_after() {
  printf '\x01%s\n%s\x02' "$READLINE_LINE" "$PATH"
  exit
}
bind -x '"\C-x\C-p": __capture_after'
