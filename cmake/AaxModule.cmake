# The seven entry points of every AAX module (hosts/aax/module/).
set(MELVORA_AAX_ENTRY_POINTS
  ACFRegisterPlugin
  ACFRegisterComponent
  ACFGetClassFactory
  ACFCanUnloadNow
  ACFStartup
  ACFShutdown
  ACFGetSDKVersion)

# melvora_add_aax_module(<target> <name> <bundle parent> <description> [<symbol>...]): an AAX module,
# a bundle folder <name>.aaxplugin holding Contents/x86_64-linux/<name>.aaxplugin, a shared library
# that exports the seven entry points, the symbols given after them and nothing else. `description`
# is the library that defines DescribeEffects.
function(melvora_add_aax_module target name bundle_parent description)
  add_library(${target} MODULE $<TARGET_OBJECTS:melvora_aax_module_entries>)
  target_link_libraries(${target} PRIVATE melvora_aax_module_entries ${description})
  melvora_export_only(${target} ${MELVORA_AAX_ENTRY_POINTS} ${ARGN})
  target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${name}"
    SUFFIX ".aaxplugin"
    LIBRARY_OUTPUT_DIRECTORY "${bundle_parent}/${name}.aaxplugin/Contents/x86_64-linux")
endfunction()
