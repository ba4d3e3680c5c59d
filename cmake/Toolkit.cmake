# Helpers of the source folders' build files.
include(GNUInstallDirs)

# algokit_add_scripts(NAME...): each NAME, a script in the calling folder,
# placed in the build tree's bin/ beside the programs, made again whenever
# its source changes, and installed with them.  From bin/ a script finds the
# programs beside itself, in the build tree as once installed.  The scripts'
# sources are listed in the global property ALGOKIT_SCRIPTS, for the tests.
function(algokit_add_scripts)
  foreach(name ${ARGN})
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    set(placed ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
    add_custom_command(
      OUTPUT ${placed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${placed}
      COMMAND chmod 755 ${placed}
      DEPENDS ${source}
      COMMENT "Placing bin/${name}")
    add_custom_target(script_${name} ALL DEPENDS ${placed})
    install(PROGRAMS ${source} DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY ALGOKIT_SCRIPTS ${source})
  endforeach()
endfunction()

# algokit_add_texts_header(TARGET HEADER): an INTERFACE target whose include
# path holds HEADER, a program's texts header in the calling folder, and
# nothing else of that folder, for the tests that take their expected bytes
# from it.  The path is a folder of the build tree with one file of the
# same name that includes the header itself, so a change to it rebuilds the
# tests; the file is written only when its text changes.
function(algokit_add_texts_header target header)
  set(directory ${CMAKE_BINARY_DIR}/texts/${target})
  file(CONFIGURE OUTPUT ${directory}/${header}
       CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${directory})
endfunction()
