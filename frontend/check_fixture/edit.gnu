edit.txt:2:33: warning: Unresolved forward reference "Setings"
edit.txt:15:8: note: did you mean "Settings"? (defined here)
edit.txt:4:31: warning: Reference to "Index" shows no text
edit.txt:21:13: error: Expected numeric
edit.txt:27:17: error: Redefinition of Search
edit.txt:24:8: note: first defined here
edit.txt:37:12: error: Unterminated topic reference.
edit.txt:38:16: warning: Unresolved forward reference "play"
edit.txt:43:8: note: did you mean "Play"? (defined here)
3 errors, 3 warnings
