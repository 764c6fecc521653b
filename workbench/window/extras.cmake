# The tray icon and its hidden menu, About, Help and the exit prompt, over the
# main window library.
add_library(velna_extras STATIC
  banner_settings.cpp
  banner_text.cpp
  exit_prompt.cpp
  help_menu.cpp
  help_window.cpp
  scroll_window.cpp
  shell_notify.cpp
  tray_extras.cpp
  tray_handler.cpp
  tray_icon_record.cpp)
target_include_directories(velna_extras PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velna_extras PUBLIC velna_window Qt6::Widgets)

# The record and the banner text are plain C++.
add_executable(velna_tray_record_test tray_icon_record_test.cpp banner_text_test.cpp
  tray_icon_record.cpp banner_text.cpp)
target_link_libraries(velna_tray_record_test PRIVATE GTest::gtest_main)
gtest_discover_tests(velna_tray_record_test)

# GUI tests: the real windows offscreen, the shell and the banner clock stood in.
foreach(name tray_handler scroll_window help_window exit_prompt)
  add_executable(velna_${name}_test ${name}_test.cpp tray_test_support.cpp test_support.cpp)
  target_link_libraries(velna_${name}_test PRIVATE velna_extras Qt6::Test)
  add_test(NAME velna_${name}_test COMMAND velna_${name}_test)
  set_tests_properties(velna_${name}_test PROPERTIES
    LABELS ui ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endforeach()

# The program itself runs with the extras on its main window.
target_link_libraries(velna-elimination PRIVATE velna_extras)
