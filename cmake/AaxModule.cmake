# melvora_add_aax_module(<target> <name> <bundle parent> <description> [<symbol>...]): an AAX module,
# a bundle folder <name>.aaxplugin holding Contents/x86_64-linux/<name>.aaxplugin, a shared library
# that exports the seven entry points, the symbols given after them and nothing else. `description`
# is the library that defines DescribeEffects.
function(melvora_add_aax_module target name bundle_parent description)
  # The seven entry points of every AAX module (hosts/aax/module/); a list here rather than in the
  # including folder's scope, so that modules made elsewhere (the tests' own) see it too.
  set(entry_points ACFRegisterPlugin ACFRegisterComponent ACFGetClassFactory ACFCanUnloadNow ACFStartup
                   ACFShutdown ACFGetSDKVersion)
  add_library(${target} MODULE $<TARGET_OBJECTS:melvora_aax_module_entries>)
  target_link_libraries(${target} PRIVATE melvora_aax_module_entries ${description})
  melvora_export_only(${target} ${entry_points} ${ARGN})
  target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${name}"
    SUFFIX ".aaxplugin"
    LIBRARY_OUTPUT_DIRECTORY "${bundle_parent}/${name}.aaxplugin/Contents/x86_64-linux")
endfunction()
