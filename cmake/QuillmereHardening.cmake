# The hardening Debian builds its own packages with (dpkg-buildflags, hardening=+all): checked
# buffer functions where the compiler knows the sizes, stack guards, and relocations resolved
# at start and made read-only. PIE is already the compiler's default. Sanitizer and fuzzing
# builds do their own checking, and the checked functions need an optimising build.
if(NOT QUILLMERE_FUZZ AND quillmere_sanitizer MATCHES "^(off|false|no|0|)$")
    set(quillmere_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    add_compile_options(-fstack-protector-strong
                        "$<${quillmere_optimised}:-U_FORTIFY_SOURCE>" "$<${quillmere_optimised}:-D_FORTIFY_SOURCE=2>")
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
