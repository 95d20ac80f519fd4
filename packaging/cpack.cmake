# SPDX-License-Identifier: MIT
# One Debian package with both programs: `cpack -G DEB` in the build tree, or the `package` target.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevenor)
set(CPACK_PACKAGE_VENDOR Brevenor)
set(CPACK_PACKAGE_CONTACT "Brevenor maintainers <maintainers@brevenor.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The extended description only: CPack puts the summary above it as the synopsis and indents each
# line, writing an empty line as the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brevenor is a desktop client for supervised, partly automated trading of one
instrument on a broker demo account, through the user's own trading backend.

brevenor-sim is a paper-trading backend and account server for demos.")

# Written out rather than taken from dpkg-shlibdeps, because half of what the programs need is
# loaded at run time and invisible to it: the QML modules, the SQLite driver and the fonts.
set(brevenor_shared_libraries
  # The NEEDED entries of both programs (objdump -p), with the minimum versions their symbols ask for.
  "libc6 (>= 2.35)"
  "libgcc-s1 (>= 3.0)"
  "libstdc++6 (>= 11)"
  "libqt6core6 (>= 6.4.0)"
  "libqt6dbus6 (>= 6.4.0)"
  "libqt6gui6 (>= 6.4.0)"
  "libqt6network6 (>= 6.4.0)"
  "libqt6qml6 (>= 6.4.0)"
  "libqt6quick6 (>= 6.4.0)"
  "libqt6sql6 (>= 6.4.0)"
  "libqcoro6core0 (>= 0.8.0)"
  "libqcoro6dbus0 (>= 0.8.0)"
  "libqcoro6network0 (>= 0.8.0)"
  "libqcoro6qml0 (>= 0.8.0)"
  "libqt6keychain1 (>= 0.13.2)"
  "libsodium23 (>= 1.0.14)")
set(brevenor_runtime_modules
  # The imports in src/qml and what those modules import in turn.
  qml6-module-qt-labs-qmlmodels
  qml6-module-qtqml
  qml6-module-qtqml-models
  qml6-module-qtqml-workerscript
  qml6-module-qtquick
  qml6-module-qtquick-controls
  qml6-module-qtquick-layouts
  qml6-module-qtquick-shapes
  qml6-module-qtquick-templates
  qml6-module-qtquick-window
  # brevenor-sim keeps its accounts in SQLite through Qt SQL.
  libqt6sql6-sqlite
  # The views name Roboto and draw their glyphs from the Material Design icon font.
  fonts-roboto
  fonts-material-design-icons-iconfont)
list(JOIN brevenor_shared_libraries ", " brevenor_depends_libraries)
list(JOIN brevenor_runtime_modules ", " brevenor_depends_modules)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${brevenor_depends_libraries}, ${brevenor_depends_modules}")
# Without a secrets service the sign-in is not remembered between runs. Debian's default desktop
# runs on Wayland, where the client would otherwise fall back to XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, qt6-wayland")

include(CPack)
