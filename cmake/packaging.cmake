# SPDX-License-Identifier: GPL-3.0-or-later
# Where `cmake --install` puts the program and its desktop files, and the Debian package made of
# the same install with CPack.
include(GNUInstallDirs)

set(data_dir ${PROJECT_SOURCE_DIR}/data)
set(data_build_dir ${PROJECT_BINARY_DIR}/data)
# The release date: SOURCE_DATE_EPOCH when the build has one (a Debian package build takes it
# from debian/changelog), else the time of the last commit, else today.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git log -1 --format=%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_failed ERROR_QUIET)
    if(NOT git_failed AND commit_time MATCHES "^[0-9]+$")
        # string(TIMESTAMP) reads the time from the environment.
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
        string(TIMESTAMP QUORVANE_RELEASE_DATE "%Y-%m-%d" UTC)
        unset(ENV{SOURCE_DATE_EPOCH})
    endif()
endif()
if(NOT QUORVANE_RELEASE_DATE)
    string(TIMESTAMP QUORVANE_RELEASE_DATE "%Y-%m-%d" UTC)
endif()

# The packaging's revision comes from debian/changelog, whose version must be the project's.
set(debian_changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})
file(STRINGS ${debian_changelog} debian_heading LIMIT_COUNT 1)
if(NOT debian_heading MATCHES "^quorvane \\(([^)-]+)-([^)]+)\\)")
    message(FATAL_ERROR "debian/changelog: no version in its first line: ${debian_heading}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR
        "debian/changelog is at version ${CMAKE_MATCH_1}, the project at ${PROJECT_VERSION}")
endif()
set(QUORVANE_DEBIAN_RELEASE ${CMAKE_MATCH_2})

configure_file(${data_dir}/org.quorvane.Quorvane.metainfo.xml.in
    ${data_build_dir}/org.quorvane.Quorvane.metainfo.xml @ONLY)
configure_file(${data_dir}/quorvane.1.in ${data_build_dir}/quorvane.1 @ONLY)
configure_file(${debian_changelog} ${data_build_dir}/changelog.Debian COPYONLY)

# Debian wants manual pages and changelogs compressed, without a timestamp so builds repeat.
set(compressed ${data_build_dir}/quorvane.1.gz ${data_build_dir}/changelog.Debian.gz)
add_custom_command(
    OUTPUT ${compressed}
    COMMAND gzip -9nf -k quorvane.1 changelog.Debian
    # gzip gives the output its input's time, which make takes for out of date.
    COMMAND ${CMAKE_COMMAND} -E touch ${compressed}
    WORKING_DIRECTORY ${data_build_dir}
    DEPENDS ${data_build_dir}/quorvane.1 ${data_build_dir}/changelog.Debian
    VERBATIM)
add_custom_target(quorvane_data ALL DEPENDS ${compressed})

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# share/quorvane/ beside bin/ is also what tells the program it is installed.
install(FILES ${PROJECT_SOURCE_DIR}/resources/quorvane.html
    DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvane)
foreach(size IN LISTS QUORVANE_THEME_ICON_SIZES)
    install(FILES ${QUORVANE_THEME_ICON_DIR}/quorvane-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME org.quorvane.Quorvane.png)
endforeach()
install(FILES ${QUORVANE_THEME_ICON_DIR}/quorvane.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME org.quorvane.Quorvane.svg)
install(FILES ${data_dir}/org.quorvane.Quorvane.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_build_dir}/org.quorvane.Quorvane.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data_build_dir}/quorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${data_dir}/completion/quorvane
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${data_dir}/completion/_quorvane
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
# The Debian package build installs its own copies of these two.
install(FILES ${data_dir}/copyright ${data_build_dir}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Quorvane crew")
set(CPACK_PACKAGE_CONTACT "Quorvane crew <hi@quorvane.test>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "system-wide hot keys for X11 and Wayland desktops")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvane binds hot keys, a key pressed together with any of Ctrl, Alt, Shift
and Super, to actions and carries an action out whichever application has the
focus: run a program, open a document or web address, log off, shut down or
reboot, empty the trash, clear the recent documents, or type a stored keystroke
string. It lives in the notification area and can start with the session.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVANE_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://quorvane.test")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Documents and web addresses open through xdg-open; logind is called through dbus-send.
# qt6-wayland: Qt's platform plugin of Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, dbus-bin, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
