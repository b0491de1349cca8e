# Writes, when installing, the two files that start the installed executable, from their templates:
# the desktop entry and the D-Bus service file. @APP_ID@ becomes the application id and @EXEC@ the
# executable, which is known only then (cmake --install may be given another prefix).
#   BRINDLOW_DESKTOP_TEMPLATE, BRINDLOW_DESKTOP_ENTRY, BRINDLOW_SERVICE_TEMPLATE, BRINDLOW_SERVICE_FILE,
#   BRINDLOW_APP_ID, BRINDLOW_EXECUTABLE
#
# The desktop entry names the command by its name where the executable is in a folder on every
# PATH, so an entry copied elsewhere (an autostart entry, a launcher's favourite) outlives a move;
# elsewhere (make install to ~/.local) by its path, quoted as the desktop-entry format says: in
# double quotes, with " ` $ \ escaped by a backslash and % doubled; the key-file layer then
# doubles every backslash once more.
get_filename_component(folder "${BRINDLOW_EXECUTABLE}" DIRECTORY)
if(folder STREQUAL "/usr/bin" OR folder STREQUAL "/usr/local/bin")
  get_filename_component(entry_exec "${BRINDLOW_EXECUTABLE}" NAME)
else()
  set(entry_exec "${BRINDLOW_EXECUTABLE}")
  string(REPLACE "\\" "\\\\" entry_exec "${entry_exec}")
  string(REPLACE "\"" "\\\"" entry_exec "${entry_exec}")
  string(REPLACE "`" "\\`" entry_exec "${entry_exec}")
  string(REPLACE "\$" "\\\$" entry_exec "${entry_exec}")
  string(REPLACE "%" "%%" entry_exec "${entry_exec}")
  string(REPLACE "\\" "\\\\" entry_exec "${entry_exec}")
  set(entry_exec "\"${entry_exec}\"")
endif()

# The bus starts the service by its absolute path; the bus reads the line as a shell would, so a
# path with anything but plain characters goes in single quotes.
set(service_exec "${BRINDLOW_EXECUTABLE}")
if(NOT service_exec MATCHES "^[A-Za-z0-9_./+-]+$")
  string(REPLACE "'" "'\\''" service_exec "${service_exec}")
  set(service_exec "'${service_exec}'")
endif()

foreach(kind IN ITEMS DESKTOP SERVICE)
  if(kind STREQUAL "DESKTOP")
    set(exec "${entry_exec}")
    set(template "${BRINDLOW_DESKTOP_TEMPLATE}")
    set(written "${BRINDLOW_DESKTOP_ENTRY}")
  else()
    set(exec "${service_exec}")
    set(template "${BRINDLOW_SERVICE_TEMPLATE}")
    set(written "${BRINDLOW_SERVICE_FILE}")
  endif()
  file(READ "${template}" text)
  string(REPLACE "@APP_ID@" "${BRINDLOW_APP_ID}" text "${text}")
  string(REPLACE "@EXEC@" "${exec}" text "${text}")
  file(WRITE "${written}" "${text}")
endforeach()
