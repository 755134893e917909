" Vim syntax file
" Language: koru help source
" Topic headers with their names and context numbers, cross references
" ({text} and {text:target}), doubled braces, fixed lines, and header lines
" the compiler refuses.

if exists('b:current_syntax')
  finish
endif

" A line beginning with a full stop is always a header; only a topic
" header is a good one.
syntax match koruhelpBadHeader /^\..*$/
syntax match koruhelpHeader /^\.[ \x08]*\ctopic\%([A-Za-z0-9_]\)\@!.*$/
      \ contains=koruhelpHeaderStart,koruhelpNames
syntax match koruhelpHeaderStart /^\.[ \x08]*\ctopic/ contained
syntax match koruhelpNames /\%(\ctopic\)\@<=[ \x08]*\%([A-Za-z0-9_]\+\|[^ \x08A-Za-z0-9_]\)\%([ \x08]*=[ \x08]*[0-9]*\)\=\%([ \x08]*,[ \x08]*\%([A-Za-z0-9_]\+\|[^ \x08A-Za-z0-9_]\)\%([ \x08]*=[ \x08]*[0-9]*\)\=\)*/
      \ contained contains=koruhelpName,koruhelpNumber,koruhelpComma
syntax match koruhelpName /[A-Za-z0-9_]\+\|[^ \x08,=]/ contained
syntax match koruhelpNumber /=[ \x08]*[0-9]*/ contained
syntax match koruhelpComma /,/ contained

" A line that begins with a blank belongs to a fixed paragraph.
syntax match koruhelpFixed /^ .*$/ contains=koruhelpReference,koruhelpBrace,koruhelpOpen

" Two opening braces stand for one; the character after them starts no
" reference.
syntax match koruhelpOpen /{[^}]*$/
syntax match koruhelpReference /{[^}]*}/ contains=koruhelpTarget
syntax match koruhelpTarget /:[^}]*/ contained
syntax match koruhelpBrace /{{{\=/

highlight default link koruhelpHeader Comment
highlight default link koruhelpHeaderStart Statement
highlight default link koruhelpName Identifier
highlight default link koruhelpNumber Number
highlight default link koruhelpComma Delimiter
highlight default link koruhelpBadHeader Error
highlight default link koruhelpFixed PreProc
highlight default link koruhelpReference Underlined
highlight default link koruhelpTarget Label
highlight default link koruhelpBrace SpecialChar
highlight default link koruhelpOpen Error

let b:current_syntax = 'koruhelp'
