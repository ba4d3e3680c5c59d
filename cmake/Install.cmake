# Installation rules (make install, or cmake --install BUILD --prefix DIR):
# the programs and the three morvex scripts into bin/, the object module
# vestrel.o into lib/ with its header in include/, the manual pages into
# share/man/man1 and man3.  Programs are installed only when their target
# exists, so the rules hold while parts of the toolkit are still missing.
include(GNUInstallDirs)

foreach(program morvex morvex-merge lumetra tessam korvane filmaro gulpora)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(PROGRAMS ${PROJECT_SOURCE_DIR}/trees/morvex-typeset ${PROJECT_SOURCE_DIR}/trees/morvex-plot
                 ${PROJECT_SOURCE_DIR}/trees/morvex-parallel
        DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET vestrel_object)
  install(FILES ${ALGOKIT_LIB_DIR}/vestrel.o DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/trees/vestrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()

# A page is installed when it exists beside its program's source.
foreach(page trees/morvex.1 trees/morvex-typeset.1 trees/morvex-plot.1 trees/morvex-merge.1
        trees/morvex-parallel.1 sampler/lumetra.1
        ADT/tessam.1 ADT/korvane.1 STs/DATA/filmaro.1 STs/BST/gulpora.1)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${page})
    install(FILES ${PROJECT_SOURCE_DIR}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
if(EXISTS ${PROJECT_SOURCE_DIR}/trees/vestrel.3)
  install(FILES ${PROJECT_SOURCE_DIR}/trees/vestrel.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
endif()
