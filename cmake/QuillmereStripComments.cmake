# Run by CPack before it packs the staged files (CPACK_PRE_BUILD_SCRIPTS): removes the sections
# that say only which compiler built the program, as Debian's own packaging does.
find_program(QUILLMERE_STRIP strip REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
    execute_process(
        COMMAND "${QUILLMERE_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "strip failed on ${program}")
    endif()
endforeach()
