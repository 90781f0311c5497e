# How the program's targets compile: unity batches and the precompiled header.

# Unity builds: the sources of a target compile in batches, each batch one translation unit,
# so the Qt headers are parsed once a batch instead of once a file. Names private to a file
# (anonymous namespaces, statics) are therefore unique within each library. Sixteen sources a
# batch is where a cold build of the libraries on two cores stops getting cheaper (measured:
# 4 sources 334 CPU seconds, 8 258, 12 238, 16 221, 32 220; 622 without unity batches). A
# developer who edits one file at a time may prefer smaller batches, or none
# (-DCMAKE_UNITY_BUILD=OFF).
option(CMAKE_UNITY_BUILD "Compile each target's sources in unity batches" ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16 CACHE STRING "Source files in one unity batch")

# The precompiled header for a target, when the build uses one: the header file given (the
# platform layer's: src/pch.h; the suites': tests/support/pch_testes.h, over src/pch.h), or another
# target whose precompiled header the target reuses instead of building its own (the layers above
# the platform, each suite's executable). A reused header must have been built with the same
# definitions the target compiles with: GCC ignores it otherwise (-Winvalid-pch says so). The units that
# AUTOMOC writes are small and would spend more loading the header than they save, so they
# compile without it. Under ccache the units compile with -fpch-preprocess, with which ccache
# hashes the header's name and file instead of failing to preprocess them (its "precompiled
# headers" section; the launcher sets the sloppiness it needs, CMakeLists.txt).
function(ovintra_cabecalho_precompilado alvo origem)
  if(NOT OVINTRA_PCH)
    return()
  endif()
  if(TARGET ${origem})
    target_precompile_headers(${alvo} REUSE_FROM ${origem})
  else()
    target_precompile_headers(${alvo} PRIVATE ${origem})
  endif()
  if(CCACHE_PROGRAM)
    target_compile_options(${alvo} PRIVATE -fpch-preprocess)
  endif()
  get_target_property(pastaBinaria ${alvo} BINARY_DIR)
  set_source_files_properties(${pastaBinaria}/${alvo}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${alvo}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# AUTOMOC of a target waits by default for every library the target links, although no library
# of the program generates a header that moc reads: without the wait the layers' sources
# compile side by side instead of one layer after the other.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# A build with AddressSanitizer and UndefinedBehaviorSanitizer (the test command's second build):
# every layer, the two programs and the test executables are instrumented, and every program and
# library links the sanitizers' run-time. A fault stops the program with its report.
option(OVINTRA_SANITIZADORES "Instrument the layers, the programs and the tests with ASan and UBSan" OFF)
if(OVINTRA_SANITIZADORES)
  add_link_options(-fsanitize=address,undefined)
endif()
function(ovintra_sanitiza)
  if(NOT OVINTRA_SANITIZADORES)
    return()
  endif()
  foreach(alvo ${ARGN})
    target_compile_options(${alvo} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  endforeach()
endfunction()

# AUTOMOC runs moc through cmake/moc.sh.in, which hands it only the project's include folders:
# a cold build spent more on moc following the Qt headers for every file than on some of the
# layers' compilation, for the same output.
function(ovintra_moc_rapido)
  get_target_property(mocQt Qt6::moc IMPORTED_LOCATION)
  if(NOT mocQt)
    return()
  endif()
  set(OVINTRA_MOC_QT ${mocQt})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.sh.in ${PROJECT_BINARY_DIR}/moc.sh @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  foreach(pasta ${ARGN})
    get_property(alvos DIRECTORY ${pasta} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(alvo ${alvos})
      get_target_property(tipo ${alvo} TYPE)
      if(NOT tipo STREQUAL "INTERFACE_LIBRARY" AND NOT tipo STREQUAL "UTILITY")
        set_target_properties(${alvo} PROPERTIES AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/moc.sh)
      endif()
    endforeach()
  endforeach()
endfunction()
