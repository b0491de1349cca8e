# Warnings for every target of ours; third-party headers come in as SYSTEM includes.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
                    -Wimplicit-fallthrough -Wnull-dereference)
if(BRINDLOW_WERROR)
  add_compile_options(-Werror)
endif()
# The portable core is held to stricter rules than the GTK adapters, whose GLib macros cast freely.
set(BRINDLOW_CORE_WARNINGS -Wconversion -Wsign-conversion -Wold-style-cast)
