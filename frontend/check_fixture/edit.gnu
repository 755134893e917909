edit.txt:2:33: warning: Unresolved forward reference "Setings"
edit.txt:21:13: error: Expected numeric
edit.txt:27:17: error: Redefinition of Search
edit.txt:24:8: note: first defined here
edit.txt:37:12: error: Unterminated topic reference.
edit.txt:38:16: warning: Unresolved forward reference "play"
3 errors, 2 warnings
