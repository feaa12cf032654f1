# `cmake --graphviz=libraries.dot <build>` draws the project's own libraries and how they link:
# JUCE's module targets, system libraries, executables and tests are left out.
set(GRAPHVIZ_EXECUTABLES FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^juce_" "^juce::" "_DEPS$" "^melvora_test_support$" "^Melvora_VST3$")
