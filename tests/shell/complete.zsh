# Completes one typed line in a real interactive zsh (compinit and the completion widgets, on
# a pseudo-terminal) and prints what the completion system offers: "value<TAB>description"
# per line, the description left out when there is none; with MODE "after", the command line
# after the TAB and $PATH, one line each; with MODE "time", the number of matches and the
# TAB's time in milliseconds (zsh_capture.zsh). DUMP is the completion system's cache of its
# function index (built on first use; reusing it saves seconds per call).
# Usage: zsh -f complete.zsh SCRIPT LINE DUMP [MODE]
zmodload zsh/zpty || exit 3
zpty shell "zsh -f -i"
zpty -w shell "source ${(q)${0:A:h}}/zsh_capture.zsh ${(q)1} ${(q)3} ${(q)${4:-matches}}"
typed=$2$'\t'
[[ ${4:-} == after ]] && typed+=$'\x18\x10'
zpty -w -n shell "$typed"
out=
while zpty -r shell chunk; do
  out+=$chunk
  [[ $out == *$'\x02'* ]] && break
done
zpty -d shell
if [[ $out != *$'\x01'*$'\x02'* ]]; then
  print -ru2 -- "no completion output: $out"
  exit 4
fi
out=${out#*$'\x01'}
out=${out%%$'\x02'*}
print -rn -- "${out//$'\r'/}"
