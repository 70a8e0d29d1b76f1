# What a distribution installs beside the programs: the licence and the README, the
# manual pages, the AppStream metainfo; and the Debian package that CPack makes of it all
# (cpack -G DEB in a Release build).

# share/doc/velmora: the licence and the README; the Debian copyright file and changelog
# (compressed, as Debian keeps them).
set(_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/velmora)
set(_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/deb/changelog > ${_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/deb/changelog
  COMMENT "Compressing the changelog")

# The manual pages, compressed in the same way.
set(_man_pages)
foreach(_page velmora.1 velmora-inspect.1)
  set(_out ${PROJECT_BINARY_DIR}/man/${_page}.gz)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/man/${_page} > ${_out}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${_page}
    COMMENT "Compressing the manual page ${_page}")
  list(APPEND _man_pages ${_out})
endforeach()
add_custom_target(velmora_docs ALL DEPENDS ${_changelog} ${_man_pages})

install(FILES LICENSE README.md DESTINATION ${_doc_dir})
install(FILES packaging/deb/copyright ${_changelog} DESTINATION ${_doc_dir})
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES resources/${VELMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Velmora developers <developers@velmora.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "blend shapes and face clusters on a polygonal head")
set(CPACK_PACKAGE_DESCRIPTION
  "Velmora is a desktop tool for technical artists and riggers who prepare
facial-animation data. It shows a polygonal head, read from a Wavefront OBJ
file, lit or as a wireframe in an OpenGL view; mixes further OBJ files of the
same head into it as blend shapes by weight sliders; and builds named,
coloured clusters of faces swept with the mouse. velmora-inspect checks OBJ
files, blend shapes and cluster files from the command line.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY velmora)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# The libraries the programs link come from dpkg-shlibdeps; Qt's X11 platform plugin,
# which Qt loads at run time, is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
