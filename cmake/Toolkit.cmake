# Helpers of the source folders' build files.
include(GNUInstallDirs)

# algokit_place_in_bin(NAME MODE): NAME, a file of the calling folder,
# copied into the build tree's bin/ with the permissions MODE (as chmod
# takes them) whenever its source changes, by the target script_NAME.
function(algokit_place_in_bin name mode)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  set(placed ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  add_custom_command(
    OUTPUT ${placed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${placed}
    COMMAND chmod ${mode} ${placed}
    DEPENDS ${source}
    COMMENT "Placing bin/${name}")
  add_custom_target(script_${name} ALL DEPENDS ${placed})
endfunction()

# algokit_add_scripts(NAME...): each NAME, a script in the calling folder,
# placed in the build tree's bin/ beside the programs, made again whenever
# its source changes, and installed with them.  From bin/ a script finds the
# programs beside itself, in the build tree as once installed.  The scripts'
# sources are listed in the global property ALGOKIT_SCRIPTS, for the tests.
function(algokit_add_scripts)
  foreach(name ${ARGN})
    algokit_place_in_bin(${name} 755)
    install(PROGRAMS ${CMAKE_CURRENT_SOURCE_DIR}/${name} DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY ALGOKIT_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endforeach()
endfunction()

# algokit_add_helper_script(NAME): NAME, shell code the scripts source or
# run with sh from beside themselves, placed in bin/ and installed there
# readable but not executable, since it is no command of its own.
function(algokit_add_helper_script name)
  algokit_place_in_bin(${name} 644)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${name} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# algokit_add_program(TARGET PAGE): TARGET, a program of the calling folder,
# and PAGE, its manual page beside its source, installed into bin/ and the
# page's section of share/man.  The global properties ALGOKIT_PROGRAMS and
# ALGOKIT_PAGES list every program and every page as the folders add them,
# the one list that installation and the install tests take.
function(algokit_add_program target page)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY ALGOKIT_PROGRAMS ${target})
  algokit_add_pages(${page})
endfunction()

# algokit_add_pages(PAGE...): manual pages of the calling folder, each
# installed into the section its suffix names and listed in ALGOKIT_PAGES.
function(algokit_add_pages)
  foreach(page ${ARGN})
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${page})
    string(REGEX MATCH "[0-9]$" section ${page})
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    set_property(GLOBAL APPEND PROPERTY ALGOKIT_PAGES ${source})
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
