# The brands as installable desktop applications: their ids, the files their Debian packages
# carry (packaging/) and CPack's settings. tools/build-packages.sh (./run --package) builds
# the programs and the target package_files, then runs cpack: one .deb per brand.
include(GNUInstallDirs)

# Each brand's name, domain and application id (the domain reversed): the id names its
# desktop entry, icon and AppStream metainfo, and is the Wayland app_id its program gives.
set(TRACKER_WENDLE_NAME Wendle)
set(TRACKER_WENDLE_DOMAIN wendle.example)
set(TRACKER_WENDLE_APP_ID example.wendle.Wendle)
set(TRACKER_TESSARO_NAME Tessaro)
set(TRACKER_TESSARO_DOMAIN tessaro.example)
set(TRACKER_TESSARO_APP_ID example.tessaro.Tessaro)

set(TRACKER_PACKAGE_MAINTAINER "Tracker client team <packages@tracker.example>")

# The newest entry of packaging/changelog is the release: its version must be the project's,
# and its date is the one the metainfo and the manual page give.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog tracker_changelog)
list(GET tracker_changelog 0 tracker_changelog_top)
if(NOT tracker_changelog_top MATCHES "^@BRAND@ \\(([^)]+)\\)" OR
   NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}"
        " (add an entry for it)")
endif()
foreach(line IN LISTS tracker_changelog)
    if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
        set(tracker_release_day ${CMAKE_MATCH_1})
        set(tracker_release_month_name ${CMAKE_MATCH_2})
        set(tracker_release_year ${CMAKE_MATCH_3})
        break()
    endif()
endforeach()
set(tracker_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND tracker_months "${tracker_release_month_name}" tracker_release_month)
if(NOT tracker_release_year OR tracker_release_month LESS 0)
    message(FATAL_ERROR "packaging/changelog: the newest entry's trailer has no date")
endif()
math(EXPR tracker_release_month "${tracker_release_month} + 1" OUTPUT_FORMAT DECIMAL)
if(tracker_release_month LESS 10)
    set(tracker_release_month 0${tracker_release_month})
endif()
string(REGEX REPLACE "^0" "" tracker_release_day ${tracker_release_day})
if(tracker_release_day LESS 10)
    set(tracker_release_day 0${tracker_release_day})
endif()
set(TRACKER_RELEASE_DATE ${tracker_release_year}-${tracker_release_month}-${tracker_release_day})

find_program(TRACKER_RSVG_CONVERT rsvg-convert)
if(NOT TRACKER_RSVG_CONVERT)
    # Only the package files need it; their build then fails naming it.
    set(TRACKER_RSVG_CONVERT rsvg-convert)
endif()
find_program(TRACKER_GZIP gzip REQUIRED)

# Everything the packages carry beside the programs; not part of `all`.
add_custom_target(package_files)

# tracker_package_brand(BRAND): the files of BRAND's package, made under the current binary
# folder, and their install rules in the component BRAND.
function(tracker_package_brand brand)
    string(TOUPPER ${brand} upper)
    # The names the templates of packaging/ use.
    set(BRAND ${brand})
    set(BRAND_NAME ${TRACKER_${upper}_NAME})
    set(DOMAIN ${TRACKER_${upper}_DOMAIN})
    set(APP_ID ${TRACKER_${upper}_APP_ID})
    set(VERSION ${PROJECT_VERSION})
    set(RELEASE_DATE ${TRACKER_RELEASE_DATE})
    set(MAINTAINER ${TRACKER_PACKAGE_MAINTAINER})
    set(source ${PROJECT_SOURCE_DIR}/packaging)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/package-${brand})

    configure_file(${source}/app.desktop.in ${out}/${APP_ID}.desktop @ONLY)
    configure_file(${source}/app.metainfo.xml.in ${out}/${APP_ID}.metainfo.xml @ONLY)
    configure_file(${source}/copyright.in ${out}/copyright @ONLY)
    configure_file(${source}/changelog ${out}/changelog @ONLY)

    # Compressed as Debian wants them: at most, without a name or time stamp.
    add_custom_command(OUTPUT ${out}/changelog.gz
        COMMAND ${TRACKER_GZIP} -9nkf ${out}/changelog
        DEPENDS ${out}/changelog VERBATIM)
    # The manual page from the program's own --help, so it lists every option it takes.
    add_custom_command(OUTPUT ${out}/${brand}.1.gz
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${brand}> -DBRAND=${brand}
            -DBRAND_NAME=${BRAND_NAME} -DVERSION=${VERSION} -DDATE=${RELEASE_DATE}
            -DOUTPUT=${out}/${brand}.1 -P ${source}/manpage.cmake
        COMMAND ${TRACKER_GZIP} -9nkf ${out}/${brand}.1
        DEPENDS ${brand} ${source}/manpage.cmake VERBATIM)
    set(outputs ${out}/changelog.gz ${out}/${brand}.1.gz)
    # The launcher's icon in the sizes desktops look for first, drawn from the one SVG.
    set(svg ${source}/icons/${brand}.svg)
    foreach(size 48 128 256)
        set(png ${out}/icons/${size}x${size}/${APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${TRACKER_RSVG_CONVERT} --width ${size} --height ${size} ${svg} --output ${png}
            DEPENDS ${svg} VERBATIM)
        list(APPEND outputs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT ${brand})
    endforeach()
    add_custom_target(${brand}_package_files DEPENDS ${outputs})
    add_dependencies(package_files ${brand}_package_files)

    install(TARGETS ${brand} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${brand})
    # The pictures, where the installed program looks first (platform/qt/host_images.cpp).
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/images/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${brand}/images COMPONENT ${brand}
        FILES_MATCHING PATTERN "*.png" PATTERN "*.jpg")
    install(FILES ${out}/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT ${brand})
    install(FILES ${out}/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT ${brand})
    install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${APP_ID}.svg COMPONENT ${brand})
    install(FILES ${out}/${brand}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${brand})
    install(FILES ${out}/copyright ${out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${brand} COMPONENT ${brand})
endfunction()

# One Debian package per brand, named after it; the libraries it needs found by
# dpkg-shlibdeps, the plugins and fonts it loads at run time added by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL wendle tessaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_CONTACT ${TRACKER_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TRACKER_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Inter face the app asks for (DejaVu Sans else), the Wayland platform plugin and the
# position plugins for the map's own-position dot.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, qt6-wayland, libqt6positioning6-plugins")
# A Secret Service to keep the password in across runs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")
foreach(brand wendle tessaro)
    string(TOUPPER ${brand} upper)
    set(name ${TRACKER_${upper}_NAME})
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${brand})
    set(CPACK_COMPONENT_${upper}_DESCRIPTION
        "vehicle tracking and camera client for ${name} subscribers
The desktop client for subscribers of the ${name} vehicle tracking and
camera surveillance service: sign in, see your devices on a map with their
route, read their alerts, order recorded clips and watch them on the
computer, and watch four cameras live.")
endforeach()
include(CPack)
