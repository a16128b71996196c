#!/usr/bin/env bash
# How long one TAB at `trovik collections get ` takes in the real shells, answered from a fresh
# cache of 500 collections, each shell with the script `trovik completion <shell>` writes:
#   bash: the function the script registers, called as bash's completion calls it
#         (tests/shell/complete.bash, with bash-completion loaded);
#   zsh:  a TAB on a pseudo-terminal with the completion system loaded
#         (tests/shell/complete.zsh), from the widget's start until its matches are all in;
#   fish: `complete -C` of the line.
# Each time is taken inside the shell around the TAB alone (the shell's own start-up and the
# listing on screen are left out), and each run checks that the TAB offered every cached ID.
# The shells take turns within a round, the order flipping every round; a shell's ratio is the
# median over the rounds of its time over bash's in the same round. Goal: zsh <= 2x bash.
#
#   bench/complete_shells.sh [build-dir] [program]   (defaults: build, <build-dir>/trovik)
# Environment: ROUNDS (default 15), IDS (cached collections, default 500).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_init "$@"
drivers=$(cd "$(dirname "$0")/../tests/shell" && pwd)
for shell in bash zsh fish; do
  command -v "$shell" >/dev/null || { echo "complete_shells.sh: $shell is not installed" >&2; exit 1; }
done
[[ -r /usr/share/bash-completion/bash_completion ]] ||
  { echo "complete_shells.sh: bash-completion is not installed" >&2; exit 1; }

# The scripts complete the name `trovik`, found on PATH; the account points at a port where
# nothing listens: a TAB never waits for the network.
mkdir -p "$scratch/bin" "$scratch/work"
ln -s "$trovik" "$scratch/bin/trovik"
export PATH=$scratch/bin:$PATH HOME=$scratch/home XDG_CACHE_HOME=$scratch/home/cache LANG=C.UTF-8
export TROVIK_API_KEY=bench-key TROVIK_API_URL=http://127.0.0.1:9
ids=${IDS:-500}
bench_cache_collections "$ids"
cd "$scratch/work"
for shell in bash zsh fish; do trovik completion "$shell" >"$scratch/trovik.$shell"; done
zsh -f -c 'autoload -U compinit && compinit -u -d "$1"' zsh "$scratch/zcompdump"

line="trovik collections get "
# One TAB in the shell: prints "<candidates> <milliseconds>".
tab() {
  case $1 in
    bash) bash --norc --noprofile "$drivers/complete.bash" "$scratch/trovik.bash" "$line" time ;;
    zsh) zsh -f "$drivers/complete.zsh" "$scratch/trovik.zsh" "$line" "$scratch/zcompdump" time ;;
    fish)
      # fish's `time` reports on standard error: "Executed in  41.20 millis ...".
      fish --no-config -c 'source $argv[1]; time complete -C $argv[2] >$argv[3]' \
        "$scratch/trovik.fish" "$line" "$scratch/fish.out" 2>"$scratch/fish.time"
      printf '%s ' "$(wc -l <"$scratch/fish.out")"
      awk '/Executed in/ {
             print $3 * ($4 == "micros" ? 0.001 : $4 == "secs" ? 1000 : $4 == "mins" ? 60000 : 1) }' \
        "$scratch/fish.time"
      ;;
  esac
}

echo "== one TAB at '$line' with $ids cached IDs, ${ROUNDS:-15} rounds"
: >"$scratch/tabs"
order=(bash zsh fish)
for ((round = 0; round < ${ROUNDS:-15}; round++)); do
  for shell in "${order[@]}"; do
    result=$(tab "$shell")
    read -r count ms <<<"$result"
    if [[ $count != "$ids" ]]; then
      echo "complete_shells.sh: the $shell TAB offered ${count:-nothing}, not the $ids cached IDs" >&2
      exit 1
    fi
    echo "$round $shell $ms" >>"$scratch/tabs"
  done
  order=("${order[2]}" "${order[1]}" "${order[0]}")
done

python3 - "$scratch/tabs" "$scratch/table" <<'EOF'
import collections, statistics, sys
rounds = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    r, shell, ms = line.split()
    rounds[r][shell] = float(ms)
lines = []
for shell in ("bash", "zsh", "fish"):
    times = [r[shell] for r in rounds.values()]
    ratio = statistics.median(r[shell] / r["bash"] for r in rounds.values())
    verdict = f"  [goal <= 2: {'met' if ratio <= 2 else 'MISSED'}]" if shell == "zsh" else ""
    lines.append(f"{'tab ' + shell:>10}  median {statistics.median(times):8.2f} ms  "
                 f"min {min(times):8.2f} ms  x{ratio:5.2f}{verdict}  ({len(times)} TABs)")
print("\n".join(lines))
open(sys.argv[2], "a").write("\n".join(lines) + "\n")
EOF

echo
echo "== summary ($(uptime))"
cat "$scratch/table"
