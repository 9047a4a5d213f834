# Run at install time for the -dbgsym packages: installs the debug
# information of TK_PROGRAM where debuggers look for it by the program's build
# id, <prefix>/lib/debug/.build-id/<first two hex digits>/<rest>.debug, and
# makes the package's documentation folder a link to the program's own.
# Set by the caller: TK_PROGRAM (the built program), TK_PACKAGE (the program's
# package name), TK_WORK (a scratch folder), TK_READELF, TK_OBJCOPY.
execute_process(COMMAND ${TK_READELF} -nW ${TK_PROGRAM} OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "${TK_PROGRAM} has no build id")
endif()
set(id_dir ${CMAKE_MATCH_1})
set(id_rest ${CMAKE_MATCH_2})
file(MAKE_DIRECTORY ${TK_WORK})
set(debug ${TK_WORK}/${id_rest}.debug)
execute_process(COMMAND ${TK_OBJCOPY} --only-keep-debug --compress-debug-sections ${TK_PROGRAM} ${debug}
                COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL ${debug} DESTINATION ${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${id_dir}
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(doc $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/doc)
file(MAKE_DIRECTORY ${doc})
file(REMOVE ${doc}/${TK_PACKAGE}-dbgsym)
file(CREATE_LINK ${TK_PACKAGE} ${doc}/${TK_PACKAGE}-dbgsym SYMBOLIC)
