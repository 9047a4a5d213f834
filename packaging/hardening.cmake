# The compiler and linker hardening Debian builds its packages with
# (dpkg-buildflags with hardening=+all): stack protector and stack clash
# protection, fortified libc calls where the code is optimised, format string
# checks, position-independent executables, and full RELRO with immediate
# binding. Sanitizer and fuzzing builds are for finding faults and go without.
option(TK_HARDEN "Build with Debian's hardening flags" ON)

if(TK_HARDEN AND NOT TK_SANITIZE AND NOT TK_FUZZ)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)

  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "TK_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endforeach()
  # Fortified calls need the optimiser; at -O0 glibc only warns.
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)

  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
