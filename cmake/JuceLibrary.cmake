# melvora_juce: JUCE's modules, compiled once per build configuration. The plug-in's shared code, the
# framework, the hosting tools and the tests all link this one library, so that every one of them
# runs the JUCE the plug-in runs, and a build compiles JUCE once instead of once per consumer.
# Only the plug-in client code stays in the plug-in's targets: it needs the plug-in's own definitions.
#
# JUCE modules are interface libraries that carry their own .cpp files: linked PRIVATE they are
# compiled here, exactly once, and the static library hands them on to its consumers as link
# dependencies only. Their headers and definitions are therefore re-exported INTERFACE, so that every
# consumer reads JUCE exactly as it was compiled. juce_audio_processors brings, through its own
# dependencies, juce_gui_extra down to juce_core.
set(melvora_juce_modules juce_core juce_events juce_audio_processors juce_audio_formats)

add_library(melvora_juce STATIC)
# juce_core and juce_gui_basics from patched copies (cmake/JucePatchedModules.cmake): every String that
# juce_String.cpp makes from bytes holds valid UTF-8, and no X request of JUCE's about a window that may
# be gone sends its error to the host's X error handler.
include(${CMAKE_CURRENT_LIST_DIR}/JucePatchedModules.cmake)
melvora_use_patched_juce_core()
melvora_use_patched_juce_gui_basics()
# Debian's JUCE links the system libpng and libjpeg instead of its bundled copies (juce_graphics).
target_link_libraries(melvora_juce PRIVATE ${melvora_juce_modules} juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

foreach(module IN LISTS melvora_juce_modules)
  # Transitive: each expression covers the module's whole dependency closure.
  target_include_directories(melvora_juce INTERFACE $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(melvora_juce INTERFACE $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

# One set of settings for the plug-in and its hosts alike (a JUCE header must be read everywhere as
# it was compiled):
# - no web browser or curl, no VST2 identity;
# - no nested modal loops: they are unsafe inside a host's run loop, so the hosting tools step the
#   message loop themselves (tools/host/MessageLoop.h);
# - VST3 hosting on, for the tools and tests that load the built bundle; the plug-in's wrapper then
#   takes the VST3 SDK's definitions from here instead of compiling its own;
# - WAV only among the codecs.
target_compile_definitions(melvora_juce PUBLIC
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_MODAL_LOOPS_PERMITTED=0
  JUCE_PLUGINHOST_VST3=1
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0)

# As JUCE builds a plug-in's shared code: nothing of JUCE is exported from the plug-in's module.
set_target_properties(melvora_juce PROPERTIES
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN TRUE)

# JUCE's own sources are third-party code: UndefinedBehaviorSanitizer instrumentation doubles their
# compile time (juce_gui_basics alone: about 140 s with AddressSanitizer, 270 s with both, g++ 12),
# so they keep AddressSanitizer (or ThreadSanitizer) only; the project's code keeps every check.
# Source properties hold only in the directory that sets them: call this in each directory whose
# targets compile JUCE sources (here, and where the plug-in's targets compile its client code).
function(melvora_juce_sources_keep_address_checks_only)
  file(GLOB module_sources "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp")
  set_source_files_properties(${module_sources} PROPERTIES COMPILE_OPTIONS -fno-sanitize=undefined)
endfunction()
melvora_juce_sources_keep_address_checks_only()

# JUCE's headers cost each unit that reads them 2 to 4.5 s of CPU: the user interface's libraries
# (about twenty batches a build) read them precompiled, parsed once per build. A precompiled header
# serves only units compiled alike, so it is made in an object library set up as those libraries are.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/melvora_juce_precompiled.cpp CONTENT "")
add_library(melvora_juce_precompiled OBJECT ${CMAKE_BINARY_DIR}/melvora_juce_precompiled.cpp)
target_link_libraries(melvora_juce_precompiled PRIVATE melvora_juce melvora_warnings)
target_precompile_headers(melvora_juce_precompiled PRIVATE <juce_audio_processors/juce_audio_processors.h>
                          <juce_audio_formats/juce_audio_formats.h>)
set_target_properties(melvora_juce_precompiled PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN TRUE)

# melvora_add_ui_library(<name> <sources>...): a library of the user interface's floors (the framework,
# the processor, the editor) on the one JUCE library of the build, compiled as the plug-in's shared
# code is: JUCE's symbols stay hidden in the plug-in's module, and the sources, which all read JUCE's
# large headers, compile in batches of eight (tests/batches checks that no two of them define one name).
function(melvora_add_ui_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE melvora_warnings)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE 8)
  target_precompile_headers(${name} REUSE_FROM melvora_juce_precompiled)
endfunction()
