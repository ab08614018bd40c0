# Cardwell.exe, made by the shipped build (the root CMakeLists.txt includes
# this file there): the application object and the framework's entry point on
# the library of CMakeLists.txt beside it, with the program's resources.
include(${CMAKE_CURRENT_LIST_DIR}/resources/resources.cmake)
add_executable(app_exe WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
cardwell_add_resources(app_exe)
set_target_properties(app_exe PROPERTIES OUTPUT_NAME Cardwell)
cardwell_ship(app_exe)
target_link_libraries(app_exe PRIVATE framework_entry app)
