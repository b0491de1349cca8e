# Writes the desktop entry from its template when installing: @APP_ID@ becomes the application id
# and @EXEC@ the installed executable, quoted as the desktop-entry format says: in double quotes,
# with " ` $ \ escaped by a backslash and % doubled; the key-file layer then doubles every
# backslash once more.
#   BRINDLOW_DESKTOP_TEMPLATE, BRINDLOW_DESKTOP_ENTRY, BRINDLOW_APP_ID, BRINDLOW_EXECUTABLE
set(exec "${BRINDLOW_EXECUTABLE}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "\$" "\\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")

file(READ "${BRINDLOW_DESKTOP_TEMPLATE}" entry)
string(REPLACE "@APP_ID@" "${BRINDLOW_APP_ID}" entry "${entry}")
string(REPLACE "@EXEC@" "\"${exec}\"" entry "${entry}")
file(WRITE "${BRINDLOW_DESKTOP_ENTRY}" "${entry}")
