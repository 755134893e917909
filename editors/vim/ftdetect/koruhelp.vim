" A help source for koru: a file whose first line is a topic header (a full
" stop and the keyword TOPIC in any case). Plain *.txt files are taken as
" text first, so the header decides over that.
function! s:KoruDetect() abort
  if getline(1) =~? '^[ \x08]*\.[ \x08]*topic\%([A-Za-z0-9_]\)\@!'
    set filetype=koruhelp
  endif
endfunction
autocmd BufNewFile,BufRead *.txt call s:KoruDetect()
autocmd BufNewFile,BufRead * if &filetype ==# '' | call s:KoruDetect() | endif
