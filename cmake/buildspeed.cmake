# Build-time settings applied to every target once all are declared
# (tv_tune_targets, called at the end of the top-level CMakeLists):
#  - precompiled headers: the standard library, Qt Core/Gui/Widgets and gtest,
#    compiled once per family of compile flags and reused by every target of
#    the family;
#  - moc only where a target's sources declare Q_OBJECT/Q_GADGET/Q_NAMESPACE;
#  - test code (targets using gtest with Qt Widgets) compiled at -O1: it links
#    the optimised program libraries, and most of its compile time went on
#    optimising gtest and Qt template code.

set(TV_PCH_STD
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <limits> <map> <memory> <optional> <set> <sstream> <stdexcept> <string>
  <string_view> <unordered_map> <utility> <variant> <vector>)
set(TV_PCH_QTCORE
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
  <QtCore/QObject> <QtCore/QPointer> <QtCore/QProcess> <QtCore/QRegularExpression>
  <QtCore/QStandardPaths> <QtCore/QString> <QtCore/QStringList> <QtCore/QTemporaryDir>
  <QtCore/QThread> <QtCore/QTimer>)
set(TV_PCH_QT
  <QtGui/QColor> <QtGui/QFont> <QtGui/QFontMetrics> <QtGui/QGuiApplication> <QtGui/QImage>
  <QtGui/QKeyEvent> <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QScreen>
  <QtWidgets/QApplication> <QtWidgets/QComboBox> <QtWidgets/QLabel> <QtWidgets/QLayout>
  <QtWidgets/QLineEdit> <QtWidgets/QListWidget> <QtWidgets/QMdiArea> <QtWidgets/QMdiSubWindow>
  <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QScrollBar> <QtWidgets/QWidget>)

# A target for each family: the standard library alone (targets without Qt),
# with Qt Core only, with Qt Widgets (both position-independent, like every
# target that uses Qt), and with gtest for the tests.
function(tv_add_pch_hosts)
  set(src "${CMAKE_BINARY_DIR}/tv_pch_host.cpp")
  if(NOT EXISTS "${src}")
    file(WRITE "${src}" "// Holds a precompiled header that other targets reuse.\n")
  endif()
  add_library(tv_pch_std OBJECT "${src}")
  target_precompile_headers(tv_pch_std PRIVATE ${TV_PCH_STD})
  add_library(tv_pch_qtcore OBJECT "${src}")
  target_link_libraries(tv_pch_qtcore PRIVATE Qt6::Core)
  target_precompile_headers(tv_pch_qtcore PRIVATE ${TV_PCH_STD} ${TV_PCH_QTCORE})
  add_library(tv_pch_qt OBJECT "${src}")
  target_link_libraries(tv_pch_qt PRIVATE Qt6::Widgets)
  target_precompile_headers(tv_pch_qt PRIVATE ${TV_PCH_STD} ${TV_PCH_QTCORE} ${TV_PCH_QT})
  add_library(tv_pch_test OBJECT "${src}")
  target_link_libraries(tv_pch_test PRIVATE Qt6::Widgets GTest::gtest)
  tv_test_optimisation(tv_pch_test)
  target_precompile_headers(tv_pch_test PRIVATE ${TV_PCH_STD} ${TV_PCH_QTCORE} ${TV_PCH_QT} <gtest/gtest.h>)
  foreach(h tv_pch_std tv_pch_qtcore tv_pch_qt tv_pch_test)
    set_target_properties(${h} PROPERTIES AUTOMOC OFF)
  endforeach()
endfunction()

# The optimisation of test code, after the configuration's own flag.
function(tv_test_optimisation target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
endfunction()

# Every target declared in dir and below it.
function(tv_targets_below dir out)
  get_property(ts DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(s ${subs})
    tv_targets_below("${s}" more)
    list(APPEND ts ${more})
  endforeach()
  set(${out} ${ts} PARENT_SCOPE)
endfunction()

# The targets whose usage requirements target gets, directly or through others
# (a static library's private links, $<LINK_ONLY:...>, give none).
function(tv_link_closure target out)
  get_target_property(todo ${target} LINK_LIBRARIES)
  set(seen)
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET "${t}" OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    if(libs)
      list(APPEND todo ${libs})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Whether a source of target (or the header beside a source) declares a moc class.
function(tv_needs_moc target out)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files)
  foreach(s ${srcs})
    if(NOT IS_ABSOLUTE "${s}")
      set(s "${dir}/${s}")
    endif()
    list(APPEND files "${s}")
    get_filename_component(base "${s}" NAME_WLE)
    get_filename_component(sdir "${s}" DIRECTORY)
    list(APPEND files "${sdir}/${base}.h")
  endforeach()
  foreach(f ${files})
    if(EXISTS "${f}")
      file(STRINGS "${f}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(hits)
        set(${out} ON PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# A cold two-core build takes about a quarter less with them; -DTV_PRECOMPILED_HEADERS=OFF builds without.
option(TV_PRECOMPILED_HEADERS "Compile with precompiled headers" ON)

function(tv_tune_targets)
  if(TV_PRECOMPILED_HEADERS)
    tv_add_pch_hosts()
  endif()
  tv_targets_below("${CMAKE_SOURCE_DIR}" targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR t MATCHES "^tv_pch_")
      continue()
    endif()
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      tv_needs_moc(${t} moc)
      set_target_properties(${t} PROPERTIES AUTOMOC ${moc})
    endif()
    tv_link_closure(${t} closure)
    # The test family (gtest with Qt Widgets), as its precompiled header is built.
    if("GTest::gtest" IN_LIST closure AND "Qt6::Widgets" IN_LIST closure)
      tv_test_optimisation(${t})
    endif()
    if(NOT TV_PRECOMPILED_HEADERS)
      continue()
    endif()
    # With a precompiled header GCC 12 reports these inside the standard
    # library's inlined string and vector code, which it does not without one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${t} PRIVATE -Wno-stringop-overflow -Wno-array-bounds)
    endif()
    if("GTest::gtest" IN_LIST closure AND "Qt6::Widgets" IN_LIST closure)
      target_precompile_headers(${t} REUSE_FROM tv_pch_test)
    elseif("Qt6::Widgets" IN_LIST closure)
      target_precompile_headers(${t} REUSE_FROM tv_pch_qt)
    elseif("Qt6::Core" IN_LIST closure)
      target_precompile_headers(${t} REUSE_FROM tv_pch_qtcore)
    else()
      target_precompile_headers(${t} REUSE_FROM tv_pch_std)
    endif()
  endforeach()
endfunction()
