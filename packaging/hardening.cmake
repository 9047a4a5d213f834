# The compiler and linker hardening Debian builds its packages with
# (dpkg-buildflags with hardening=+all): stack protector and stack clash
# protection, fortified libc calls where the code is optimised, format string
# checks, control-flow protection, position-independent executables, and full
# RELRO with immediate binding. Sanitizer and fuzzing builds are for finding
# faults and go without.
#
# A flag the build was already given (CXXFLAGS, LDFLAGS: dpkg-buildflags in a
# package build) is not given twice: a package build gets here only what its
# dpkg-buildflags lacks (Debian 12's has no stack clash or control-flow
# protection), a build by hand gets all of it.
option(TK_HARDEN "Build with Debian's hardening flags" ON)

if(TK_HARDEN AND NOT TK_SANITIZE AND NOT TK_FUZZ)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)

  # FLAG [GIVEN]: FLAG for every compile unless the flags already hold GIVEN
  # (FLAG itself unless named) and the compiler knows it.
  function(tk_harden flag)
    set(given ${flag})
    if(ARGC GREATER 1)
      set(given ${ARGV1})
    endif()
    string(FIND " ${CMAKE_CXX_FLAGS} " " ${given}" at)
    if(NOT at EQUAL -1)
      return()
    endif()
    string(MAKE_C_IDENTIFIER "TK_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endfunction()
  tk_harden(-fstack-protector-strong -fstack-protector)
  tk_harden(-Wformat)
  tk_harden(-Werror=format-security)
  tk_harden(-fstack-clash-protection)
  tk_harden(-fcf-protection)
  # Fortified calls need the optimiser; at -O0 glibc only warns.
  string(FIND "${CMAKE_CXX_FLAGS}" "-D_FORTIFY_SOURCE" fortified)
  if(fortified EQUAL -1)
    add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  endif()

  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  string(FIND "${CMAKE_EXE_LINKER_FLAGS}" "-z,now" bound)
  if(bound EQUAL -1)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
  endif()
endif()
