# Signal-processing code is plain C++ without JUCE, one static library per subsystem.
# No fused multiply-add unless a kernel asks for it: results must not depend on the compiler's contraction.
# -O3 in every optimised build type, so that the plug-in a user runs (RelWithDebInfo by default) is
# as fast as the benchmarks' Release build; Debug stays unoptimised for stepping through.
function(melvora_add_dsp_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -ffp-contract=off $<$<NOT:$<CONFIG:Debug>>:-O3>)
  target_link_libraries(${name} PRIVATE melvora_warnings_pedantic)
endfunction()

# A translation unit that holds the kernels of one instruction set, compiled with that set's flags.
function(melvora_set_isa_flags flags)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${flags}")
endfunction()

# The primitive variants are carried by the modules though nothing in them calls a variant: their
# objects go into the module itself, where an archive would give the linker only what is called.
# (Objects rather than CMake 3.24's WHOLE_ARCHIVE link feature, which the oldest CMake the project
# supports lacks.) The archives are linked behind them for the floors check and the libraries they
# call. Built with hidden visibility, the kernels stay out of the module's exported symbols.
function(melvora_carry_primitive_variants target)
  set(variants melvora_dsp_primitives_variants_vector melvora_dsp_primitives_variants_fft)
  foreach(library IN LISTS variants)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${variants})
endfunction()
