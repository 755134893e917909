# bash completion for koru, koru-view, koru-decompile and koru-lsp. It needs
# nothing but bash; installed once under each program's name, it completes
# all four.

# words and cword: COMP_WORDS with "--name=value" in one word again, which
# bash splits at "=".
_koru_join() {
  words=() cword=0
  local i n=-1 glue=""
  for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
    local word=${COMP_WORDS[i]}
    if [ -n "$glue" ] || { [ "$word" = = ] && [[ ${words[n]} == -* ]]; }; then
      words[n]+=$word
      glue=""
      [ "$word" = = ] && glue=1
    else
      n=$((n + 1))
      words[n]=$word
      glue=""
    fi
    [ "$i" -eq "$COMP_CWORD" ] && cword=$n
  done
}

_koru_reply() {
  mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
}

# The values of "--name=VALUE" for the word being completed.
_koru_values() {
  local cur=$1
  _koru_reply "$2" "${cur#*=}"
  # Where bash does not break words at "=", the reply is the whole word.
  if [[ $COMP_WORDBREAKS != *=* ]]; then
    COMPREPLY=("${COMPREPLY[@]/#/${cur%%=*}=}")
  fi
}

# "--name=value" being completed: the value, as after "--name". Where bash
# does not break words at "=", the reply would replace the whole word, so
# there it is left alone.
_koru_split_attached() {
  if [ -z "$ended" ] && [[ $cur == --?*=* && $COMP_WORDBREAKS == *=* ]]; then
    prev=${cur%%=*}
    cur=${cur#*=}
  fi
}

# Files whose names end in the extension, in either case, and folders to go
# on through.
_koru_files() {
  local cur=$1 extension=$2 pattern="" i letter
  for ((i = 0; i < ${#extension}; i++)); do
    letter=${extension:i:1}
    pattern+="[${letter,,}${letter^^}]"
  done
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -X "!*.$pattern" -- "$cur"
                           compgen -d -- "$cur")
}

# koru [options] SOURCE [HELP [SYMBOLS]]: options only before the first
# name, their values after "=".
_koru() {
  local words cword i names=-1
  _koru_join
  local cur=${words[cword]}
  COMPREPLY=()
  for ((i = 1; i < cword; i++)); do
    if [ "${words[i]}" = -- ]; then
      names=$((cword - i - 1))
      break
    fi
    if [[ ${words[i]} != -?* ]]; then
      names=$((cword - i))
      break
    fi
  done
  if [ "$names" -lt 0 ]; then
    case $cur in
      --symbol-form=*) _koru_values "$cur" "const c"; return ;;
      --diagnostics=*) _koru_values "$cur" "classic gnu json sarif"; return ;;
      -*)
        _koru_reply "-h --help --version -f --force -q --quiet -n --check
                     --error-limit= --symbol-form= --diagnostics= --" "$cur"
        [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
        return ;;
    esac
    names=0
  fi
  case $names in
    0) _koru_files "$cur" txt ;;
    1) _koru_files "$cur" hlp ;;
    2) _koru_files "$cur" h ;;
  esac
}

_koru_view() {
  local words cword i word ended="" file="" symbols="" mode="" names=0
  _koru_join
  local cur=${words[cword]} prev=${words[cword - 1]}
  COMPREPLY=()
  for ((i = 1; i < cword; i++)); do
    word=${words[i]}
    if [ -z "$ended" ] && [[ $word == -?* ]]; then
      case $word in
        --) ended=1 ;;
        --print | --dump | --check) mode=$word ;;
        --html | --html=*) mode=--html ;;
        --symbols=*) symbols=${word#*=} ;;
        --symbols) symbols=${words[i + 1]} ;;
      esac
      case $word in
        --html | --title | --lang | --color | --width | -c | --context | --symbols | \
          --encoding | --max-pages)
          i=$((i + 1)) ;;
      esac
      continue
    fi
    [ "$names" -eq 0 ] && file=$word
    names=$((names + 1))
  done
  _koru_split_attached
  if [ -z "$ended" ]; then
    case $prev in
      --html)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return ;;
      --symbols) _koru_files "$cur" h; return ;;
      --encoding)
        local encodings="utf-8 cp437 cp850 cp852 cp866 cp1250 cp1251 cp1252 iso-8859-1 iso-8859-2 iso-8859-15 koi8-r"
        _koru_reply "$encodings" "$cur"
        return ;;
      --color) _koru_reply "auto always never" "$cur"; return ;;
      --title | --lang | --width | -c | --context | --max-pages) return ;;
    esac
    if [[ $cur == -* ]]; then
      _koru_reply "--print --dump --check --html --title --lang --color --force
                   --max-pages -h --help --version --json --strict --plain
                   --all --width -c --context --symbols --encoding --watch
                   --" "$cur"
      return
    fi
  fi
  if [ "$names" -eq 0 ]; then
    _koru_files "$cur" hlp
  elif [ "$mode" = --check ] || [ "$mode" = --html ]; then
    [ "$names" -eq 1 ] && _koru_files "$cur" h
  elif [ "$mode" != --dump ]; then
    # The topic names, from the symbol file the viewer itself would read.
    _koru_reply "$("${words[0]}" --complete-names \
                   ${symbols:+--symbols "${symbols/#\~/$HOME}"} \
                   -- "${file/#\~/$HOME}" 2>/dev/null)" \
                "$cur"
  fi
}

_koru_decompile() {
  local words cword i word ended="" names=0
  _koru_join
  local cur=${words[cword]} prev=${words[cword - 1]}
  COMPREPLY=()
  for ((i = 1; i < cword; i++)); do
    word=${words[i]}
    if [ -z "$ended" ] && [[ $word == -?* ]]; then
      case $word in
        --) ended=1 ;;
        -o | --output) i=$((i + 1)) ;;
      esac
      continue
    fi
    names=$((names + 1))
  done
  _koru_split_attached
  if [ -z "$ended" ]; then
    case $prev in
      -o | --output) _koru_files "$cur" txt; return ;;
    esac
    if [[ $cur == -* ]]; then
      _koru_reply "-o --output -f --force -h --help --version --" "$cur"
      return
    fi
  fi
  case $names in
    0) _koru_files "$cur" hlp ;;
    1) _koru_files "$cur" h ;;
  esac
}

_koru_lsp() {
  COMPREPLY=()
  [[ ${COMP_WORDS[COMP_CWORD]} == -* ]] &&
    _koru_reply "--stdio --help --version" "${COMP_WORDS[COMP_CWORD]}"
}

complete -F _koru koru
complete -F _koru_view koru-view
complete -F _koru_decompile koru-decompile
complete -F _koru_lsp koru-lsp
