# make package: one .deb with the three programs and their desktop data.
# Names, version and maintainer come from the project() call; the library
# dependencies are computed by dpkg-shlibdeps, and the fonts the windows are
# drawn in are added by hand, since no binary links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velna-and-solve)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${PROJECT_MAINTAINER}")
set(CPACK_PACKAGE_CONTACT "${PROJECT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Velna Elimination, a workbench: type a square system [A][X]=[B] cell by cell\nand solve it by elimination with partial pivoting; workspace files (.vln)\nkeep a system.\n\nSolve, a dialog, and solve-cli, its command-line twin: read an n x n matrix\nand a column of n numbers from files, write the solution and report the\nsquared residual.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/" "/\\\\.git/")
include(CPack)

# The install tree as the package and the desktop see it.
add_test(NAME install_tree
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}
    ${PROJECT_VERSION} ${VELNA_APP_ID} ${SOLVE_APP_ID} ${VELNA_MIME_TYPE} ${DESKTOP_ICON_SIZES})
