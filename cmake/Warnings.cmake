# GCC 12 reports false null dereferences inside libstdc++ at -O2, so -Wnull-dereference stays off.
# One target carries the project's warning flags and sanitizer settings; every target links it.
add_library(quarnel_options INTERFACE)
target_compile_options(quarnel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Wunused -Woverloaded-virtual -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough)
if(QUARNEL_WERROR)
  target_compile_options(quarnel_options INTERFACE -Werror)
endif()
if(QUARNEL_SANITIZE)
  target_compile_options(quarnel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(quarnel_options INTERFACE -fsanitize=address,undefined)
endif()
