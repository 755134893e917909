# fish completion for koru, koru-view, koru-decompile and koru-lsp; installed
# once under each program's name, it completes all four.

# The names before the word being completed, options and their values left
# out, from the program's name on.
function __koru_names
    set -l words (commandline -opc)
    set -l valued $argv
    set -l skip 0
    set -l ended 0
    for word in $words[2..-1]
        if test $skip -eq 1
            set skip 0
        else if test $ended -eq 0; and test "$word" = --
            set ended 1
        else if test $ended -eq 0; and string match -q -- '-?*' $word
            contains -- $word $valued; and set skip 1
        else
            echo $word
        end
    end
end

# Files whose names end in the extension, in either case, and folders.
function __koru_suffix
    set -l token (commandline -ct)
    for file in $token*
        if test -d $file
            echo $file/
        else if string match -q -i -- "*.$argv[1]" $file
            echo $file
        end
    end
end

# The same for the name at position $argv[1] (from 0) of a program whose
# options that take a value follow.
function __koru_files_at
    set -l names (__koru_names $argv[3..-1])
    test (count $names) -eq $argv[1]; and __koru_suffix $argv[2]
end

function __koru_view_topics
    set -l names (__koru_names --html --title --lang --color --width -c --context --symbols --encoding --max-pages)
    set -q names[1]; or return
    set -l words (commandline -opc)
    contains -- --dump $words; and return
    set -l symbols
    set -l i (contains -i -- --symbols $words)
    and set symbols --symbols $words[(math $i + 1)]
    $words[1] --complete-names $symbols -- $names[1] 2>/dev/null
end

complete -c koru -f
# Options stand only before the first name.
function __koru_before_names
    set -l names (__koru_names)
    test (count $names) -eq 0
end
set -l before_names __koru_before_names
complete -c koru -n $before_names -s h -l help -d 'Show the usage text and the options'
complete -c koru -n $before_names -l version -d 'Show the version'
complete -c koru -n $before_names -s f -l force -d 'Replace existing output files without asking'
complete -c koru -n $before_names -s q -l quiet -d 'Leave out the banner'
complete -c koru -n $before_names -s n -l check -d 'Report every problem and write nothing'
complete -c koru -n $before_names -l error-limit -x -d 'The errors after which a check stops'
complete -c koru -n $before_names -l symbol-form -x -a 'const c' -d 'The form of the symbol file'
complete -c koru -n $before_names -l diagnostics -x -a 'classic gnu json sarif' -d 'The form of the messages'
complete -c koru -a '(__koru_files_at 0 txt)'
complete -c koru -a '(__koru_files_at 1 hlp)'
complete -c koru -a '(__koru_files_at 2 h)'

set -l view_valued --html --title --lang --color --width -c --context --symbols --encoding --max-pages
complete -c koru-view -f
complete -c koru-view -l print -d 'Lay topics out as plain text'
complete -c koru-view -l dump -d "Show the file's structure"
complete -c koru-view -l check -d 'Validate the file and report every problem'
complete -c koru-view -l html -x -a '(__fish_complete_directories)' -d 'Write the help as a static web site'
complete -c koru-view -l title -x -d "The site's title"
complete -c koru-view -l lang -x -d 'The language of the text'
complete -c koru-view -l color -x -a 'auto always never' -d 'Colours in the viewer'
complete -c koru-view -l force -d 'Replace the site folder even when koru-view did not write it'
complete -c koru-view -l max-pages -x -d 'Past this many topics no index entry reaches, list them on one page'
complete -c koru-view -s h -l help -d 'Show the usage text'
complete -c koru-view -l version -d 'Show the version'
complete -c koru-view -l json -d 'JSON instead of text'
complete -c koru-view -l strict -d 'Warnings count as problems'
complete -c koru-view -l plain -d 'No brackets around cross references'
complete -c koru-view -l all -d 'Every topic, in file order'
complete -c koru-view -l width -x -d 'The width to lay out at'
complete -c koru-view -s c -l context -x -d 'The topic of a context number'
complete -c koru-view -l symbols -x -a '(__koru_suffix h)' -d 'The symbol file to take names from'
complete -c koru-view -l encoding -x -a 'utf-8 cp437 cp850 cp852 cp866 cp1250 cp1251 cp1252 iso-8859-1 iso-8859-2 iso-8859-15 koi8-r' -d 'How text bytes are shown'
complete -c koru-view -l watch -d 'Compile a help source and show it again whenever it is saved'
complete -c koru-view -a "(__koru_files_at 0 hlp $view_valued)"
complete -c koru-view -n '__fish_seen_argument -l check -l html' -a "(__koru_files_at 1 h $view_valued)"
complete -c koru-view -n 'not __fish_seen_argument -l check -l html' -a '(__koru_view_topics)'

set -l decompile_valued -o --output
complete -c koru-decompile -f
complete -c koru-decompile -s o -l output -x -a '(__koru_suffix txt)' -d 'Write the source to a file'
complete -c koru-decompile -s f -l force -d 'Replace the source file when it exists'
complete -c koru-decompile -s h -l help -d 'Show the usage text'
complete -c koru-decompile -l version -d 'Show the version'
complete -c koru-decompile -a "(__koru_files_at 0 hlp $decompile_valued)"
complete -c koru-decompile -a "(__koru_files_at 1 h $decompile_valued)"

complete -c koru-lsp -f
complete -c koru-lsp -l stdio -d 'Speak on standard input and output'
complete -c koru-lsp -l help -d 'Show the usage text'
complete -c koru-lsp -l version -d 'Show the version'
