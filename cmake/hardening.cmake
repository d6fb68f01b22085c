# The hardening Debian builds its own packages with, as dpkg-buildflags gives it with every
# hardening feature on (hardening=+all: the fortified C library functions, the stack protector,
# format checks, a read-only relocation table bound at start). Every target of a build takes it
# (merlanto_build_flags), except in the sanitized and fuzz builds, whose run-time checks stand in
# for the fortified functions and do not mix with them. The build type keeps its own -g and -O
# flags; without dpkg-buildflags (dpkg-dev) nothing is added and the configure step says so.
add_library(merlanto_hardening INTERFACE)
if(NOT MERLANTO_SANITIZE AND NOT MERLANTO_FUZZ)
    find_program(MERLANTO_DPKG_BUILDFLAGS dpkg-buildflags)
    if(MERLANTO_DPKG_BUILDFLAGS)
        # The flags of one kind, as a list, without those the build type sets for itself.
        function(merlanto_debian_flags kind variable)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                        ${MERLANTO_DPKG_BUILDFLAGS} --get ${kind}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
            separate_arguments(flags UNIX_COMMAND "${flags}")
            list(FILTER flags EXCLUDE REGEX "^-(g|O)|prefix-map=")
            set(${variable} ${flags} PARENT_SCOPE)
        endfunction()
        merlanto_debian_flags(CPPFLAGS cpp_flags)
        merlanto_debian_flags(CXXFLAGS cxx_flags)
        merlanto_debian_flags(LDFLAGS link_flags)
        target_compile_options(merlanto_hardening INTERFACE ${cpp_flags} ${cxx_flags})
        target_link_options(merlanto_hardening INTERFACE ${link_flags})
        message(STATUS "Hardened as Debian's packages: ${cpp_flags} ${cxx_flags} ${link_flags}")
    else()
        message(STATUS "dpkg-buildflags not found (dpkg-dev): built without Debian's hardening")
    endif()
endif()
