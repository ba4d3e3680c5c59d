# Installation rules (make install, or cmake --install BUILD --prefix DIR):
# the programs into bin/, the object module vestrel.o into lib/ with its
# header in include/, the manual pages into share/man/man1 and man3.  The
# scripts go into bin/ too, installed where their folders add them
# (algokit_add_scripts of cmake/Toolkit.cmake), with the helper they source
# (trees/shell).
include(GNUInstallDirs)

install(TARGETS morvex morvex-merge morvex-uniform morvex-theory lumetra tessam korvane filmaro
                gulpora
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${ALGOKIT_LIB_DIR}/vestrel.o DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/trees/vestrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Each page sits beside its program's source.
set(pages trees/morvex.1 trees/morvex-typeset.1 trees/morvex-plot.1 trees/morvex-merge.1
          trees/morvex-parallel.1 trees/uniform/morvex-uniform.1 trees/theory/morvex-theory.1
          trees/sweep/morvex-sweep.1 sampler/lumetra.1 ADT/tessam.1 ADT/korvane.1
          STs/DATA/filmaro.1 STs/BST/gulpora.1)
list(TRANSFORM pages PREPEND ${PROJECT_SOURCE_DIR}/)
install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/trees/vestrel.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
