# The warnings every target of the project's own compiles with, written once. The test command turns
# them into errors (MELVORA_WERROR), so a new warning stops the suite instead of scrolling past.
option(MELVORA_WERROR "Treat the project's own warnings as errors" OFF)

add_library(melvora_warnings INTERFACE)
target_compile_options(melvora_warnings INTERFACE -Wall -Wextra $<$<BOOL:${MELVORA_WERROR}>:-Werror>)

# Code without JUCE can also be held to the standard language alone.
add_library(melvora_warnings_pedantic INTERFACE)
target_compile_options(melvora_warnings_pedantic INTERFACE -Wpedantic)
target_link_libraries(melvora_warnings_pedantic INTERFACE melvora_warnings)
