# Run at install time: installs a program's desktop entry with its Exec naming the
# installed program by its whole path, so that a file manager starts it from any prefix,
# whether or not the prefix's bin is on PATH. Given: qta_entry_source (the entry as kept
# in the sources, "Exec=<program> %f"), qta_entry_program and qta_entry_staged (where
# the entry is written before it is installed).
set(program "${CMAKE_INSTALL_PREFIX}/bin/${qta_entry_program}")
# Exec quoted as file managers read desktop entries, for a prefix with blanks or other
# characters: the argument in double quotes, backslash, quote, backquote and dollar sign
# escaped for the quoting and again for the string; a percent sign is doubled anywhere.
if(NOT program MATCHES "^[A-Za-z0-9_./+-]+$")
  string(REPLACE "\\" "\\\\\\\\" program "${program}")
  string(REPLACE "\"" "\\\\\"" program "${program}")
  string(REPLACE "`" "\\\\`" program "${program}")
  string(REPLACE "$" "\\\\$" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "%" "%%" program "${program}")
file(READ "${qta_entry_source}" entry)
string(FIND "${entry}" "\nExec=${qta_entry_program} " at)
if(at LESS 0)
  message(FATAL_ERROR "${qta_entry_source} has no line Exec=${qta_entry_program} ...")
endif()
string(REPLACE "\nExec=${qta_entry_program} " "\nExec=${program} " entry "${entry}")
file(WRITE "${qta_entry_staged}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${qta_entry_staged}")
