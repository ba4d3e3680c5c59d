# Installation rules (make install, or cmake --install BUILD --prefix DIR):
# the programs and the three morvex scripts into bin/, the object module
# vestrel.o into lib/ with its header in include/, the manual pages into
# share/man/man1 and man3.
include(GNUInstallDirs)

install(TARGETS morvex morvex-merge lumetra tessam korvane filmaro gulpora
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(PROGRAMS ${PROJECT_SOURCE_DIR}/trees/morvex-typeset ${PROJECT_SOURCE_DIR}/trees/morvex-plot
                 ${PROJECT_SOURCE_DIR}/trees/morvex-parallel
        DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${ALGOKIT_LIB_DIR}/vestrel.o DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/trees/vestrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Each page sits beside its program's source.
set(pages trees/morvex.1 trees/morvex-typeset.1 trees/morvex-plot.1 trees/morvex-merge.1
          trees/morvex-parallel.1 sampler/lumetra.1 ADT/tessam.1 ADT/korvane.1
          STs/DATA/filmaro.1 STs/BST/gulpora.1)
list(TRANSFORM pages PREPEND ${PROJECT_SOURCE_DIR}/)
install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/trees/vestrel.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
