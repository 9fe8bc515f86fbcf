# add_windows_resources(<target> VERSION <a.b.c[.d]> DESCRIPTION <text>
#                       [PRODUCT <text>] [ICON <file.ico>])
# Gives a Windows program its manifest (common controls 6, UTF-8 as the
# active code page, long paths, per-monitor DPI awareness) and a version
# resource with the version and description given (UTF-8). The resources
# are compiled with windres into an object linked into the target; nothing
# happens on other systems.
function(add_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "VERSION;DESCRIPTION;PRODUCT;ICON" "" ${ARGN})
  get_filename_component(WINDOWS_RESOURCES_DIR
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/ui/win32/resources ABSOLUTE)
  if(NOT ARG_VERSION OR NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "add_windows_resources(${target}): VERSION and DESCRIPTION are required")
  endif()
  if(NOT ARG_PRODUCT)
    set(ARG_PRODUCT "${ARG_DESCRIPTION}")
  endif()
  string(REPLACE "." ";" parts "${ARG_VERSION}")
  list(LENGTH parts count)
  while(count LESS 4)
    list(APPEND parts 0)
    list(LENGTH parts count)
  endwhile()
  list(GET parts 0 RES_MAJOR)
  list(GET parts 1 RES_MINOR)
  list(GET parts 2 RES_PATCH)
  list(GET parts 3 RES_BUILD)
  set(RES_VERSION "${ARG_VERSION}")
  set(RES_DESCRIPTION "${ARG_DESCRIPTION}")
  set(RES_PRODUCT "${ARG_PRODUCT}")
  set(RES_NAME "${target}")
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(RES_FILE_NAME "${output_name}.exe")
  set(RES_MANIFEST "${WINDOWS_RESOURCES_DIR}/program.manifest")
  if(ARG_ICON)
    get_filename_component(icon ${ARG_ICON} ABSOLUTE)
    set(RES_ICON_LINE "1 ICON \"${icon}\"")
  else()
    set(RES_ICON_LINE "")
  endif()

  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  configure_file(${WINDOWS_RESOURCES_DIR}/program.rc.in ${folder}/program.rc @ONLY)
  set(object ${folder}/program.res.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} --codepage=65001 -I ${WINDOWS_RESOURCES_DIR} -O coff
            -i ${folder}/program.rc -o ${object}
    DEPENDS ${folder}/program.rc ${RES_MANIFEST} ${ARG_ICON}
    COMMENT "Windows resources of ${target}"
    VERBATIM)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${object})
endfunction()

# program_version(<variable> <source>): the version a program's source holds
# in its constants kVersao, kRelease and kCompilacao, as "a.b.c", so that the
# version resource never differs from what the program says of itself.
function(program_version variable source)
  file(STRINGS ${source} lines REGEX "constexpr int k(Versao|Release|Compilacao) = [0-9]+;")
  set(numbers "")
  foreach(name Versao Release Compilacao)
    foreach(line ${lines})
      if(line MATCHES "k${name} = ([0-9]+);")
        list(APPEND numbers ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(LENGTH numbers count)
  if(NOT count EQUAL 3)
    message(FATAL_ERROR "program_version: no kVersao, kRelease and kCompilacao in ${source}")
  endif()
  list(JOIN numbers "." version)
  set(${variable} ${version} PARENT_SCOPE)
endfunction()

# use_native_windows(<target> DEFINE <macro> (VERSION_FROM <source> | VERSION <a.b.c>)
#                    DESCRIPTION <text>)
# On Windows, gives a program the native windows (src/ui/win32), the macro
# its main tests for them, and its manifest and version resource, the
# version read from source (program_version) or given; nothing elsewhere.
function(use_native_windows target)
  if(NOT TARGET ui_win32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DEFINE;VERSION_FROM;VERSION;DESCRIPTION" "" ${ARGN})
  target_link_libraries(${target} PRIVATE ui_win32)
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINE})
  if(NOT ARG_VERSION)
    program_version(ARG_VERSION ${ARG_VERSION_FROM})
  endif()
  add_windows_resources(${target} VERSION ${ARG_VERSION} DESCRIPTION "${ARG_DESCRIPTION}")
endfunction()
