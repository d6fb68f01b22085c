# The command line's catalogues: po/LANGUAGE.po compiled by msgfmt (checked) into the build tree's
# locale/LANGUAGE/LC_MESSAGES/merlanto.mo, beside the program, where it finds them when it runs
# from the build tree; installed under share/locale, where it finds them once installed.
find_program(MERLANTO_MSGFMT msgfmt REQUIRED)
set(MERLANTO_LANGUAGES es)
set(merlanto_catalogues)
foreach(language IN LISTS MERLANTO_LANGUAGES)
    set(folder ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES)
    add_custom_command(
        OUTPUT ${folder}/merlanto.mo
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${MERLANTO_MSGFMT} --check -o ${folder}/merlanto.mo
                ${PROJECT_SOURCE_DIR}/po/${language}.po
        DEPENDS po/${language}.po
        VERBATIM)
    list(APPEND merlanto_catalogues ${folder}/merlanto.mo)
    install(FILES ${folder}/merlanto.mo DESTINATION share/locale/${language}/LC_MESSAGES)
endforeach()
add_custom_target(merlanto_translations ALL DEPENDS ${merlanto_catalogues})
add_dependencies(merlanto merlanto_translations)
