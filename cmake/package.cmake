# The ZIP handed to Windows users: the exe and a short README in Japanese.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/README-ja.txt
          DESTINATION . RENAME README.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "unnest-${PROJECT_VERSION}-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
endif()
