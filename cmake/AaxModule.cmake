# An AAX module: a bundle folder <name>.aaxplugin holding Contents/x86_64-linux/<name>.aaxplugin, a
# shared library that exports only the seven ACF* entry points (hosts/aax/module/exports.map).
# `description` is the library that defines DescribeEffects.
function(melvora_add_aax_module target name bundle_parent description)
  add_library(${target} MODULE $<TARGET_OBJECTS:melvora_aax_module_entries>)
  target_link_libraries(${target} PRIVATE melvora_aax_module_entries ${description})
  set(exports "${PROJECT_SOURCE_DIR}/hosts/aax/module/exports.map")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${exports}" "LINKER:--no-undefined")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${name}"
    SUFFIX ".aaxplugin"
    LINK_DEPENDS "${exports}"
    LIBRARY_OUTPUT_DIRECTORY "${bundle_parent}/${name}.aaxplugin/Contents/x86_64-linux")
endfunction()
