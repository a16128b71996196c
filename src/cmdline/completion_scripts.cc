// Completion scripts for bash (classic form), zsh, fish and PowerShell.
//
// Every script calls the program back with the hidden request command (complete.h) and reads
// the candidates and the ":<directive>" line. The classic bash script also carries one
// function per command listing its sub-commands and flags, so that bash can walk the typed
// words itself and only asks the program for argument and flag-value candidates.
//
// In the bash, zsh and fish scripts, neither the typed words nor what the program prints is
// ever shell text: a word may hold anything the user quoted, and a line may hold a cached ID
// as some platform sent it. These scripts call the program with the words as its arguments,
// never through eval (bash and zsh take one level of quoting off each word first, expanding
// nothing); they take each line of the answer as one candidate, matched as text, never
// expanded (bash's compgen -W would run what a line names) nor handed to a function that
// evaluates it (zsh's _arguments); and they take the directive only when it is one or two
// digits (arithmetic would evaluate any other text, and a longer number would wrap, round or
// be cut). The PowerShell script does not keep to this: it hands the typed line, as text, to
// Invoke-Expression at every TAB, so whatever the line would run on Enter runs then.
//
// The program sends only the directives 1 (failure), 2 (no space) and 4 (no file names). In
// bash, zsh and fish, an answer that failed or has no directive offers nothing, file names
// included. The file-name filters 8 and 16 are not supported: an answer with them offers none
// of its lines.
//
// In the texts, @NAME@ is the program's name, @NAME36@ the same padded to 36 characters,
// @VAR@ the name made fit for variable names and @REQUEST@ the request command.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "cmdline/command.h"
#include "cmdline/internal.h"
#include "text/format.h"

namespace trovik::cmdline {
namespace {

// The bash script up to the per-command functions: the header, then the functions that take
// the typed words apart, walk them and fill COMPREPLY.
constexpr std::string_view kBashPreamble = R"SCRIPT(# bash completion for @NAME36@ -*- shell-script -*-
#
# Needs bash-completion. __start_@NAME@, registered for @NAME@ at the end, walks the words
# typed before the cursor with the _@NAME@_* functions, one per command (each sets the lists
# of its command's sub-commands and flags), and asks the program (`@NAME@ @REQUEST@ WORD...`)
# only for the candidates of an argument or of a flag's value.
#
# Neither the typed words nor the program's answer is read as shell text: the program gets the
# words as its arguments (their quotes taken off, nothing expanded), and each line of its
# answer is one candidate, matched against the typed word as text.

# Sets `word` to $1 with one level of quoting taken off, as bash would hand the word to a
# command, but expanding nothing ($ and ` stay as they are): '...' and "..." lose their quotes,
# a backslash outside quotes the escaped character, a backslash inside "..." the $ ` " \ it
# escapes; a backslash before a line break goes with it.
__@NAME@_dequote()
{
    word=$1
    [[ $word == *[\'\"\\]* ]] || return 0
    local text=$1 c quote= i
    word=
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else word+=$c; fi
        elif [[ $c == '\' ]]; then
            ((i++))
            c=${text:i:1}
            case $quote$c in
                *$'\n') ;;
                '"'[\$\`\"\\]) word+=$c ;;
                '"'*) word+='\'$c ;;
                '') word+='\' ;;
                *) word+=$c ;;
            esac
        elif [[ $c == '"' ]]; then
            if [[ -n $quote ]]; then quote=; else quote='"'; fi
        elif [[ $c == "'" && -z $quote ]]; then
            quote="'"
        else
            word+=$c
        fi
    done
}

__@NAME@_index_of_word()
{
    local w word=$1
    shift
    index=0
    for w in "$@"; do
        [[ $w = "$word" ]] && return
        index=$((index+1))
    done
    index=-1
}

__@NAME@_contains_word()
{
    local w word=$1; shift
    for w in "$@"; do
        [[ $w = "$word" ]] && return
    done
    return 1
}

# Sets the caller's array `lines` to the non-empty lines of $1, each kept as it is: the
# program's output is data, never expanded or matched against file names.
__@NAME@_split_lines()
{
    local IFS=$'\n' noglob=
    [[ $- == *f* ]] && noglob=1
    set -f
    lines=($1)
    [[ -n $noglob ]] || set +f
}

# Adds to COMPREPLY each argument that begins with the word under the cursor.
__@NAME@_add_matching()
{
    local w
    for w in "$@"; do
        [[ $w == "$cur"* ]] && COMPREPLY+=("$w")
    done
}

# Adds to COMPREPLY the program's candidates for the word under the cursor. The program gets
# the words before it and the word itself up to the cursor, and answers one candidate per line,
# then ":<directive>": the sum of 1 (it failed: nothing is offered, not even file names), 2 (no
# space after the word) and 4 (no file names when nothing matches). $1, when given, is the
# "--flag=" typed before the value under the cursor: each candidate is a value, offered with
# the flag before it.
__@NAME@_complete_with_program()
{
    local flag=${1:-} program out last directive line
    local -a lines

    program=${words[0]}
    [[ $program == '~/'* ]] && program=$HOME/${program:2}
    # A name that is no program on the PATH (an alias, say) stands for @NAME@.
    [[ $program == */* ]] || type -P -- "$program" >/dev/null || program=@NAME@
    out=$("$program" @REQUEST@ "${words[@]:1:cword-1}" "$cur" 2>/dev/null)

    # The directive stands alone on the last line, one or two digits: the program sends no
    # larger value, a longer number would wrap, and no other text may reach arithmetic, which
    # would evaluate it. An answer without one was cut short, and counts as a failure.
    last=${out##*$'\n'}
    directive=1
    [[ $last == :[0-9] || $last == :[0-9][0-9] ]] && directive=$((10#${last#:}))
    # 1: the program failed, and nothing is offered: "-o default" would offer file names where
    # COMPREPLY stays empty, so it is turned off.
    if (( directive & 1 )); then
        compopt +o default 2>/dev/null
        return
    fi
    # 8 and 16 (file-name filters) are not supported.
    (( directive & (8 | 16) )) && return
    (( directive & 2 )) && compopt -o nospace 2>/dev/null
    (( directive & 4 )) && compopt +o default 2>/dev/null

    __@NAME@_split_lines "${out%"$last"}"
    local value=${cur#"$flag"}
    for line in "${lines[@]}"; do
        [[ $line == "$value"* ]] && COMPREPLY+=("$flag$line")
    done
}

# Fills COMPREPLY for the word under the cursor, the words before it walked.
__@NAME@_handle_reply()
{
    local index
    case $cur in
        -*=*)
            # A flag's value typed in the flag's word: the program completes it, if the flag
            # has values to offer.
            __@NAME@_index_of_word "${cur%%=*}" "${flags_with_completion[@]}"
            if (( index >= 0 )); then
                "${flags_completion[index]}" "${cur%%=*}="
            fi
            # A command that parses no flags may take the word as an argument.
            [[ -n $flag_parsing_disabled ]] || return 0
            ;;
        -*)
            # Flag names: the required ones not yet given, else all. A name that ends with "="
            # takes its value right after it.
            if (( ${#must_have_one_flag[@]} )); then
                __@NAME@_add_matching "${must_have_one_flag[@]}"
            else
                __@NAME@_add_matching "${flags[@]}" "${two_word_flags[@]}"
            fi
            [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace 2>/dev/null
            [[ -n $flag_parsing_disabled ]] || return 0
            ;;
    esac

    # The value of the flag before it.
    __@NAME@_index_of_word "$prev" "${flags_with_completion[@]}"
    if (( index >= 0 )); then
        "${flags_completion[index]}"
        return
    fi

    # An argument, a sub-command or a required flag not yet given.
    [[ -n $has_completion_function ]] && __@NAME@_complete_with_program
    __@NAME@_add_matching "${commands[@]}" "${must_have_one_flag[@]}"
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == --*= ]]; then
        compopt -o nospace 2>/dev/null
    fi
}

# The flag at words[c]. A required flag given is no longer offered, a flag of this command
# alone rules its sub-commands out, and a flag that takes the next word as its value skips it.
__@NAME@_handle_flag()
{
    local flagname=${words[c]}
    [[ $flagname == *=* ]] && flagname=${flagname%%=*}=
    if __@NAME@_contains_word "$flagname" "${must_have_one_flag[@]}"; then
        must_have_one_flag=()
    fi
    if __@NAME@_contains_word "$flagname" "${local_nonpersistent_flags[@]}"; then
        commands=()
    fi
    if [[ ${words[c]} != *=* ]] && __@NAME@_contains_word "${words[c]}" "${two_word_flags[@]}"; then
        c=$((c+1))
        # The word under the cursor is the flag's value: no sub-command there.
        [[ $c -eq $cword ]] && commands=()
    fi
    c=$((c+1))
}

# The command named at words[c]: its function sets the lists for the words after it.
__@NAME@_handle_command()
{
    local next_command=_@NAME@_root_command
    [[ -n $last_command ]] && next_command=_${last_command}_${words[c]//:/__}
    c=$((c+1))
    declare -F "$next_command" >/dev/null && "$next_command"
}

# Walks the words from words[c] to the one before the cursor's, then fills COMPREPLY.
__@NAME@_handle_words()
{
    while (( c < cword )); do
        if [[ ${words[c]} == -* ]]; then
            __@NAME@_handle_flag
        elif (( c == 0 )) || __@NAME@_contains_word "${words[c]}" "${commands[@]}"; then
            __@NAME@_handle_command
        elif __@NAME@_contains_word "${words[c]}" "${command_aliases[@]}"; then
            words[c]=${aliashash[${words[c]}]}
            __@NAME@_handle_command
        else
            c=$((c+1))  # an argument
        fi
    done
    __@NAME@_handle_reply
}

# readline puts a completion in place of the text after the word's last word break (bash
# breaks words at "=" and ":", see COMP_WORDBREAKS), while COMPREPLY holds whole words: the
# text up to that break is cut from each candidate, up to a ":" by bash-completion's
# __ltrim_colon_completions, up to an "=" after the last ":" here. $1 is the word as typed.
__@NAME@_ltrim_word_breaks()
{
    local rest=$1 before i
    if declare -F __ltrim_colon_completions >/dev/null; then
        __ltrim_colon_completions "$1"
        [[ $COMP_WORDBREAKS == *:* ]] && rest=${1##*:}
    fi
    [[ $COMP_WORDBREAKS == *=* && $rest == *=* ]] || return 0
    before=${rest%"${rest##*=}"}
    for i in "${!COMPREPLY[@]}"; do
        COMPREPLY[i]=${COMPREPLY[i]#"$before"}
    done
}

# The functions of the commands, each setting what the words after the command's name may be.
)SCRIPT";

// The bash script after the per-command functions: the function bash calls, and its
// registration.
constexpr std::string_view kBashPostscript = R"SCRIPT(__start_@NAME@()
{
    local cur prev words cword typed word i
    # The typed words, words[cword] the one under the cursor; "=" and ":" do not break them.
    if declare -F _init_completion >/dev/null; then
        _init_completion -n =: || return
    else
        COMPREPLY=()
        _get_comp_words_by_ref -n =: cur prev words cword
    fi
    # Each word as the program would get it: quotes off, nothing expanded.
    typed=$cur
    for i in "${!words[@]}"; do
        __@NAME@_dequote "${words[i]}"
        words[i]=$word
    done
    __@NAME@_dequote "$cur"
    cur=$word
    prev=${words[cword-1]}

    local c=0 last_command= has_completion_function= flag_parsing_disabled=
    local -a commands=() command_aliases=() flags=() two_word_flags=()
    local -a local_nonpersistent_flags=() flags_with_completion=() flags_completion=()
    local -a must_have_one_flag=()
    declare -A aliashash 2>/dev/null || :

    __@NAME@_handle_words
    __@NAME@_ltrim_word_breaks "$typed"
}

if type compopt >/dev/null 2>&1; then
    complete -o default -F __start_@NAME@ @NAME@
else
    complete -o default -o nospace -F __start_@NAME@ @NAME@
fi
)SCRIPT";

// The zsh text is filled by WriteZshCompletion with the root's name and, by its descriptions flag,
// either request command. With __completeNoDesc the answer lines hold no TAB, so the TAB-to-colon
// step leaves each as a bare value and _describe lists no descriptions. The "#compdef" first line
// lets compinit autoload the file from the fpath, while the compdef line registers _@NAME@ when
// the file is sourced instead.
constexpr std::string_view kZsh = R"SCRIPT(#compdef @NAME@
compdef _@NAME@ @NAME@

# zsh completion for @NAME36@ -*- shell-script -*-
#
# Needs zsh's completion system (compinit). For each TAB, _@NAME@ asks the program
# (`@NAME@ @REQUEST@ WORD...`) for the candidates of the word under the cursor and offers them.
#
# Neither the typed words nor the program's answer is read as shell text: the program gets the
# words as its arguments (their quotes taken off, nothing expanded), and each line of its
# answer is one candidate, never a message and never part of an action that zsh evaluates.

_@NAME@()
{
    local program out last directive flag
    local -a request completions options

    # The words up to the cursor's, as the program would get them.
    request=("${(@Q)words[2,CURRENT]}")
    program=${(Q)words[1]}
    [[ $program == '~/'* ]] && program=$HOME/${program#'~/'}
    # A name that is no program on the PATH (an alias, say) stands for @NAME@.
    [[ $program == */* ]] || whence -p -- "$program" >/dev/null || program=@NAME@
    out=$("$program" @REQUEST@ "${request[@]}" 2>/dev/null)

    # The last line is ":<directive>", the sum of 1 (the program failed), 2 (no space after
    # the word) and 4 (no file names when nothing matches); 8 and 16 (file-name filters) are
    # not supported. It must be one or two digits: an answer cut short before it offers
    # nothing, no other text may reach arithmetic, which would evaluate it, and the program
    # sends no longer number (zsh would warn of its truncation on the screen).
    last=${out##*$'\n'}
    [[ $last == :[0-9] || $last == :[0-9][0-9] ]] || return 1
    directive=${last#:}
    out=${out%"$last"}
    (( directive & (1 | 8 | 16) )) && return 1

    # Every non-empty line is a candidate; a TAB comes before its description. _describe
    # wants a ":" there instead and takes a backslash for an escape: each backslash is doubled
    # (a description's "\x1b" keeps its own), then each ":" of the line escaped, then the TAB
    # made a ":".
    local -a lines
    lines=("${(@f)out}")
    completions=("${(@)${(@)${(@)${(@)lines:#}//\\/\\\\}//:/\\:}//$'\t'/:}")

    # A flag's value typed in the flag's word ("--lang=f"): the candidates are values, each
    # offered after the flag.
    [[ ${request[-1]} == -*=* ]] && flag=${request[-1]%%=*}=
    [[ -n $flag ]] && options+=(-P "$flag")
    (( directive & 2 )) && options+=(-S '')
    _describe completions completions "${options[@]}" && return 0
    (( directive & 4 )) && return 1
    # Nothing matched and file names are allowed.
    [[ -n $flag ]] && compset -P 1 '*='
    _files
}

# Loaded from the fpath as the function _@NAME@ itself, the file's first call completes too.
if [ "$funcstack[1]" = "_@NAME@" ]; then
    _@NAME@
fi
)SCRIPT";

// In the fish text, the helper function and the global it fills are named with @VAR@, so a root
// named "my-tool" gives __my_tool_prepare_completions, while complete -c uses the name itself. The
// -n condition runs that function on every completion, and the single-quoted
// '$__@VAR@_comp_results' is expanded by fish only after it, so the candidates listed are those
// the condition has just set.
constexpr std::string_view kFish = R"SCRIPT(# fish completion for @NAME36@ -*- shell-script -*-
#
# For each TAB, fish asks the program (`@NAME@ @REQUEST@ WORD...`) for the candidates of the
# word under the cursor and offers them.
#
# Neither the typed words nor the program's answer is read as fish code: the program gets the
# words as its arguments, and each line of its answer is one candidate.

# Sets __@VAR@_comp_results to the program's candidates for the word under the cursor; fails
# when fish should offer file names instead. Succeeding with no candidates offers nothing:
# the completion below takes no file names.
function __@VAR@_prepare_completions
    set --erase __@VAR@_comp_results

    # The words before the cursor's as fish has read them (quotes and escapes taken off), and
    # the word under the cursor as typed.
    set -l args (commandline -opc)
    set -l current (commandline -ct)
    set -l program $args[1]
    if string match -q -- '~/*' $program
        set program $HOME/(string sub --start 3 -- $program)
    end
    # A name that is no program on the PATH (a function, say) stands for @NAME@.
    if not string match -q -- '*/*' $program; and not command -q -- $program
        set program @NAME@
    end
    set -l results (command $program @REQUEST@ $args[2..-1] $current 2>/dev/null)

    # The last line is ":<directive>", the sum of 1 (the program failed), 2 (no space after
    # the word) and 4 (no file names when nothing matches); 8 and 16 (file-name filters) are
    # not supported. It is one or two digits: the program sends no larger value, and math
    # would round a longer number. An answer without it was cut short, and offers nothing, as
    # a failure does; one with a filter offers none of its lines (fish offers file names).
    if not string match -qr -- '^:[0-9]{1,2}$' "$results[-1]"
        return 0
    end
    set -l directive (string sub --start 2 -- $results[-1])
    set -e results[-1]
    if test (math "bitand($directive, 1)") -ne 0
        return 0
    end
    if test (math "bitand($directive, 24)") -ne 0
        return 1
    end
    set -l nospace (math "bitand($directive, 2)")
    set -l nofiles (math "bitand($directive, 4)")

    # A flag's value typed in the flag's word ("--lang=f"): the candidates are values, each
    # offered after the flag.
    set -l flag (string match -r -- '^-[^=]*=' $current)
    set --global __@VAR@_comp_results "$flag"$results

    # fish would offer file names when no candidate matches, and adds a space after a sole
    # candidate: the candidates that match the word are counted for either.
    if test $nospace -ne 0; or test $nofiles -eq 0
        set -l prefix (string escape --style=regex -- $current)
        set --global __@VAR@_comp_results (string match -r -- "^$prefix.*" $__@VAR@_comp_results)
        set -l count (count $__@VAR@_comp_results)

        if test $count -eq 1; and test $nospace -ne 0
            # fish adds no space after a candidate that ends with one of @=/:., and none
            # when two candidates remain: the second one is the first with a dot after it.
            set -l value (string split --max 1 \t -- $__@VAR@_comp_results[1])[1]
            if not string match -qr -- '[@=/:.,]$' $value
                set --global __@VAR@_comp_results $value $value.
            end
        end

        if test $count -eq 0; and test $nofiles -eq 0
            return 1
        end
    end
    return 0
end

# fish loads a command's completion file on first use: any other file for @NAME@ is loaded
# now, so that its completions are removed below with any defined before.
if type -q "@NAME@"
    complete --do-complete "@NAME@ " >/dev/null 2>&1
end
complete -c @NAME@ -e
complete -c @NAME@ -n '__@VAR@_prepare_completions' -f -a '$__@VAR@_comp_results'
)SCRIPT";

// The PowerShell text reads the directive bits under the same ShellCompDirective names that
// DirectiveText writes, and registers its script block with -Native, the form PowerShell uses for
// external programs. Filled with __completeNoDesc, its lines hold no TAB, so every candidate gets
// the one-space description and, in Complete mode with several candidates, no text in parentheses.
constexpr std::string_view kPowerShell = R"SCRIPT(# powershell completion for @NAME36@ -*- shell-script -*-
#
# For each TAB, PowerShell asks the program (`@NAME@ @REQUEST@ WORD...`) for the candidates of
# the word under the cursor and offers them with their descriptions.

# A candidate with its special characters escaped with backquotes, as PowerShell reads it.
filter __@NAME@_escapeStringWithSpecialChars {
    $_ -replace '\s|#|@|\$|;|,|''|\{|\}|\(|\)|"|`|\||<|>|&','`$&'
}

[scriptblock]${__@VAR@CompleterBlock} = {
    param(
            $WordToComplete,
            $CommandAst,
            $CursorPosition
        )

    # The command line as text.
    $Command = $CommandAst.CommandElements
    $Command = "$Command"

    # The command line up to the cursor, which may stand before its end. The text lacks the
    # line's last space, so it may be shorter than the cursor's position.
    if ($Command.Length -gt $CursorPosition) {
        $Command=$Command.Substring(0,$CursorPosition)
    }

    # The directive bits of the answer's last line.
    $ShellCompDirectiveError=1
    $ShellCompDirectiveNoSpace=2
    $ShellCompDirectiveNoFileComp=4
    $ShellCompDirectiveFilterFileExt=8
    $ShellCompDirectiveFilterDirs=16
    $ShellCompDirectiveKeepOrder=32

    # The request: the program's name, the request command, then the typed words.
    $Program,$Arguments = $Command.Split(" ",2)

    $RequestComp="$Program @REQUEST@ $Arguments"

    # $WordToComplete is wrong when the cursor was moved back: the word under completion is
    # the line's last word up to the cursor.
    if ($WordToComplete -ne "" ) {
        $WordToComplete = $Arguments.Split(" ")[-1]
    }

    # A flag's value typed in the flag's word ("--lang=f"): the value is completed, and the
    # flag put back before each candidate below.
    $IsEqualFlag = ($WordToComplete -Like "--*=*" )
    if ( $IsEqualFlag ) {
        $Flag,$WordToComplete = $WordToComplete.Split("=",2)
    }

    if ( $WordToComplete -eq "" -And ( -Not $IsEqualFlag )) {
        # After a space the word under completion is empty, and the program must get it as
        # an empty argument. Before PowerShell 7.2, and with its legacy argument passing, only
        # `"`" passes an empty argument to a program; "" and '' pass nothing.
        if ($PSVersionTable.PsVersion -lt [version]'7.2.0' -or
            ($PSVersionTable.PsVersion -lt [version]'7.3.0' -and -not [ExperimentalFeature]::IsEnabled("PSNativeCommandArgumentPassing")) -or
            (($PSVersionTable.PsVersion -ge [version]'7.3.0' -or [ExperimentalFeature]::IsEnabled("PSNativeCommandArgumentPassing")) -and
              $PSNativeCommandArgumentPassing -eq 'Legacy')) {
             $RequestComp="$RequestComp" + ' `"`"'
        } else {
             $RequestComp="$RequestComp" + ' ""'
        }
    }

    # The answer's lines, one per element of $Out; standard error is dropped. Invoke-Expression
    # reads the request as PowerShell code, the typed line included: what the line would run
    # on Enter runs here, at every TAB.
    Invoke-Expression -OutVariable out "$RequestComp" 2>&1 | Out-Null

    # The directive, from the last line.
    [int]$Directive = $Out[-1].TrimStart(':')
    if ($Directive -eq "") {
        # No directive line.
        $Directive = 0
    }

    # The candidates: the lines before the directive.
    $Out = $Out | Where-Object { $_ -ne $Out[-1] }

    if (($Directive -band $ShellCompDirectiveError) -ne 0 ) {
        # The program failed: no candidate (PowerShell offers file names when a completer
        # gives none).
        return
    }

    $Longest = 0
    [Array]$Values = $Out | ForEach-Object {
        # A candidate and its description, after a TAB.
        $Name, $Description = $_.Split("`t",2)

        # The longest candidate, to align the descriptions.
        if ($Longest -lt $Name.Length) {
            $Longest = $Name.Length
        }

        # A CompletionResult takes no empty description: one space stands for none.
        if (-Not $Description) {
            $Description = " "
        }
        @{Name="$Name";Description="$Description"}
    }


    $Space = " "
    if (($Directive -band $ShellCompDirectiveNoSpace) -ne 0 ) {
        # No space after the completed word.
        $Space = ""
    }

    if ((($Directive -band $ShellCompDirectiveFilterFileExt) -ne 0 ) -or
       (($Directive -band $ShellCompDirectiveFilterDirs) -ne 0 ))  {

        # The file-name filters are not supported: no candidate (PowerShell offers file
        # names when a completer gives none).
        return
    }

    $Values = $Values | Where-Object {
        # The candidates that begin with the word.
        $_.Name -like "$WordToComplete*"

        # The flag typed with the value goes back before each.
        if ( $IsEqualFlag ) {
            $_.Name = $Flag + "=" + $_.Name
        }
    }

    # Sorted by name, unless the program asks to keep its order.
    if (($Directive -band $ShellCompDirectiveKeepOrder) -eq 0 ) {
        $Values = $Values | Sort-Object -Property Name
    }

    if (($Directive -band $ShellCompDirectiveNoFileComp) -ne 0 ) {

        if ($Values.Length -eq 0) {
            # Nothing matched and file names are not wanted: an empty string (a
            # CompletionResult cannot be empty) keeps PowerShell from offering them.
            ""
            return
        }
    }

    # What TAB does: Complete (as in bash), MenuComplete (as in zsh) or TabCompleteNext (the
    # default on Windows: each TAB puts the next candidate in).
    $Mode = (Get-PSReadLineKeyHandler | Where-Object {$_.Key -eq "Tab" }).Function

    $Values | ForEach-Object {

        # The switch below sets $_ to its own value.
        $comp = $_

        # Each CompletionResult is: the text put in the line, the text listed, the kind of
        # result, and the tooltip (the description).
        switch ($Mode) {

            "Complete" {

                if ($Values.Length -eq 1) {

                    # A sole candidate is put in, with a space after it.
                    [System.Management.Automation.CompletionResult]::new($($comp.Name | __@NAME@_escapeStringWithSpecialChars) + $Space, "$($comp.Name)", 'ParameterValue', "$($comp.Description)")

                } else {
                    # Candidates padded to one width, so that the descriptions line up. The
                    # description is part of the text put in: where candidates share an ID, the
                    # start they have in common, which PowerShell puts in, goes on past the ID
                    # into the descriptions ("42  (Lobby" of "42  (Lobby)" and "42  (Lobby 2)").
                    while($comp.Name.Length -lt $Longest) {
                        $comp.Name = $comp.Name + " "
                    }

                    # The description in parentheses, when there is one.
                    if ($($comp.Description) -eq " " ) {
                        $Description = ""
                    } else {
                        $Description = "  ($($comp.Description))"
                    }

                    [System.Management.Automation.CompletionResult]::new("$($comp.Name)$Description", "$($comp.Name)$Description", 'ParameterValue', "$($comp.Description)")
                }
             }

            "MenuComplete" {
                # Put in with a space after it; the menu shows the description of the
                # highlighted candidate as its tooltip.
                [System.Management.Automation.CompletionResult]::new($($comp.Name | __@NAME@_escapeStringWithSpecialChars) + $Space, "$($comp.Name)", 'ParameterValue', "$($comp.Description)")
            }

            # TabCompleteNext, and any mode not known here.
            Default {
                # No space: the next TAB puts in the next candidate. No description is shown
                # in this mode.
                [System.Management.Automation.CompletionResult]::new($($comp.Name | __@NAME@_escapeStringWithSpecialChars), "$($comp.Name)", 'ParameterValue', "$($comp.Description)")
            }
        }

    }
}

Register-ArgumentCompleter -Native -CommandName '@NAME@' -ScriptBlock ${__@VAR@CompleterBlock}
)SCRIPT";

// The program's name made fit for shell variable names.
std::string VariableName(std::string_view name) {
  // Only '-' and ':' are replaced, each by '_': "my-tool" becomes "my_tool" and "a:b" becomes
  // "a_b"; every other character passes through as it is. The result fills @VAR@, which names the
  // fish function and global and the PowerShell script-block variable.
  std::string out(name);
  for (char& c : out) {
    if (c == '-' || c == ':') c = '_';
  }
  return out;
}

// Copies the script into a new string, replacing the four placeholders in one left-to-right pass;
// each value is appended to the output and never scanned again, so a name that itself contains
// "@NAME@" is not expanded a second time.
std::string Fill(std::string_view script, std::string_view name, std::string_view request) {
  std::string padded(name);
  // Pads to at least 36 characters for the header line: "trovik" (6 characters) gets 30 spaces; a
  // name of 36 or more is kept whole, never cut.
  if (padded.size() < 36) padded.append(36 - padded.size(), ' ');
  // Each placeholder is paired with its text; @NAME@ and @VAR@ give different text only when the
  // name holds '-' or ':'.
  const std::pair<std::string_view, std::string> values[] = {
      {"@NAME36@", padded},
      {"@NAME@", std::string(name)},
      {"@VAR@", VariableName(name)},
      {"@REQUEST@", std::string(request)},
  };
  std::string out;
  // The reserve is only headroom for values longer than their keys; the string still grows as
  // needed when the names are long.
  out.reserve(script.size() + 4096);
  size_t i = 0;
  while (i < script.size()) {
    bool replaced = false;
    // Only an '@' can start a placeholder; any other character goes straight to the copy below.
    if (script[i] == '@') {
      for (const auto& [key, value] : values) {
        // compare takes at most the characters left, so a key that would run past the end of the
        // script simply fails to match. The keys cannot shadow one another: "@NAME@" and
        // "@NAME36@" already differ at their sixth character. On a match the whole key is skipped
        // in the script, so none of its characters is copied.
        if (script.compare(i, key.size(), key) == 0) {
          out += value;
          i += key.size();
          replaced = true;
          break;
        }
      }
    }
    // An '@' that starts no key, as in bash's "$@", zsh's "(@f)" or PowerShell's "@{Name=", is
    // copied as it stands and the scan moves one character on.
    if (!replaced) out += script[i++];
  }
  return out;
}

// Picks the request command for the zsh, fish and PowerShell scripts: "__complete" when
// descriptions are wanted, "__completeNoDesc" otherwise; the bash script always uses the latter.
std::string_view RequestCommand(bool descriptions) {
  return descriptions ? kCompleteCommand : kCompleteNoDescCommand;
}

// --- The per-command functions of the classic bash script ---
//
// _<path>() for each listed command (_<root>_root_command() for the root), path words joined
// with "_": it sets its command's name and the lists that the words after it are walked and
// completed with.

std::string Quoted(std::string_view s) { return text::Quote(s); }

// A command's path as its function's name has it, "_" put before: "trovik_collections_get"
// (a ":" in a name becomes "__").
std::string BashFunctionName(const Command& c) {
  // Each space of the command path becomes '_', then each ':' becomes "__", matching how
  // __@NAME@_handle_command builds the next function's name from last_command and the typed word
  // with ${words[c]//:/__}. The two must agree, or declare -F finds no function and the walk keeps
  // the previous command's lists.
  std::string name = c.CommandPath();
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  // The search resumes just past each inserted "__", so "a:b:c" becomes "a__b__c" in two steps.
  for (size_t pos = name.find(':'); pos != std::string::npos; pos = name.find(':', pos + 2)) {
    name.replace(pos, 1, "__");
  }
  return name;
}

// commands: the sub-command names; command_aliases and aliashash: their other names (bash 4 and
// later, which has associative arrays).
void WriteBashSubCommands(std::string& out, const Command& c) {
  // Both lists are reset in every command function, because the walk calls one function per
  // command word and each must replace what its parent set; a command without listed sub-commands
  // leaves commands empty, so nothing is offered as a sub-command after it.
  out += "    command_aliases=()\n\n";
  out += "    commands=()\n";
  // SortedCommands gives the order of the names; a sub-command that Listed rejects gets neither
  // its name nor its aliases here, so bash neither offers it nor walks into it, and takes the
  // typed word for an argument.
  for (Command* sub : c.SortedCommands()) {
    if (!internal::Access::Listed(*sub)) continue;
    out += "    commands+=(" + Quoted(sub->Name()) + ")\n";
    if (sub->Aliases().empty()) continue;
    // The aliases are sorted in a local vector, so their lines come out in a stable order whatever
    // order the command keeps them in.
    std::vector<std::string> aliases = sub->Aliases();
    std::sort(aliases.begin(), aliases.end());
    // The alias lines are guarded because aliashash is an associative array, which bash before
    // version 4 lacks: __start_@NAME@ declares it with declare -A and ignores the failure. Outside
    // bash, with BASH_VERSION empty, the guard lets them through.
    out += "    if [[ -z \"${BASH_VERSION:-}\" || \"${BASH_VERSINFO[0]:-}\" -gt 3 ]]; then\n";
    for (const std::string& alias : aliases) {
      out += "        command_aliases+=(" + Quoted(alias) + ")\n";
      // aliashash maps each alias to the sub-command's own name; __@NAME@_handle_words puts that
      // name in place of the typed alias, so the function looked up is the one written for the
      // sub-command rather than one named after the alias.
      out += "        aliashash[" + Quoted(alias) + "]=" + Quoted(sub->Name()) + "\n";
    }
    out += "    fi\n";
  }
  out += "\n";
}

// A flag word whose value the program completes.
void WriteFlagHandler(std::string& out, const std::string& word, const Flag& f,
                      const std::string& root_name) {
  // A flag with no completer goes into neither array, so the word after it is completed as an
  // argument or sub-command instead of by the program.
  if (!f.completer()) return;
  // flags_with_completion and flags_completion are parallel arrays: __@NAME@_handle_reply finds
  // the flag's index in the first and calls the function named at the same index in the second, so
  // these two appends must stay paired. The word carries no "=", which lets it match both a
  // "--lang" before a separate value and the "--lang" cut from "--lang=fr".
  out += "    flags_with_completion+=(" + Quoted(word) + ")\n";
  out += "    flags_completion+=(" + Quoted("__" + root_name + "_complete_with_program") + ")\n";
}

// flags: the names offered ("--name=" for one that takes a value); two_word_flags: those whose
// value may be the next word.
void WriteFlag(std::string& out, const Flag& f, const std::string& root_name) {
  // For a value-taking "--lang", flags gets "--lang=" and two_word_flags gets "--lang"; a switch
  // such as "--verbose" gets only "--verbose" in flags. The trailing "=" is what makes
  // handle_reply drop the space after a completed flag name, and two_word_flags is how
  // __@NAME@_handle_flag knows to skip the next word as the value.
  const std::string word = "--" + f.name();
  out += "    flags+=(\"" + word + (f.TakesValue() ? "=" : "") + "\")\n";
  if (f.TakesValue()) out += "    two_word_flags+=(\"" + word + "\")\n";
  WriteFlagHandler(out, word, f, root_name);
}

void WriteShortFlag(std::string& out, const Flag& f, const std::string& root_name) {
  // A value-taking shorthand such as "-l" goes only into two_word_flags and a switch only into
  // flags; flag-name completion offers both arrays, so either way it is listed, and no "-l=" form
  // is written.
  const std::string word = std::string("-") + f.shorthand();
  out += std::string("    ") + (f.TakesValue() ? "two_word_" : "") + "flags+=(\"" + word + "\")\n";
  WriteFlagHandler(out, word, f, root_name);
}

// The command's own flags, then those it inherits; local_nonpersistent_flags: the flags of this
// command alone, after which no sub-command is offered.
void WriteBashFlags(std::string& out, Command& c, const std::string& root_name) {
  // Every list is reset here because the walk runs one function per command word into the same
  // locals of __start_@NAME@, and each command's function must leave only its own flags in them.
  out += "    flags=()\n    two_word_flags=()\n    local_nonpersistent_flags=()\n"
         "    flags_with_completion=()\n    flags_completion=()\n\n";
  // With flag_parsing_disabled set, __@NAME@_handle_reply goes on from a word starting with "-" to
  // argument completion instead of stopping at flag names or a flag's value.
  if (c.spec().disable_flag_parsing) out += "    flag_parsing_disabled=1\n";
  // Own flags come first, each with its long form and, when it has one, its short form; hidden
  // flags are left out of every list.
  for (const Flag* f : c.LocalFlags()) {
    if (f->hidden()) continue;
    WriteFlag(out, *f, root_name);
    if (f->shorthand() != 0) WriteShortFlag(out, *f, root_name);
    // A local non-persistent flag is listed in each form it can be typed in, because
    // __@NAME@_handle_flag compares "--lang" for "--lang fr" but "--lang=" for "--lang=fr"; once
    // any of them is seen, commands is emptied and no sub-command is offered after it.
    if (internal::Access::IsLocalNonPersistent(c, *f)) {
      out += "    local_nonpersistent_flags+=(\"--" + f->name() + "\")\n";
      if (f->TakesValue()) out += "    local_nonpersistent_flags+=(\"--" + f->name() + "=\")\n";
      if (f->shorthand() != 0) {
        out += std::string("    local_nonpersistent_flags+=(\"-") + f->shorthand() + "\")\n";
      }
    }
  }
  // Inherited flags are offered and walked like own ones, but they never rule out sub-commands,
  // since none is added to local_nonpersistent_flags.
  for (const Flag* f : c.InheritedFlags()) {
    if (f->hidden()) continue;
    WriteFlag(out, *f, root_name);
    if (f->shorthand() != 0) WriteShortFlag(out, *f, root_name);
  }
  out += "\n";
}

// must_have_one_flag: the required flags, offered until one is given; has_completion_function:
// the program completes the command's arguments.
void WriteBashRequired(std::string& out, const Command& c) {
  // Only the command's own required flags are listed; must_have_one_flag is offered in place of
  // all other flag names, and in argument position alongside the sub-commands, until
  // __@NAME@_handle_flag sees any one of them and empties the whole list.
  out += "    must_have_one_flag=()\n";
  for (const Flag* f : c.LocalFlags()) {
    if (f->hidden() || !f->required()) continue;
    // A value-taking required flag is listed as "--name=", the form that a typed "--name=value"
    // reduces to in __@NAME@_handle_flag; its shorthand is listed bare.
    out += "    must_have_one_flag+=(\"--" + f->name() + (f->TakesValue() ? "=" : "") + "\")\n";
    if (f->shorthand() != 0) out += std::string("    must_have_one_flag+=(\"-") + f->shorthand() + "\")\n";
  }
  // has_completion_function makes argument position ask the program, through
  // __@NAME@_complete_with_program, before the sub-commands and required flags are added to
  // COMPREPLY.
  if (c.completer()) out += "    has_completion_function=1\n";
}

// The functions of the command and of its listed sub-commands, sub-commands first.
void WriteBashCommand(std::string& out, Command& c, const std::string& root_name) {
  // The recursion writes each listed sub-command's function before its parent's, so the root's
  // function comes last; bash looks the names up only when the walk calls them, so this order does
  // not matter. Unlisted sub-commands, and every command below them, get no function.
  for (Command* sub : c.SortedCommands()) {
    if (!internal::Access::Listed(*sub)) continue;
    WriteBashCommand(out, *sub, root_name);
  }
  // EnsureDefaultFlags runs before any flag list is read, so the flags written are those the
  // command has after that call.
  internal::Access::EnsureDefaultFlags(c);
  const std::string name = BashFunctionName(c);
  // Only the root, having no parent, is named _<name>_root_command: that is the name
  // __@NAME@_handle_command calls for words[0], while last_command is still empty. "trovik" gives
  // _trovik_root_command, and its sub-command "collections" gives _trovik_collections.
  out += c.Parent() == nullptr ? "_" + name + "_root_command()\n{\n" : "_" + name + "()\n{\n";
  // last_command holds the name without the leading "_", the prefix from which the next command's
  // function name is built.
  out += "    last_command=" + Quoted(name) + "\n\n";
  // Sub-commands, then flags, then required flags and the completer mark, each part resetting the
  // arrays it fills.
  WriteBashSubCommands(out, c);
  WriteBashFlags(out, c, root_name);
  WriteBashRequired(out, c);
  out += "}\n\n";
}

}  // namespace

// Unlike the other writers, this one walks the tree and so takes root non-const: BuildAll and
// EnsureHelpCommand run on it first, so the sub-commands and flags listed are those the tree holds
// after these calls.
void WriteBashCompletion(Command& root, std::ostream& out) {
  internal::Access::BuildAll(root);
  internal::Access::EnsureHelpCommand(root);
  const std::string name(root.Name());
  // The bash script always asks with __completeNoDesc: __@NAME@_complete_with_program takes each
  // answer line whole as one candidate, so a TAB and a description would become part of the word
  // put in the line.
  std::string script = Fill(kBashPreamble, name, kCompleteNoDescCommand);
  // The command functions go between the preamble and the postscript, all in one string written
  // out at the end; the preamble's closing comment line heads them.
  WriteBashCommand(script, root, name);
  script += Fill(kBashPostscript, name, kCompleteNoDescCommand);
  out << script;
}

// The zsh, fish and PowerShell scripts take nothing from the tree but the root's name: every TAB
// asks the program, so they stay valid when sub-commands or flags change, while the bash script
// lists them as they were when it was written.
void WriteZshCompletion(const Command& root, std::ostream& out, bool descriptions) {
  out << Fill(kZsh, root.Name(), RequestCommand(descriptions));
}

// As for zsh, descriptions only picks the request command written into the text.
void WriteFishCompletion(const Command& root, std::ostream& out, bool descriptions) {
  out << Fill(kFish, root.Name(), RequestCommand(descriptions));
}

// The name fills @NAME@ in the filter and the registration, and, made fit for variable names,
// @VAR@ in the script-block variable.
void WritePowerShellCompletion(const Command& root, std::ostream& out, bool descriptions) {
  out << Fill(kPowerShell, root.Name(), RequestCommand(descriptions));
}

}  // namespace trovik::cmdline
