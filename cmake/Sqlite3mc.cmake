# The engine's SQLite: the SQLite3 Multiple Ciphers amalgamation that
# scripts/fetch-sqlite.sh places (pinned and checked) in third_party/sqlite3mc.
# Built once as a static library; no other SQLite may be linked beside it.
set(SQLITE3MC_DIR ${CMAKE_SOURCE_DIR}/third_party/sqlite3mc)
if(NOT EXISTS ${SQLITE3MC_DIR}/sqlite3.c)
  message(FATAL_ERROR "SQLite3 Multiple Ciphers is missing from ${SQLITE3MC_DIR}: run scripts/fetch-sqlite.sh")
endif()
add_library(sqlite3mc STATIC ${SQLITE3MC_DIR}/sqlite3.c)
target_include_directories(sqlite3mc SYSTEM PUBLIC ${SQLITE3MC_DIR})
target_compile_definitions(sqlite3mc PRIVATE
  HAVE_USLEEP=1                 # busy waits in milliseconds, not whole seconds
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_ENABLE_DBPAGE_VTAB     # every page read decrypted, for the salvage
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE3MC_MAX_PATHNAME=4096)  # as long as Linux takes; SQLite's own 512 fails deep folders
# Third-party code: its own warnings are not ours to fix.
target_compile_options(sqlite3mc PRIVATE -w)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
