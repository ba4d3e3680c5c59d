# Installation (make install, or cmake --install BUILD --prefix DIR): each
# folder installs what it adds, through the helpers of cmake/Toolkit.cmake:
# algokit_add_program puts a program into bin/ and its page into share/man,
# algokit_add_scripts a script into bin/, and trees/vestrel/ its object into
# lib/ and its header into include/.  The global properties ALGOKIT_PROGRAMS,
# ALGOKIT_SCRIPTS and ALGOKIT_PAGES list them for the install tests.
