# What each plug-in module exports. A version script made from the names given hides every other
# symbol, those of the static libraries included: these are built with default visibility, and in a
# host that loads its modules globally an exported routine could take the calls of another module's
# routine of the same name.

# The key detector's pair, which both modules export: CtKeRoN_If::CreateInstance(CtKeRoN_If*&, int,
# int, float, bool) and CtKeRoN_If::DestroyInstance(CtKeRoN_If*&).
set(MELVORA_KEY_DETECTOR_EXPORTS
  _ZN10CtKeRoN_If14CreateInstanceERPS_iifb
  _ZN10CtKeRoN_If15DestroyInstanceERPS_)

# melvora_export_only(<module target> <symbol>...): the module exports exactly these symbols.
function(melvora_export_only target)
  list(JOIN ARGN ";\n    " names)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.map")
  # Written only when it changes, so that configuring again relinks nothing.
  file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global:\n    ${names};\n  local:\n    *;\n};\n" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()
