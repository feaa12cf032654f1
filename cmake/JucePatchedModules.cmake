# JUCE modules built from a patched copy where JUCE 7.0.5 mishandles outside input on a path that the
# effect's own code cannot guard: a damaged state chunk, a host that passes more channels than agreed,
# a host that breaks the block it agreed, and bytes that are not UTF-8 wherever juce_String.cpp makes a
# String of them (names of files, folders and the host, environment variables), and JUCE's X11 requests
# about windows that may be gone, whose errors reach the host's X error handler, which may end the
# process; one hands on what JUCE's connection hears of a top-level window unmapped, which JUCE
# drops; and one sends a window's bounds to the server only with its first image, not again when a
# window back on the screen gets a new one (a window manager would move it by its frame). The UTF-8 patch names the one form that it cannot reach, a template in juce_String.h, and
# why no such bytes reach that. Everything else comes from Debian's JUCE as it is.
#
# At configure time the module is copied from ${JUCE_MODULES_DIR} into <build>/juce-patched/ and the
# patches of cmake/patches/ are applied to the copy with `patch -p1`, in the order listed below. The
# copy is made again when a patch or the original module file changes; a patch that no longer applies
# stops the configuration.
#
# Hooks, each replacing one source of a JUCE interface target (its INTERFACE_SOURCES) by the patched
# copy's. The patches change .cpp files only: the copy's headers are identical to Debian's, so they
# may be found in either place.
# - melvora_use_patched_vst3_wrapper(), called in the directory that calls juce_add_plugin: the VST3
#   wrapper target (Melvora_VST3) compiles JUCE's VST3 client source from the copy.
# - melvora_use_patched_juce_core(), called where melvora_juce is made (cmake/JuceLibrary.cmake): the
#   one JUCE library of the build compiles juce_core from the copy, so the plug-in, the tools and the
#   tests all run it.
# - melvora_use_patched_juce_gui_basics(), called there too: the same for juce_gui_basics.

set(melvora_vst3_wrapper_patches
  "${CMAKE_CURRENT_LIST_DIR}/patches/juce_audio_plugin_client-vst3-state.patch"
  "${CMAKE_CURRENT_LIST_DIR}/patches/juce_audio_plugin_client-vst3-channels.patch"
  "${CMAKE_CURRENT_LIST_DIR}/patches/juce_audio_plugin_client-vst3-block-contract.patch")
set(melvora_juce_core_patches
  "${CMAKE_CURRENT_LIST_DIR}/patches/juce_core-utf8-strings.patch")
set(melvora_juce_gui_basics_patches
  "${CMAKE_CURRENT_LIST_DIR}/patches/juce_gui_basics-gone-windows.patch"
  "${CMAKE_CURRENT_LIST_DIR}/patches/juce_gui_basics-top-level-unmaps.patch"
  "${CMAKE_CURRENT_LIST_DIR}/patches/juce_gui_basics-returning-windows.patch")

# Copies `module` into <build>/juce-patched and applies `patches` (a list); sets `out_root` to the
# folder that holds the copy.
function(melvora_patch_juce_module module patches out_root)
  set(root "${CMAKE_BINARY_DIR}/juce-patched")
  set(copy "${root}/${module}")

  # The stamp: the hashes of the patches and of the original files they touch.
  set(stamp_text "")
  foreach(patch IN LISTS patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
    file(SHA256 "${patch}" hash)
    string(APPEND stamp_text "${patch} ${hash}\n")
    file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
    foreach(line IN LISTS targets)
      string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1" relative "${line}")
      # Every other unit reads the module's headers from Debian's folder: a patched header would give
      # one class two definitions.
      if(NOT relative MATCHES "\\.cpp$")
        message(FATAL_ERROR "${patch} changes ${relative}: patches may change .cpp files only")
      endif()
      list(APPEND touched "${relative}")
      file(SHA256 "${JUCE_MODULES_DIR}/${module}/${relative}" hash)
      string(APPEND stamp_text "${relative} ${hash}\n")
    endforeach()
  endforeach()

  set(stamp "${root}/${module}.stamp")
  set(old_stamp_text "")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" old_stamp_text)
  endif()

  if(NOT old_stamp_text STREQUAL stamp_text OR NOT EXISTS "${copy}")
    file(REMOVE_RECURSE "${copy}" "${stamp}")
    file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${root}")

    # JUCE's sources end their lines with CR LF; the patches are kept with LF.
    foreach(relative IN LISTS touched)
      file(READ "${copy}/${relative}" content)
      string(REPLACE "\r\n" "\n" content "${content}")
      file(WRITE "${copy}/${relative}" "${content}")
    endforeach()

    foreach(patch IN LISTS patches)
      execute_process(COMMAND patch -p1 --forward --batch --input "${patch}"
                      WORKING_DIRECTORY "${copy}"
                      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "${patch} does not apply to ${JUCE_MODULES_DIR}/${module}:\n${output}")
      endif()
    endforeach()

    file(WRITE "${stamp}" "${stamp_text}")
  endif()

  set(${out_root} "${root}" PARENT_SCOPE)
endfunction()

# Makes `target` take `source` (relative to the module) from the patched copy of `module` in place of
# Debian's.
function(melvora_use_patched_module_source target module patches source)
  melvora_patch_juce_module(${module} "${patches}" root)

  set(original "${JUCE_MODULES_DIR}/${module}/${source}")
  set(patched "${root}/${module}/${source}")
  get_target_property(sources ${target} INTERFACE_SOURCES)
  if(NOT original IN_LIST sources)
    message(FATAL_ERROR "${target} no longer carries ${original}")
  endif()
  list(TRANSFORM sources REPLACE "^${original}$" "${patched}")
  set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")

  # Third-party code keeps AddressSanitizer only, as JUCE's other sources (cmake/JuceLibrary.cmake).
  set_source_files_properties("${patched}" PROPERTIES COMPILE_OPTIONS -fno-sanitize=undefined)
endfunction()

function(melvora_use_patched_vst3_wrapper)
  melvora_use_patched_module_source(juce_audio_plugin_client_VST3 juce_audio_plugin_client
                                    "${melvora_vst3_wrapper_patches}" juce_audio_plugin_client_VST3.cpp)
endfunction()

function(melvora_use_patched_juce_core)
  melvora_use_patched_module_source(juce_core juce_core "${melvora_juce_core_patches}" juce_core.cpp)
endfunction()

function(melvora_use_patched_juce_gui_basics)
  melvora_use_patched_module_source(juce_gui_basics juce_gui_basics "${melvora_juce_gui_basics_patches}"
                                    juce_gui_basics.cpp)
endfunction()
