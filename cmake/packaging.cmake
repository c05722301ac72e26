# `make package`: a Debian package (.deb) of what `cmake --install` puts under /usr: platewise,
# platewise-cli, the resources, the desktop entry and the icon theme's squares. The libraries
# the programs link are turned into package dependencies by dpkg-shlibdeps, so the package
# names the Debian packages of the system it was built on.
if(APPLE)
    return() # the macOS build makes an application bundle instead
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME platewise)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Platewise")
set(CPACK_PACKAGE_CONTACT "Platewise maintainers <platewise@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Pairs a VFX tracking list with an edit and writes SubCap files and Resolve markers")
set(CPACK_PACKAGE_DESCRIPTION
    "Platewise reads a VFX tracking list (.xlsx) and the edit its plates belong to (CMX EDL, AAF\n\
or SubCap subtitle file), and writes a SubCap subtitle file naming each shot, DaVinci Resolve\n\
marker EDLs and an overview log. Includes the command-line companion platewise-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The DaVinci Resolve scripts need a Python 3 where Resolve runs, not where Platewise runs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS python3)
set(CPACK_STRIP_FILES ON)
include(CPack)
