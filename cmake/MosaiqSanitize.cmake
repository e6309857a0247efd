# MOSAIQ_SANITIZE: sanitizers built into every target of the build, given as
# the compiler's -fsanitize list: address, undefined, address,undefined or
# thread (thread with undefined works too; thread never with address).
set(MOSAIQ_SANITIZE "" CACHE STRING
  "Sanitizers for every target: address, undefined, address,undefined or thread")

if(MOSAIQ_SANITIZE)
  string(REPLACE "," ";" _mosaiq_sanitizers "${MOSAIQ_SANITIZE}")
  foreach(_s IN LISTS _mosaiq_sanitizers)
    if(NOT _s MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "MOSAIQ_SANITIZE: unknown sanitizer '${_s}' (address, undefined or thread)")
    endif()
  endforeach()
  if("thread" IN_LIST _mosaiq_sanitizers AND "address" IN_LIST _mosaiq_sanitizers)
    message(FATAL_ERROR "MOSAIQ_SANITIZE: thread and address cannot be combined")
  endif()

  set(_mosaiq_flags -fsanitize=${MOSAIQ_SANITIZE} -fno-omit-frame-pointer)
  if("undefined" IN_LIST _mosaiq_sanitizers)
    # Undefined behaviour stops the program at its first report, so a test
    # cannot pass over it whatever UBSAN_OPTIONS say.
    list(APPEND _mosaiq_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_mosaiq_flags})
  add_link_options(-fsanitize=${MOSAIQ_SANITIZE})
  message(STATUS "Sanitizers: ${MOSAIQ_SANITIZE}")
endif()
