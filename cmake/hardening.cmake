# The binaries built as Debian builds its packages (dpkg-buildflags with
# hardening=+all, on amd64 also the branch protection of dpkg 1.22): fortified
# C library calls where the build optimises, a stack protector and stack clash
# checks, position-independent executables, read-only relocations bound at
# start, and no .comment section (Debian's strip takes it out). Each part
# gives way to the packager's own CXXFLAGS and LDFLAGS wherever they name the
# same thing (-U_FORTIFY_SOURCE, -fno-stack-protector, -Wl,-z,lazy ...). The
# sanitizers' and the fuzzers' builds are left as their instruments want them.
option(ZELK_HARDENING "Harden the binaries as Debian's packages are built" ON)

# The packager's flags, as CMake took them from CXXFLAGS and LDFLAGS.
string(TOUPPER "${CMAKE_BUILD_TYPE}" zelk_build_type)
set(zelk_packager_cxxflags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zelk_build_type}}")
set(zelk_packager_ldflags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS}")

# Adds OPTION (compile or link) unless the packager's flags match PATTERN.
function(zelk_harden kind pattern)
  if(kind STREQUAL "compile")
    set(theirs "${zelk_packager_cxxflags}")
  else()
    set(theirs "${zelk_packager_ldflags}")
  endif()
  if(theirs MATCHES "${pattern}")
    message(STATUS "Hardening: the packager's flags decide ${pattern}")
    return()
  endif()
  if(kind STREQUAL "compile")
    add_compile_options(${ARGN})
  else()
    add_link_options(${ARGN})
  endif()
endfunction()

# Takes the .comment section (the compilers' names and versions) out of
# TARGET once it is linked.
function(zelk_drop_comment target)
  if(ZELK_HARDENING_ON AND CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

set(ZELK_HARDENING_ON OFF)
if(ZELK_HARDENING AND NOT ZELK_SANITIZE AND NOT ZELK_FUZZ AND NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(ZELK_HARDENING_ON ON)
  # The C library's checked calls need the optimiser's view of object sizes;
  # a compiler that defines the level itself is overruled, not warned about.
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  zelk_harden(compile "_FORTIFY_SOURCE" "$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>")
  zelk_harden(compile "stack-protector" -fstack-protector-strong)
  zelk_harden(compile "stack-clash-protection" -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    zelk_harden(compile "cf-protection" -fcf-protection)
  endif()
  zelk_harden(compile "format-security" -Wformat -Werror=format-security)
  zelk_harden(link "relro" -Wl,-z,relro)
  zelk_harden(link "-z,?(now|lazy)" -Wl,-z,now)
  # Executables linked as position-independent ones too (their code is
  # compiled so already, for the window module's sake).
  include(CheckPIESupported)
  check_pie_supported()
endif()
