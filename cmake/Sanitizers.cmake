# MELVORA_SANITIZE: a comma-separated list handed to -fsanitize (for example "address,undefined"),
# applied to every target so that the tests run the code exactly as it is built.
set(MELVORA_SANITIZE "" CACHE STRING "Sanitizers for every target, as given to -fsanitize")

# Sanitized builds are for the tests: -Og with line tables (enough for the reports' file:line)
# compiles JUCE and a batch of test files about twice as fast as -O1, and -O1 about three times
# faster than RelWithDebInfo's -O2 -g under the sanitizers.
# The signal-processing libraries keep their own -O3, so the tests run the arithmetic as shipped.
if(MELVORA_SANITIZE)
  add_compile_options(-fsanitize=${MELVORA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all -Og -g1)
  add_link_options(-fsanitize=${MELVORA_SANITIZE})
endif()
