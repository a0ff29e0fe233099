# Where an installation puts things, and the Debian package made from it.
#   bin/                       quorva, quorva-cli, quorva-exporter, kvtsim
#   /lib/systemd/system/       quorva-exporter.service (installed disabled)
#   /etc/default/              quorva-exporter, the service's options
#   share/quorva/              language files, Language.ini, camera.txt: what a
#                              user's program folder is filled from
#   share/applications/        the menu entry
#   share/icons/hicolor/NxN/   the application icon
#   share/metainfo/            the AppStream description
#   share/man/man1/            one page per program, compressed
#   share/doc/quorva/          copyright and changelog.gz, as Debian wants them
include(GNUInstallDirs)

install(TARGETS quorva quorva-cli quorva-exporter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The exporter's service: no maintainer script enables it, and systemd makes
# its user when it starts (DynamicUser).
# Installed to /usr (as the package is), they go where Debian wants them,
# /lib/systemd/system and /etc/default; an installation into a prefix of its
# own keeps them below it.
install(CODE "
  # file(INSTALL) puts DESTDIR (the package's staging folder) in front itself.
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(root \"\")
  else()
    set(root \"\${CMAKE_INSTALL_PREFIX}\")
  endif()
  file(INSTALL DESTINATION \"\${root}/lib/systemd/system\" TYPE FILE
       FILES \"${CMAKE_SOURCE_DIR}/res/exporter/quorva-exporter.service\")
  file(INSTALL DESTINATION \"\${root}/etc/default\" TYPE FILE RENAME quorva-exporter
       FILES \"${CMAKE_SOURCE_DIR}/res/exporter/quorva-exporter.default\")
")
if(TARGET kvtsim)
  install(TARGETS kvtsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES lang/Deutsch.txt lang/English.txt lang/Language.ini res/app/camera.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quorva)
install(FILES res/app/org.quorva.quorva.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/app/org.quorva.quorva.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES res/app/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorva.png)
endforeach()
install(FILES res/app/quorva.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man pages and the changelog go in compressed, the way Debian installs them;
# -n leaves the file name and time out of the gzip header, so the same source
# always gives the same bytes.
find_program(QUORVA_GZIP gzip REQUIRED)
set(QUORVA_COMPRESSED_DIR ${CMAKE_BINARY_DIR}/compressed)
set(compressed)
foreach(source IN ITEMS res/man/quorva.1 res/man/quorva-cli.1 res/man/quorva-exporter.1
                        res/man/kvtsim.1 res/deb/changelog)
  get_filename_component(name ${source} NAME)
  set(out ${QUORVA_COMPRESSED_DIR}/${name})
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVA_COMPRESSED_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${out}
    COMMAND ${QUORVA_GZIP} -9nf ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  list(APPEND compressed ${out}.gz)
endforeach()
add_custom_target(quorva_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${QUORVA_COMPRESSED_DIR}/quorva.1.gz ${QUORVA_COMPRESSED_DIR}/quorva-cli.1.gz
              ${QUORVA_COMPRESSED_DIR}/quorva-exporter.1.gz ${QUORVA_COMPRESSED_DIR}/kvtsim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES res/deb/copyright ${QUORVA_COMPRESSED_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's dependencies are read from the installed binaries by
# dpkg-shlibdeps, so they follow what the programs really link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorva)
set(CPACK_PACKAGE_VERSION ${QUORVA_DISPLAY_VERSION})
set(CPACK_PACKAGE_VENDOR "QUORVA")
set(CPACK_PACKAGE_CONTACT "QUORVA developers <developers@quorva.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure and watch KVT video analysis devices")
# One line per line of the package's long description, none past 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "QUORVA sets up a KVT, a network appliance that analyses a fixed camera's"
  "picture and raises alarms in areas drawn over it: the areas and their"
  "parameters, time tables, alarm transmission, tracking and counters, the live"
  "picture with the device's analysis drawn over it, the event log, the pictures"
  "on the device's SD card, and the device's network, time and firmware."
  ""
  "The package holds the program, quorva-cli for scripts, quorva-exporter,"
  "which shows a fleet of devices to Prometheus and on a status page, and"
  "kvtsim, a stand-in device for trying QUORVA without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what dpkg-shlibdeps finds: Qt's own translations, which give the
# message boxes' standard buttons in the language of the interface, and the
# Qt Svg library the charts and the week picture are written with as SVG
# (named here as well, so that the package says so whatever dpkg-shlibdeps
# makes of the static layers).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# /etc/default/quorva-exporter is the administrator's: a conffile.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/res/exporter/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
