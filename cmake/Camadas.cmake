# The layers of the program as shared libraries. Each layer links only the layers below it and
# is linked with --no-undefined, so that a call that reaches up a layer (a function of a higher
# layer declared by hand, a forgotten definition) fails when the layer links instead of being
# resolved later by whichever program happens to load both.

# Link options of a layer library.
function(ovintra_opcoes_camada alvo)
  target_link_options(${alvo} PRIVATE LINKER:--no-undefined)
endfunction()

# Checks once per build folder that a layer calling up a layer fails to link: a small project
# whose lower library calls a function of an upper one, made with the same link options as the
# program's layers, must fail, and the same project without the upward call must link.
function(ovintra_verifica_camadas)
  if(DEFINED CACHE{OVINTRA_CAMADAS_VERIFICADAS})
    return()
  endif()
  set(fonte ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/prova-camadas)
  foreach(caso sem com)
    if(caso STREQUAL "com")
      set(chamada ON)
    else()
      set(chamada OFF)
    endif()
    try_compile(liga_${caso} ${CMAKE_BINARY_DIR}/CMakeFiles/prova-camadas-${caso} ${fonte} prova_camadas
      CMAKE_FLAGS -DOVINTRA_CAMADAS_CMAKE=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Camadas.cmake
                  -DCHAMADA_ACIMA=${chamada}
                  -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      OUTPUT_VARIABLE saida_${caso})
  endforeach()
  if(NOT liga_sem)
    message(FATAL_ERROR "The layer check's project does not link even without an upward call:\n${saida_sem}")
  endif()
  if(liga_com)
    message(FATAL_ERROR "A layer library that calls a function of a layer above it linked: "
                        "the layers' link options do not catch calls that reach up.")
  endif()
  message(STATUS "Layers: a call up a layer fails to link")
  set(OVINTRA_CAMADAS_VERIFICADAS ON CACHE INTERNAL "The layers' link options were checked")
endfunction()
