// Completion scripts for bash (classic form), zsh, fish and PowerShell.
//
// Every script calls the program back with the hidden request command (complete.h) and reads
// the candidates and the ":<directive>" line. The classic bash script also carries one
// function per command listing its sub-commands and flags, so that bash can walk the typed
// words itself and only asks the program for argument and flag-value candidates.
//
// What the program prints is data, never shell text: a line may hold a cached ID as some
// platform sent it. bash splits the answer into lines and matches each against the typed word
// as text (compgen -W would expand it, running any command it names), and takes the directive
// only when it is a number (arithmetic would evaluate any other text); zsh offers every line
// as a candidate, none as a message, and keeps the backslashes of the descriptions' escapes.
//
// In the texts, @NAME@ is the program's name, @VAR@ the name made fit for variable names,
// @REQUEST@ the request command and @ACTIVE_HELP@ the environment variable that turns the
// program's inline help off (the program never prints any; the scripts set it anyway).
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "cmdline/command.h"
#include "cmdline/internal.h"
#include "text/ascii.h"
#include "text/format.h"

namespace trovik::cmdline {
namespace {

constexpr std::string_view kBashPreamble = R"SCRIPT(
__@NAME@_debug()
{
    if [[ -n ${BASH_COMP_DEBUG_FILE:-} ]]; then
        echo "$*" >> "${BASH_COMP_DEBUG_FILE}"
    fi
}

# Homebrew on Macs have version 1.3 of bash-completion which doesn't include
# _init_completion. This is a very minimal version of that function.
__@NAME@_init_completion()
{
    COMPREPLY=()
    _get_comp_words_by_ref "$@" cur prev words cword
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

__@NAME@_handle_go_custom_completion()
{
    __@NAME@_debug "${FUNCNAME[0]}: cur is ${cur}, words[*] is ${words[*]}, #words[@] is ${#words[@]}"

    local shellCompDirectiveError=1
    local shellCompDirectiveNoSpace=2
    local shellCompDirectiveNoFileComp=4
    local shellCompDirectiveFilterFileExt=8
    local shellCompDirectiveFilterDirs=16

    local out requestComp lastParam lastChar comp directive args
    local -a lines

    # Prepare the command to request completions for the program.
    # Calling ${words[0]} instead of directly @NAME@ allows handling aliases
    args=("${words[@]:1}")
    # Disable ActiveHelp which is not supported for bash completion v1
    requestComp="@ACTIVE_HELP@=0 ${words[0]} @REQUEST@ ${args[*]}"

    lastParam=${words[$((${#words[@]}-1))]}
    lastChar=${lastParam:$((${#lastParam}-1)):1}
    __@NAME@_debug "${FUNCNAME[0]}: lastParam ${lastParam}, lastChar ${lastChar}"

    if [ -z "${cur}" ] && [ "${lastChar}" != "=" ]; then
        # If the last parameter is complete (there is a space following it)
        # We add an extra empty parameter so we can indicate this to the go method.
        __@NAME@_debug "${FUNCNAME[0]}: Adding extra empty parameter"
        requestComp="${requestComp} \"\""
    fi

    __@NAME@_debug "${FUNCNAME[0]}: calling ${requestComp}"
    # Use eval to handle any environment variables and such
    out=$(eval "${requestComp}" 2>/dev/null)

    # Extract the directive integer at the very end of the output following a colon (:)
    directive=${out##*:}
    # Remove the directive
    out=${out%:*}
    if [ "${directive}" = "${out}" ]; then
        # There is not directive specified
        directive=0
    fi
    # A directive is a number; arithmetic would evaluate any other text, so it is no answer.
    case ${directive} in
        '' | *[!0-9]*) directive=$shellCompDirectiveError ;;
    esac
    __@NAME@_debug "${FUNCNAME[0]}: the completion directive is: ${directive}"
    __@NAME@_debug "${FUNCNAME[0]}: the completions are: ${out}"

    if [ $((directive & shellCompDirectiveError)) -ne 0 ]; then
        # Error code.  No completion.
        __@NAME@_debug "${FUNCNAME[0]}: received error from custom completion go code"
        return
    else
        if [ $((directive & shellCompDirectiveNoSpace)) -ne 0 ]; then
            if [[ $(type -t compopt) = "builtin" ]]; then
                __@NAME@_debug "${FUNCNAME[0]}: activating no space"
                compopt -o nospace
            fi
        fi
        if [ $((directive & shellCompDirectiveNoFileComp)) -ne 0 ]; then
            if [[ $(type -t compopt) = "builtin" ]]; then
                __@NAME@_debug "${FUNCNAME[0]}: activating no file completion"
                compopt +o default
            fi
        fi
    fi

    if [ $((directive & shellCompDirectiveFilterFileExt)) -ne 0 ]; then
        # File extension filtering: one extension per line, handed to _filedir as one
        # argument, "ext1|ext2".
        local fullFilter= filter
        __@NAME@_split_lines "${out}"
        for filter in "${lines[@]}"; do
            fullFilter+="${fullFilter:+|}$filter"
        done

        __@NAME@_debug "File filtering command: _filedir $fullFilter"
        _filedir "$fullFilter"
    elif [ $((directive & shellCompDirectiveFilterDirs)) -ne 0 ]; then
        # File completion for directories only
        local subdir
        # Use printf to strip any trailing newline
        subdir=$(printf "%s" "${out}")
        if [ -n "$subdir" ]; then
            __@NAME@_debug "Listing directories in $subdir"
            __@NAME@_handle_subdirs_in_dir_flag "$subdir"
        else
            __@NAME@_debug "Listing directories in ."
            _filedir -d
        fi
    else
        # One candidate per line: a candidate holding spaces stays one candidate. Each is
        # matched against the typed word as text (compgen -W would expand it, running what it
        # names), and offered as it is.
        __@NAME@_split_lines "${out}"
        if [[ -z ${cur} ]]; then
            COMPREPLY+=("${lines[@]}")
        else
            for comp in "${lines[@]}"; do
                [[ ${comp} == "${cur}"* ]] && COMPREPLY+=("${comp}")
            done
        fi
    fi
}

__@NAME@_handle_reply()
{
    __@NAME@_debug "${FUNCNAME[0]}"
    local comp
    case $cur in
        -*)
            if [[ $(type -t compopt) = "builtin" ]]; then
                compopt -o nospace
            fi
            local allflags
            if [ ${#must_have_one_flag[@]} -ne 0 ]; then
                allflags=("${must_have_one_flag[@]}")
            else
                allflags=("${flags[*]} ${two_word_flags[*]}")
            fi
            while IFS='' read -r comp; do
                COMPREPLY+=("$comp")
            done < <(compgen -W "${allflags[*]}" -- "$cur")
            if [[ $(type -t compopt) = "builtin" ]]; then
                [[ "${COMPREPLY[0]}" == *= ]] || compopt +o nospace
            fi

            # complete after --flag=abc
            if [[ $cur == *=* ]]; then
                if [[ $(type -t compopt) = "builtin" ]]; then
                    compopt +o nospace
                fi

                local index flag
                flag="${cur%%=*}"
                __@NAME@_index_of_word "${flag}" "${flags_with_completion[@]}"
                COMPREPLY=()
                if [[ ${index} -ge 0 ]]; then
                    PREFIX=""
                    cur="${cur#*=}"
                    ${flags_completion[${index}]}
                    if [ -n "${ZSH_VERSION:-}" ]; then
                        # zsh completion needs --flag= prefix
                        eval "COMPREPLY=( \"\${COMPREPLY[@]/#/${flag}=}\" )"
                    fi
                fi
            fi

            if [[ -z "${flag_parsing_disabled}" ]]; then
                # If flag parsing is enabled, we have completed the flags and can return.
                # If flag parsing is disabled, we may not know all (or any) of the flags, so we fallthrough
                # to possibly call handle_go_custom_completion.
                return 0;
            fi
            ;;
    esac

    # check if we are handling a flag with special work handling
    local index
    __@NAME@_index_of_word "${prev}" "${flags_with_completion[@]}"
    if [[ ${index} -ge 0 ]]; then
        ${flags_completion[${index}]}
        return
    fi

    # we are parsing a flag value, so don't suggest commands or flags
    if [[ ${cur} != "${words[cword]}" ]]; then
        return
    fi

    local completions
    completions=("${commands[@]}")
    if [[ ${#must_have_one_noun[@]} -ne 0 ]]; then
        completions+=("${must_have_one_noun[@]}")
    elif [[ -n "${has_completion_function}" ]]; then
        # if a go completion function is provided, defer to that function
        __@NAME@_handle_go_custom_completion
    fi
    if [[ ${#must_have_one_flag[@]} -ne 0 ]]; then
        completions+=("${must_have_one_flag[@]}")
    fi
    while IFS='' read -r comp; do
        COMPREPLY+=("$comp")
    done < <(compgen -W "${completions[*]}" -- "$cur")

    if [[ ${#COMPREPLY[@]} -eq 0 && ${#noun_aliases[@]} -gt 0 && ${#must_have_one_noun[@]} -ne 0 ]]; then
        while IFS='' read -r comp; do
            COMPREPLY+=("$comp")
        done < <(compgen -W "${noun_aliases[*]}" -- "$cur")
    fi

    if [[ ${#COMPREPLY[@]} -eq 0 ]]; then
        if declare -F __@NAME@_custom_func >/dev/null; then
            # try command name qualified custom func
            __@NAME@_custom_func
        else
            # otherwise fall back to unqualified for compatibility
            declare -F __custom_func >/dev/null && __custom_func
        fi
    fi

    # available in bash-completion >= 2, not always present on macOS
    if declare -F __ltrim_colon_completions >/dev/null; then
        __ltrim_colon_completions "$cur"
    fi

    # If there is only 1 completion and it is a flag with an = it will be completed
    # but we don't want a space after the =
    if [[ "${#COMPREPLY[@]}" -eq "1" ]] && [[ $(type -t compopt) = "builtin" ]] && [[ "${COMPREPLY[0]}" == --*= ]]; then
       compopt -o nospace
    fi
}

# The arguments should be in the form "ext1|ext2|extn"
__@NAME@_handle_filename_extension_flag()
{
    local ext="$1"
    _filedir "@(${ext})"
}

__@NAME@_handle_subdirs_in_dir_flag()
{
    local dir="$1"
    pushd "${dir}" >/dev/null 2>&1 && _filedir -d && popd >/dev/null 2>&1 || return
}

__@NAME@_handle_flag()
{
    __@NAME@_debug "${FUNCNAME[0]}: c is $c words[c] is ${words[c]}"

    # if a command required a flag, and we found it, unset must_have_one_flag()
    local flagname=${words[c]}
    local flagvalue=""
    # if the word contained an =
    if [[ ${words[c]} == *"="* ]]; then
        flagvalue=${flagname#*=} # take in as flagvalue after the =
        flagname=${flagname%%=*} # strip everything after the =
        flagname="${flagname}=" # but put the = back
    fi
    __@NAME@_debug "${FUNCNAME[0]}: looking for ${flagname}"
    if __@NAME@_contains_word "${flagname}" "${must_have_one_flag[@]}"; then
        must_have_one_flag=()
    fi

    # if you set a flag which only applies to this command, don't show subcommands
    if __@NAME@_contains_word "${flagname}" "${local_nonpersistent_flags[@]}"; then
      commands=()
    fi

    # keep flag value with flagname as flaghash
    # flaghash variable is an associative array which is only supported in bash > 3.
    if [[ -z "${BASH_VERSION:-}" || "${BASH_VERSINFO[0]:-}" -gt 3 ]]; then
        if [ -n "${flagvalue}" ] ; then
            flaghash[${flagname}]=${flagvalue}
        elif [ -n "${words[ $((c+1)) ]}" ] ; then
            flaghash[${flagname}]=${words[ $((c+1)) ]}
        else
            flaghash[${flagname}]="true" # pad "true" for bool flag
        fi
    fi

    # skip the argument to a two word flag
    if [[ ${words[c]} != *"="* ]] && __@NAME@_contains_word "${words[c]}" "${two_word_flags[@]}"; then
        __@NAME@_debug "${FUNCNAME[0]}: found a flag ${words[c]}, skip the next argument"
        c=$((c+1))
        # if we are looking for a flags value, don't show commands
        if [[ $c -eq $cword ]]; then
            commands=()
        fi
    fi

    c=$((c+1))

}

__@NAME@_handle_noun()
{
    __@NAME@_debug "${FUNCNAME[0]}: c is $c words[c] is ${words[c]}"

    if __@NAME@_contains_word "${words[c]}" "${must_have_one_noun[@]}"; then
        must_have_one_noun=()
    elif __@NAME@_contains_word "${words[c]}" "${noun_aliases[@]}"; then
        must_have_one_noun=()
    fi

    nouns+=("${words[c]}")
    c=$((c+1))
}

__@NAME@_handle_command()
{
    __@NAME@_debug "${FUNCNAME[0]}: c is $c words[c] is ${words[c]}"

    local next_command
    if [[ -n ${last_command} ]]; then
        next_command="_${last_command}_${words[c]//:/__}"
    else
        if [[ $c -eq 0 ]]; then
            next_command="_@NAME@_root_command"
        else
            next_command="_${words[c]//:/__}"
        fi
    fi
    c=$((c+1))
    __@NAME@_debug "${FUNCNAME[0]}: looking for ${next_command}"
    declare -F "$next_command" >/dev/null && $next_command
}

__@NAME@_handle_word()
{
    if [[ $c -ge $cword ]]; then
        __@NAME@_handle_reply
        return
    fi
    __@NAME@_debug "${FUNCNAME[0]}: c is $c words[c] is ${words[c]}"
    if [[ "${words[c]}" == -* ]]; then
        __@NAME@_handle_flag
    elif __@NAME@_contains_word "${words[c]}" "${commands[@]}"; then
        __@NAME@_handle_command
    elif [[ $c -eq 0 ]]; then
        __@NAME@_handle_command
    elif __@NAME@_contains_word "${words[c]}" "${command_aliases[@]}"; then
        # aliashash variable is an associative array which is only supported in bash > 3.
        if [[ -z "${BASH_VERSION:-}" || "${BASH_VERSINFO[0]:-}" -gt 3 ]]; then
            words[c]=${aliashash[${words[c]}]}
            __@NAME@_handle_command
        else
            __@NAME@_handle_noun
        fi
    else
        __@NAME@_handle_noun
    fi
    __@NAME@_handle_word
}

)SCRIPT";

constexpr std::string_view kBashPostscript = R"SCRIPT({
    local cur prev words cword split
    declare -A flaghash 2>/dev/null || :
    declare -A aliashash 2>/dev/null || :
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -s || return
    else
        __@NAME@_init_completion -n "=" || return
    fi

    local c=0
    local flag_parsing_disabled=
    local flags=()
    local two_word_flags=()
    local local_nonpersistent_flags=()
    local flags_with_completion=()
    local flags_completion=()
    local commands=("@NAME@")
    local command_aliases=()
    local must_have_one_flag=()
    local must_have_one_noun=()
    local has_completion_function=""
    local last_command=""
    local nouns=()
    local noun_aliases=()

    __@NAME@_handle_word
}

if [[ $(type -t compopt) = "builtin" ]]; then
    complete -o default -F __start_@NAME@ @NAME@
else
    complete -o default -o nospace -F __start_@NAME@ @NAME@
fi

# ex: ts=4 sw=4 et filetype=sh
)SCRIPT";

constexpr std::string_view kZsh = R"SCRIPT(#compdef @NAME@
compdef _@NAME@ @NAME@

# zsh completion for @NAME36@ -*- shell-script -*-

__@NAME@_debug()
{
    local file="$BASH_COMP_DEBUG_FILE"
    if [[ -n ${file} ]]; then
        echo "$*" >> "${file}"
    fi
}

_@NAME@()
{
    local shellCompDirectiveError=1
    local shellCompDirectiveNoSpace=2
    local shellCompDirectiveNoFileComp=4
    local shellCompDirectiveFilterFileExt=8
    local shellCompDirectiveFilterDirs=16
    local shellCompDirectiveKeepOrder=32

    local lastParam lastChar flagPrefix requestComp out directive noSpace keepOrder
    local -a completions

    __@NAME@_debug "\n========= starting completion logic =========="
    __@NAME@_debug "CURRENT: ${CURRENT}, words[*]: ${words[*]}"

    # The user could have moved the cursor backwards on the command-line.
    # We need to trigger completion from the $CURRENT location, so we need
    # to truncate the command-line ($words) up to the $CURRENT location.
    # (We cannot use $CURSOR as its value does not work when a command is an alias.)
    words=("${=words[1,CURRENT]}")
    __@NAME@_debug "Truncated words[*]: ${words[*]},"

    lastParam=${words[-1]}
    lastChar=${lastParam[-1]}
    __@NAME@_debug "lastParam: ${lastParam}, lastChar: ${lastChar}"

    # For zsh, when completing a flag with an = (e.g., @NAME@ -n=<TAB>)
    # completions must be prefixed with the flag
    setopt local_options BASH_REMATCH
    if [[ "${lastParam}" =~ '-.*=' ]]; then
        # We are dealing with a flag with an =
        flagPrefix="-P ${BASH_REMATCH}"
    fi

    # Prepare the command to obtain completions
    requestComp="${words[1]} @REQUEST@ ${words[2,-1]}"
    if [ "${lastChar}" = "" ]; then
        # If the last parameter is complete (there is a space following it)
        # We add an extra empty parameter so we can indicate this to the go completion code.
        __@NAME@_debug "Adding extra empty parameter"
        requestComp="${requestComp} \"\""
    fi

    __@NAME@_debug "About to call: eval ${requestComp}"

    # Use eval to handle any environment variables and such
    out=$(eval ${requestComp} 2>/dev/null)
    __@NAME@_debug "completion output: ${out}"

    # Extract the directive integer following a : from the last line. Expansions only, here
    # and below: a TAB may bring thousands of lines, and reading them one by one (read takes
    # a pipe a byte at a time) or starting a process per line costs seconds.
    local lastLine=${out##*$'\n'}
    __@NAME@_debug "last line: ${lastLine}"

    if [ "${lastLine[1]}" = : ]; then
        directive=${lastLine[2,-1]}
        # Remove the directive including the : and the newline
        local suffix
        (( suffix=${#lastLine}+2))
        out=${out[1,-$suffix]}
    else
        # There is no directive specified.  Leave $out as is.
        __@NAME@_debug "No directive found.  Setting do default"
        directive=0
    fi

    __@NAME@_debug "directive: ${directive}"
    __@NAME@_debug "completions: ${out}"
    __@NAME@_debug "flagPrefix: ${flagPrefix}"

    if [ $((directive & shellCompDirectiveError)) -ne 0 ]; then
        __@NAME@_debug "Completion received error. Ignoring completions."
        return
    fi

    # Every non-empty line is a candidate (the program prints no inline help, so no line is
    # shown as a message). A description is preceded by a TAB; _describe wants a : instead and
    # takes a backslash for an escape: each backslash is doubled (a description's "\x1b" keeps
    # its own), then each : of the line escaped, then the TAB made a :.
    local -a lines
    lines=("${(@f)out}")
    completions=("${(@)${(@)${(@)${(@)lines:#}//\\/\\\\}//:/\\:}//$'\t'/:}")
    __@NAME@_debug "Adding ${#completions} completions"

    if [ $((directive & shellCompDirectiveNoSpace)) -ne 0 ]; then
        __@NAME@_debug "Activating nospace."
        noSpace="-S ''"
    fi

    if [ $((directive & shellCompDirectiveKeepOrder)) -ne 0 ]; then
        __@NAME@_debug "Activating keep order."
        keepOrder="-V"
    fi

    if [ $((directive & shellCompDirectiveFilterFileExt)) -ne 0 ]; then
        # File extension filtering
        local filteringCmd
        filteringCmd='_files'
        for filter in ${completions[@]}; do
            if [ ${filter[1]} != '*' ]; then
                # zsh requires a glob pattern to do file filtering
                filter="\*.$filter"
            fi
            filteringCmd+=" -g $filter"
        done
        filteringCmd+=" ${flagPrefix}"

        __@NAME@_debug "File filtering command: $filteringCmd"
        _arguments '*:filename:'"$filteringCmd"
    elif [ $((directive & shellCompDirectiveFilterDirs)) -ne 0 ]; then
        # File completion for directories only
        local subdir
        subdir="${completions[1]}"
        if [ -n "$subdir" ]; then
            __@NAME@_debug "Listing directories in $subdir"
            pushd "${subdir}" >/dev/null 2>&1
        else
            __@NAME@_debug "Listing directories in ."
        fi

        local result
        _arguments '*:dirname:_files -/'" ${flagPrefix}"
        result=$?
        if [ -n "$subdir" ]; then
            popd >/dev/null 2>&1
        fi
        return $result
    else
        __@NAME@_debug "Calling _describe"
        if eval _describe $keepOrder "completions" completions $flagPrefix $noSpace; then
            __@NAME@_debug "_describe found some completions"

            # Return the success of having called _describe
            return 0
        else
            __@NAME@_debug "_describe did not find completions."
            __@NAME@_debug "Checking if we should do file completion."
            if [ $((directive & shellCompDirectiveNoFileComp)) -ne 0 ]; then
                __@NAME@_debug "deactivating file completion"

                # We must return an error code here to let zsh know that there were no
                # completions found by _describe; this is what will trigger other
                # matching algorithms to attempt to find completions.
                # For example zsh can match letters in the middle of words.
                return 1
            else
                # Perform file completion
                __@NAME@_debug "Activating file completion"

                # We must return the result of this command, so it must be the
                # last command, or else we must store its result to return it.
                _arguments '*:filename:_files'" ${flagPrefix}"
            fi
        fi
    fi
}

# don't run the completion function when being source-ed or eval-ed
if [ "$funcstack[1]" = "_@NAME@" ]; then
    _@NAME@
fi
)SCRIPT";

constexpr std::string_view kFish = R"SCRIPT(# fish completion for @NAME36@ -*- shell-script -*-

function __@VAR@_debug
    set -l file "$BASH_COMP_DEBUG_FILE"
    if test -n "$file"
        echo "$argv" >> $file
    end
end

function __@VAR@_perform_completion
    __@VAR@_debug "Starting __@VAR@_perform_completion"

    # Extract all args except the last one
    set -l args (commandline -opc)
    # Extract the last arg and escape it in case it is a space
    set -l lastArg (string escape -- (commandline -ct))

    __@VAR@_debug "args: $args"
    __@VAR@_debug "last arg: $lastArg"

    # Disable ActiveHelp which is not supported for fish shell
    set -l requestComp "@ACTIVE_HELP@=0 $args[1] @REQUEST@ $args[2..-1] $lastArg"

    __@VAR@_debug "Calling $requestComp"
    set -l results (eval $requestComp 2> /dev/null)

    # Some programs may output extra empty lines after the directive.
    # Let's ignore them or else it will break completion.
    # Ref: https://github.com/spf13/cobra/issues/1279
    for line in $results[-1..1]
        if test (string trim -- $line) = ""
            # Found an empty line, remove it
            set results $results[1..-2]
        else
            # Found non-empty line, we have our proper output
            break
        end
    end

    set -l comps $results[1..-2]
    set -l directiveLine $results[-1]

    # For Fish, when completing a flag with an = (e.g., <program> -n=<TAB>)
    # completions must be prefixed with the flag
    set -l flagPrefix (string match -r -- '-.*=' "$lastArg")

    __@VAR@_debug "Comps: $comps"
    __@VAR@_debug "DirectiveLine: $directiveLine"
    __@VAR@_debug "flagPrefix: $flagPrefix"

    for comp in $comps
        printf "%s%s\n" "$flagPrefix" "$comp"
    end

    printf "%s\n" "$directiveLine"
end

# this function limits calls to __@VAR@_perform_completion, by caching the result behind $__@VAR@_perform_completion_once_result
function __@VAR@_perform_completion_once
    __@VAR@_debug "Starting __@VAR@_perform_completion_once"

    if test -n "$__@VAR@_perform_completion_once_result"
        __@VAR@_debug "Seems like a valid result already exists, skipping __@VAR@_perform_completion"
        return 0
    end

    set --global __@VAR@_perform_completion_once_result (__@VAR@_perform_completion)
    if test -z "$__@VAR@_perform_completion_once_result"
        __@VAR@_debug "No completions, probably due to a failure"
        return 1
    end

    __@VAR@_debug "Performed completions and set __@VAR@_perform_completion_once_result"
    return 0
end

# this function is used to clear the $__@VAR@_perform_completion_once_result variable after completions are run
function __@VAR@_clear_perform_completion_once_result
    __@VAR@_debug ""
    __@VAR@_debug "========= clearing previously set __@VAR@_perform_completion_once_result variable =========="
    set --erase __@VAR@_perform_completion_once_result
    __@VAR@_debug "Successfully erased the variable __@VAR@_perform_completion_once_result"
end

function __@VAR@_requires_order_preservation
    __@VAR@_debug ""
    __@VAR@_debug "========= checking if order preservation is required =========="

    __@VAR@_perform_completion_once
    if test -z "$__@VAR@_perform_completion_once_result"
        __@VAR@_debug "Error determining if order preservation is required"
        return 1
    end

    set -l directive (string sub --start 2 $__@VAR@_perform_completion_once_result[-1])
    __@VAR@_debug "Directive is: $directive"

    set -l shellCompDirectiveKeepOrder 32
    set -l keeporder (math (math --scale 0 $directive / $shellCompDirectiveKeepOrder) % 2)
    __@VAR@_debug "Keeporder is: $keeporder"

    if test $keeporder -ne 0
        __@VAR@_debug "This does require order preservation"
        return 0
    end

    __@VAR@_debug "This doesn't require order preservation"
    return 1
end


# This function does two things:
# - Obtain the completions and store them in the global __@VAR@_comp_results
# - Return false if file completion should be performed
function __@VAR@_prepare_completions
    __@VAR@_debug ""
    __@VAR@_debug "========= starting completion logic =========="

    # Start fresh
    set --erase __@VAR@_comp_results

    __@VAR@_perform_completion_once
    __@VAR@_debug "Completion results: $__@VAR@_perform_completion_once_result"

    if test -z "$__@VAR@_perform_completion_once_result"
        __@VAR@_debug "No completion, probably due to a failure"
        # Might as well do file completion, in case it helps
        return 1
    end

    set -l directive (string sub --start 2 $__@VAR@_perform_completion_once_result[-1])
    set --global __@VAR@_comp_results $__@VAR@_perform_completion_once_result[1..-2]

    __@VAR@_debug "Completions are: $__@VAR@_comp_results"
    __@VAR@_debug "Directive is: $directive"

    set -l shellCompDirectiveError 1
    set -l shellCompDirectiveNoSpace 2
    set -l shellCompDirectiveNoFileComp 4
    set -l shellCompDirectiveFilterFileExt 8
    set -l shellCompDirectiveFilterDirs 16

    if test -z "$directive"
        set directive 0
    end

    set -l compErr (math (math --scale 0 $directive / $shellCompDirectiveError) % 2)
    if test $compErr -eq 1
        __@VAR@_debug "Received error directive: aborting."
        # Might as well do file completion, in case it helps
        return 1
    end

    set -l filefilter (math (math --scale 0 $directive / $shellCompDirectiveFilterFileExt) % 2)
    set -l dirfilter (math (math --scale 0 $directive / $shellCompDirectiveFilterDirs) % 2)
    if test $filefilter -eq 1; or test $dirfilter -eq 1
        __@VAR@_debug "File extension filtering or directory filtering not supported"
        # Do full file completion instead
        return 1
    end

    set -l nospace (math (math --scale 0 $directive / $shellCompDirectiveNoSpace) % 2)
    set -l nofiles (math (math --scale 0 $directive / $shellCompDirectiveNoFileComp) % 2)

    __@VAR@_debug "nospace: $nospace, nofiles: $nofiles"

    # If we want to prevent a space, or if file completion is NOT disabled,
    # we need to count the number of valid completions.
    # To do so, we will filter on prefix as the completions we have received
    # may not already be filtered so as to allow fish to match on different
    # criteria than the prefix.
    if test $nospace -ne 0; or test $nofiles -eq 0
        set -l prefix (commandline -t | string escape --style=regex)
        __@VAR@_debug "prefix: $prefix"

        set -l completions (string match -r -- "^$prefix.*" $__@VAR@_comp_results)
        set --global __@VAR@_comp_results $completions
        __@VAR@_debug "Filtered completions are: $__@VAR@_comp_results"

        # Important not to quote the variable for count to work
        set -l numComps (count $__@VAR@_comp_results)
        __@VAR@_debug "numComps: $numComps"

        if test $numComps -eq 1; and test $nospace -ne 0
            # We must first split on \t to get rid of the descriptions to be
            # able to check what the actual completion will be.
            # We don't need descriptions anyway since there is only a single
            # real completion which the shell will expand immediately.
            set -l split (string split --max 1 \t $__@VAR@_comp_results[1])

            # Fish won't add a space if the completion ends with any
            # of the following characters: @=/:.,
            set -l lastChar (string sub -s -1 -- $split)
            if not string match -r -q "[@=/:.,]" -- "$lastChar"
                # In other cases, to support the "nospace" directive we trick the shell
                # by outputting an extra, longer completion.
                __@VAR@_debug "Adding second completion to perform nospace directive"
                set --global __@VAR@_comp_results $split[1] $split[1].
                __@VAR@_debug "Completions are now: $__@VAR@_comp_results"
            end
        end

        if test $numComps -eq 0; and test $nofiles -eq 0
            # To be consistent with bash and zsh, we only trigger file
            # completion when there are no other completions
            __@VAR@_debug "Requesting file completion"
            return 1
        end
    end

    return 0
end

# Since Fish completions are only loaded once the user triggers them, we trigger them ourselves
# so we can properly delete any completions provided by another script.
# Only do this if the program can be found, or else fish may print some errors; besides,
# the existing completions will only be loaded if the program can be found.
if type -q "@NAME@"
    # The space after the program name is essential to trigger completion for the program
    # and not completion of the program name itself.
    # Also, we use '> /dev/null 2>&1' since '&>' is not supported in older versions of fish.
    complete --do-complete "@NAME@ " > /dev/null 2>&1
end

# Remove any pre-existing completions for the program since we will be handling all of them.
complete -c @NAME@ -e

# this will get called after the two calls below and clear the $__@VAR@_perform_completion_once_result global
complete -c @NAME@ -n '__@VAR@_clear_perform_completion_once_result'
# The call to __@VAR@_prepare_completions will setup __@VAR@_comp_results
# which provides the program's completion choices.
# If this doesn't require order preservation, we don't use the -k flag
complete -c @NAME@ -n 'not __@VAR@_requires_order_preservation && __@VAR@_prepare_completions' -f -a '$__@VAR@_comp_results'
# otherwise we use the -k flag
complete -k -c @NAME@ -n '__@VAR@_requires_order_preservation && __@VAR@_prepare_completions' -f -a '$__@VAR@_comp_results'
)SCRIPT";

constexpr std::string_view kPowerShell = R"SCRIPT(# powershell completion for @NAME36@ -*- shell-script -*-

function __@NAME@_debug {
    if ($env:BASH_COMP_DEBUG_FILE) {
        "$args" | Out-File -Append -FilePath "$env:BASH_COMP_DEBUG_FILE"
    }
}

filter __@NAME@_escapeStringWithSpecialChars {
    $_ -replace '\s|#|@|\$|;|,|''|\{|\}|\(|\)|"|`|\||<|>|&','`$&'
}

[scriptblock]${__@VAR@CompleterBlock} = {
    param(
            $WordToComplete,
            $CommandAst,
            $CursorPosition
        )

    # Get the current command line and convert into a string
    $Command = $CommandAst.CommandElements
    $Command = "$Command"

    __@NAME@_debug ""
    __@NAME@_debug "========= starting completion logic =========="
    __@NAME@_debug "WordToComplete: $WordToComplete Command: $Command CursorPosition: $CursorPosition"

    # The user could have moved the cursor backwards on the command-line.
    # We need to trigger completion from the $CursorPosition location, so we need
    # to truncate the command-line ($Command) up to the $CursorPosition location.
    # Make sure the $Command is longer then the $CursorPosition before we truncate.
    # This happens because the $Command does not include the last space.
    if ($Command.Length -gt $CursorPosition) {
        $Command=$Command.Substring(0,$CursorPosition)
    }
    __@NAME@_debug "Truncated command: $Command"

    $ShellCompDirectiveError=1
    $ShellCompDirectiveNoSpace=2
    $ShellCompDirectiveNoFileComp=4
    $ShellCompDirectiveFilterFileExt=8
    $ShellCompDirectiveFilterDirs=16
    $ShellCompDirectiveKeepOrder=32

    # Prepare the command to request completions for the program.
    # Split the command at the first space to separate the program and arguments.
    $Program,$Arguments = $Command.Split(" ",2)

    $RequestComp="$Program @REQUEST@ $Arguments"
    __@NAME@_debug "RequestComp: $RequestComp"

    # we cannot use $WordToComplete because it
    # has the wrong values if the cursor was moved
    # so use the last argument
    if ($WordToComplete -ne "" ) {
        $WordToComplete = $Arguments.Split(" ")[-1]
    }
    __@NAME@_debug "New WordToComplete: $WordToComplete"


    # Check for flag with equal sign
    $IsEqualFlag = ($WordToComplete -Like "--*=*" )
    if ( $IsEqualFlag ) {
        __@NAME@_debug "Completing equal sign flag"
        # Remove the flag part
        $Flag,$WordToComplete = $WordToComplete.Split("=",2)
    }

    if ( $WordToComplete -eq "" -And ( -Not $IsEqualFlag )) {
        # If the last parameter is complete (there is a space following it)
        # We add an extra empty parameter so we can indicate this to the go method.
        __@NAME@_debug "Adding extra empty parameter"
        # PowerShell 7.2+ changed the way how the arguments are passed to executables,
        # so for pre-7.2 or when Legacy argument passing is enabled we need to use
        # "`"" to pass an empty argument, a "" or '' does not work!!!
        if ($PSVersionTable.PsVersion -lt [version]'7.2.0' -or
            ($PSVersionTable.PsVersion -lt [version]'7.3.0' -and -not [ExperimentalFeature]::IsEnabled("PSNativeCommandArgumentPassing")) -or
            (($PSVersionTable.PsVersion -ge [version]'7.3.0' -or [ExperimentalFeature]::IsEnabled("PSNativeCommandArgumentPassing")) -and
              $PSNativeCommandArgumentPassing -eq 'Legacy')) {
             $RequestComp="$RequestComp" + ' `"`"'
        } else {
             $RequestComp="$RequestComp" + ' ""'
        }
    }

    __@NAME@_debug "Calling $RequestComp"
    # First disable ActiveHelp which is not supported for Powershell
    ${env:@ACTIVE_HELP@}=0

    #call the command store the output in $out and redirect stderr and stdout to null
    # $Out is an array contains each line per element
    Invoke-Expression -OutVariable out "$RequestComp" 2>&1 | Out-Null

    # get directive from last line
    [int]$Directive = $Out[-1].TrimStart(':')
    if ($Directive -eq "") {
        # There is no directive specified
        $Directive = 0
    }
    __@NAME@_debug "The completion directive is: $Directive"

    # remove directive (last element) from out
    $Out = $Out | Where-Object { $_ -ne $Out[-1] }
    __@NAME@_debug "The completions are: $Out"

    if (($Directive -band $ShellCompDirectiveError) -ne 0 ) {
        # Error code.  No completion.
        __@NAME@_debug "Received error from custom completion go code"
        return
    }

    $Longest = 0
    [Array]$Values = $Out | ForEach-Object {
        #Split the output in name and description
        $Name, $Description = $_.Split("`t",2)
        __@NAME@_debug "Name: $Name Description: $Description"

        # Look for the longest completion so that we can format things nicely
        if ($Longest -lt $Name.Length) {
            $Longest = $Name.Length
        }

        # Set the description to a one space string if there is none set.
        # This is needed because the CompletionResult does not accept an empty string as argument
        if (-Not $Description) {
            $Description = " "
        }
        @{Name="$Name";Description="$Description"}
    }


    $Space = " "
    if (($Directive -band $ShellCompDirectiveNoSpace) -ne 0 ) {
        # remove the space here
        __@NAME@_debug "ShellCompDirectiveNoSpace is called"
        $Space = ""
    }

    if ((($Directive -band $ShellCompDirectiveFilterFileExt) -ne 0 ) -or
       (($Directive -band $ShellCompDirectiveFilterDirs) -ne 0 ))  {
        __@NAME@_debug "ShellCompDirectiveFilterFileExt ShellCompDirectiveFilterDirs are not supported"

        # return here to prevent the completion of the extensions
        return
    }

    $Values = $Values | Where-Object {
        # filter the result
        $_.Name -like "$WordToComplete*"

        # Join the flag back if we have an equal sign flag
        if ( $IsEqualFlag ) {
            __@NAME@_debug "Join the equal sign flag back to the completion value"
            $_.Name = $Flag + "=" + $_.Name
        }
    }

    # we sort the values in ascending order by name if keep order isn't passed
    if (($Directive -band $ShellCompDirectiveKeepOrder) -eq 0 ) {
        $Values = $Values | Sort-Object -Property Name
    }

    if (($Directive -band $ShellCompDirectiveNoFileComp) -ne 0 ) {
        __@NAME@_debug "ShellCompDirectiveNoFileComp is called"

        if ($Values.Length -eq 0) {
            # Just print an empty string here so the
            # shell does not start to complete paths.
            # We cannot use CompletionResult here because
            # it does not accept an empty string as argument.
            ""
            return
        }
    }

    # Get the current mode
    $Mode = (Get-PSReadLineKeyHandler | Where-Object {$_.Key -eq "Tab" }).Function
    __@NAME@_debug "Mode: $Mode"

    $Values | ForEach-Object {

        # store temporary because switch will overwrite $_
        $comp = $_

        # PowerShell supports three different completion modes
        # - TabCompleteNext (default windows style - on each key press the next option is displayed)
        # - Complete (works like bash)
        # - MenuComplete (works like zsh)
        # You set the mode with Set-PSReadLineKeyHandler -Key Tab -Function <mode>

        # CompletionResult Arguments:
        # 1) CompletionText text to be used as the auto completion result
        # 2) ListItemText   text to be displayed in the suggestion list
        # 3) ResultType     type of completion result
        # 4) ToolTip        text for the tooltip with details about the object

        switch ($Mode) {

            # bash like
            "Complete" {

                if ($Values.Length -eq 1) {
                    __@NAME@_debug "Only one completion left"

                    # insert space after value
                    [System.Management.Automation.CompletionResult]::new($($comp.Name | __@NAME@_escapeStringWithSpecialChars) + $Space, "$($comp.Name)", 'ParameterValue', "$($comp.Description)")

                } else {
                    # Add the proper number of spaces to align the descriptions
                    while($comp.Name.Length -lt $Longest) {
                        $comp.Name = $comp.Name + " "
                    }

                    # Check for empty description and only add parentheses if needed
                    if ($($comp.Description) -eq " " ) {
                        $Description = ""
                    } else {
                        $Description = "  ($($comp.Description))"
                    }

                    [System.Management.Automation.CompletionResult]::new("$($comp.Name)$Description", "$($comp.Name)$Description", 'ParameterValue', "$($comp.Description)")
                }
             }

            # zsh like
            "MenuComplete" {
                # insert space after value
                # MenuComplete will automatically show the ToolTip of
                # the highlighted value at the bottom of the suggestions.
                [System.Management.Automation.CompletionResult]::new($($comp.Name | __@NAME@_escapeStringWithSpecialChars) + $Space, "$($comp.Name)", 'ParameterValue', "$($comp.Description)")
            }

            # TabCompleteNext and in case we get something unknown
            Default {
                # Like MenuComplete but we don't want to add a space here because
                # the user need to press space anyway to get the completion.
                # Description will not be shown because that's not possible with TabCompleteNext
                [System.Management.Automation.CompletionResult]::new($($comp.Name | __@NAME@_escapeStringWithSpecialChars), "$($comp.Name)", 'ParameterValue', "$($comp.Description)")
            }
        }

    }
}

Register-ArgumentCompleter -Native -CommandName '@NAME@' -ScriptBlock ${__@VAR@CompleterBlock}
)SCRIPT";

// The program's name made fit for shell variable names.
std::string VariableName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '-' || c == ':') c = '_';
  }
  return out;
}

// "TROVIK_ACTIVE_HELP" for "trovik".
std::string ActiveHelpVariable(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    out += alnum ? text::AsciiUpper(c) : '_';
  }
  return out + "_ACTIVE_HELP";
}

std::string Fill(std::string_view script, std::string_view name, std::string_view request) {
  std::string padded(name);
  if (padded.size() < 36) padded.append(36 - padded.size(), ' ');
  const std::pair<std::string_view, std::string> values[] = {
      {"@NAME36@", padded},
      {"@NAME@", std::string(name)},
      {"@VAR@", VariableName(name)},
      {"@REQUEST@", std::string(request)},
      {"@ACTIVE_HELP@", ActiveHelpVariable(name)},
  };
  std::string out;
  out.reserve(script.size() + 4096);
  size_t i = 0;
  while (i < script.size()) {
    bool replaced = false;
    if (script[i] == '@') {
      for (const auto& [key, value] : values) {
        if (script.compare(i, key.size(), key) == 0) {
          out += value;
          i += key.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += script[i++];
  }
  return out;
}

std::string_view RequestCommand(bool descriptions) {
  return descriptions ? kCompleteCommand : kCompleteNoDescCommand;
}

// --- The per-command functions of the classic bash script ---

std::string Quoted(std::string_view s) { return text::Quote(s); }

void WriteFlagHandler(std::string& out, const std::string& word, const Flag& f,
                      const std::string& root_name) {
  if (!f.completer()) return;
  out += "    flags_with_completion+=(" + Quoted(word) + ")\n";
  out += "    flags_completion+=(" + Quoted("__" + root_name + "_handle_go_custom_completion") + ")\n";
}

void WriteFlag(std::string& out, const Flag& f, const std::string& root_name) {
  const std::string word = "--" + f.name();
  out += "    flags+=(\"" + word + (f.TakesValue() ? "=" : "") + "\")\n";
  if (f.TakesValue()) out += "    two_word_flags+=(\"" + word + "\")\n";
  WriteFlagHandler(out, word, f, root_name);
}

void WriteShortFlag(std::string& out, const Flag& f, const std::string& root_name) {
  const std::string word = std::string("-") + f.shorthand();
  out += std::string("    ") + (f.TakesValue() ? "two_word_" : "") + "flags+=(\"" + word + "\")\n";
  WriteFlagHandler(out, word, f, root_name);
}

void WriteBashCommand(std::string& out, Command& c, const std::string& root_name) {
  for (Command* sub : c.SortedCommands()) {
    if (!internal::Access::Listed(*sub)) continue;
    WriteBashCommand(out, *sub, root_name);
  }
  internal::Access::EnsureDefaultFlags(c);
  std::string name = c.CommandPath();
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  for (size_t pos = name.find(':'); pos != std::string::npos; pos = name.find(':', pos + 2)) {
    name.replace(pos, 1, "__");
  }
  out += c.Parent() == nullptr ? "_" + name + "_root_command()\n{\n" : "_" + name + "()\n{\n";
  out += "    last_command=" + Quoted(name) + "\n\n";
  out += "    command_aliases=()\n\n";

  out += "    commands=()\n";
  for (Command* sub : c.SortedCommands()) {
    if (!internal::Access::Listed(*sub)) continue;
    out += "    commands+=(" + Quoted(sub->Name()) + ")\n";
    if (sub->Aliases().empty()) continue;
    std::vector<std::string> aliases = sub->Aliases();
    std::sort(aliases.begin(), aliases.end());
    out += "    if [[ -z \"${BASH_VERSION:-}\" || \"${BASH_VERSINFO[0]:-}\" -gt 3 ]]; then\n";
    for (const std::string& alias : aliases) {
      out += "        command_aliases+=(" + Quoted(alias) + ")\n";
      out += "        aliashash[" + Quoted(alias) + "]=" + Quoted(sub->Name()) + "\n";
    }
    out += "    fi\n";
  }
  out += "\n";

  out += "    flags=()\n    two_word_flags=()\n    local_nonpersistent_flags=()\n"
         "    flags_with_completion=()\n    flags_completion=()\n\n";
  if (c.spec().disable_flag_parsing) out += "    flag_parsing_disabled=1\n";
  for (const Flag* f : c.LocalFlags()) {
    if (f->hidden()) continue;
    WriteFlag(out, *f, root_name);
    if (f->shorthand() != 0) WriteShortFlag(out, *f, root_name);
    if (internal::Access::IsLocalNonPersistent(c, *f)) {
      out += "    local_nonpersistent_flags+=(\"--" + f->name() + "\")\n";
      if (f->TakesValue()) out += "    local_nonpersistent_flags+=(\"--" + f->name() + "=\")\n";
      if (f->shorthand() != 0) {
        out += std::string("    local_nonpersistent_flags+=(\"-") + f->shorthand() + "\")\n";
      }
    }
  }
  for (const Flag* f : c.InheritedFlags()) {
    if (f->hidden()) continue;
    WriteFlag(out, *f, root_name);
    if (f->shorthand() != 0) WriteShortFlag(out, *f, root_name);
  }
  out += "\n";

  out += "    must_have_one_flag=()\n";
  for (const Flag* f : c.LocalFlags()) {
    if (f->hidden() || !f->required()) continue;
    out += "    must_have_one_flag+=(\"--" + f->name() + (f->TakesValue() ? "=" : "") + "\")\n";
    if (f->shorthand() != 0) out += std::string("    must_have_one_flag+=(\"-") + f->shorthand() + "\")\n";
  }
  out += "    must_have_one_noun=()\n";
  if (c.completer()) out += "    has_completion_function=1\n";
  out += "    noun_aliases=()\n";
  out += "}\n\n";
}

}  // namespace

void WriteBashCompletion(Command& root, std::ostream& out) {
  internal::Access::BuildAll(root);
  internal::Access::EnsureHelpCommand(root);
  const std::string name(root.Name());
  std::string padded = name;
  if (padded.size() < 36) padded.append(36 - padded.size(), ' ');
  std::string script = "# bash completion for " + padded + " -*- shell-script -*-\n";
  script += Fill(kBashPreamble, name, kCompleteNoDescCommand);
  WriteBashCommand(script, root, name);
  script += "__start_" + name + "()\n";
  script += Fill(kBashPostscript, name, kCompleteNoDescCommand);
  out << script;
}

void WriteZshCompletion(const Command& root, std::ostream& out, bool descriptions) {
  out << Fill(kZsh, root.Name(), RequestCommand(descriptions));
}

void WriteFishCompletion(const Command& root, std::ostream& out, bool descriptions) {
  out << Fill(kFish, root.Name(), RequestCommand(descriptions));
}

void WritePowerShellCompletion(const Command& root, std::ostream& out, bool descriptions) {
  out << Fill(kPowerShell, root.Name(), RequestCommand(descriptions));
}

}  // namespace trovik::cmdline
