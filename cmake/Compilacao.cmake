# How the program's targets compile.

# The precompiled header of Qt (src/pch.h) for a target, when the build uses one. The units
# that AUTOMOC writes are small and would spend more loading the header than they save, so they
# compile without it.
function(ovintra_cabecalho_precompilado alvo)
  if(NOT OVINTRA_PCH)
    return()
  endif()
  target_precompile_headers(${alvo} PRIVATE ${PROJECT_SOURCE_DIR}/src/pch.h)
  get_target_property(pastaBinaria ${alvo} BINARY_DIR)
  set_source_files_properties(${pastaBinaria}/${alvo}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${alvo}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
